#include "qor-sanitize/strict_names.h"

#include <algorithm>
#include <array>

#include "qor-sanitize/sanitize.h"

namespace qor {
namespace {

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char to_lower(char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_folded(std::string_view text, std::string_view lower_word) {
  return text.size() == lower_word.size() &&
         std::equal(text.begin(), text.end(), lower_word.begin(),
                    [](char a, char b) { return to_lower(a) == b; });
}

// Last words that say the name holds something about a secret, not the
// secret itself.
constexpr std::array<std::string_view, 34> NON_SECRET_LAST_WORDS = {
    "file",    "files",   "path",   "paths",    "dir",     "directory", "name",
    "names",   "id",      "ids",    "url",      "uri",     "endpoint",  "type",
    "kind",    "length",  "len",    "size",     "count",   "ttl",       "expiry",
    "expires", "timeout", "ref",    "enabled",  "required", "policy",   "prompt",
    "stdin",   "fd",      "env",    "header",   "format",  "helper"};

std::string_view last_word(std::string_view split_name) {
  std::size_t cut = split_name.find_last_of("_-");
  return cut == std::string_view::npos ? split_name : split_name.substr(cut + 1);
}

std::string_view first_word(std::string_view split_name) {
  return split_name.substr(0, split_name.find_first_of("_-"));
}

bool all_of(std::string_view text, bool (*predicate)(char)) {
  return std::all_of(text.begin(), text.end(), predicate);
}

}  // namespace

std::string split_camel_case(std::string_view name) {
  std::string split;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (i > 0 && is_upper(c)) {
      char before = name[i - 1];
      bool after_lower = is_lower(before) || is_digit(before);
      bool ends_acronym = is_upper(before) && i + 1 < name.size() && is_lower(name[i + 1]);
      if (after_lower || ends_acronym) split += '_';
    }
    split += c;
  }
  return split;
}

bool is_strict_secret_name(std::string_view name) {
  name.remove_prefix(std::min(name.find_first_not_of('-'), name.size()));
  std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name.remove_prefix(dot + 1);
  std::string split = split_camel_case(name);
  std::string_view last = last_word(split);
  bool names_something_else =
      std::any_of(NON_SECRET_LAST_WORDS.begin(), NON_SECRET_LAST_WORDS.end(),
                  [last](std::string_view word) { return equals_folded(last, word); });
  bool negated = split.size() > 3 && equals_folded(first_word(split), "no");
  return !names_something_else && !negated && is_sensitive_key(split);
}

bool is_placeholder_value(std::string_view value) {
  if (value.empty()) return true;
  if (value.front() == '$' || value.starts_with("{{") || value.starts_with("[REDACTED")) {
    return true;
  }
  if ((value.front() == '<' && value.back() == '>') ||
      (value.size() > 1 && value.front() == '%' && value.back() == '%')) {
    return true;
  }
  if (std::string_view("{[(&*|>!=").find(value.front()) != std::string_view::npos) return true;
  for (std::string_view word : {"true", "false", "null", "none", "nil", "yes", "no", "~"}) {
    if (equals_folded(value, word)) return true;
  }
  if (all_of(value, is_digit)) return true;
  if (all_of(value, [](char c) { return is_upper(c) || c == '_'; })) return true;
  return value.size() >= 4 && value.find_first_not_of(value.front()) == std::string_view::npos;
}

}  // namespace qor
