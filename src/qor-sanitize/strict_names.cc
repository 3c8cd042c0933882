#include "qor-sanitize/internal/strict_names.h"

#include <algorithm>
#include <span>
#include <vector>

#include "qor-text/unicode_text.h"

namespace qor {
namespace {

bool is_upper(char c) { return is_ascii_upper(c); }
bool is_lower(char c) { return is_ascii_lower(c); }
bool is_digit(char c) { return is_ascii_digit(c); }

bool equals_folded(std::string_view text, std::string_view lower_word) {
  return text.size() == lower_word.size() &&
         std::equal(text.begin(), text.end(), lower_word.begin(),
                    [](char a, char b) { return ascii_lower(a) == b; });
}

bool is_one_of(std::string_view word, std::span<const std::string_view> words) {
  return std::any_of(words.begin(), words.end(),
                     [word](std::string_view w) { return equals_folded(word, w); });
}

// The words of a name whose camel-case humps are already split: its parts
// between "_" and "-", empty ones dropped.
std::vector<std::string_view> words_of(std::string_view split_name) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= split_name.size(); ++i) {
    if (i < split_name.size() && split_name[i] != '_' && split_name[i] != '-') continue;
    if (i > start) words.push_back(split_name.substr(start, i - start));
    start = i + 1;
  }
  return words;
}

bool all_of(std::string_view text, bool (*predicate)(char)) {
  return std::all_of(text.begin(), text.end(), predicate);
}

}  // namespace

namespace internal {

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

}  // namespace internal

bool is_strict_secret_name(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name.remove_prefix(dot + 1);
  std::string split = internal::split_camel_case(name);
  std::vector<std::string_view> words = words_of(split);
  if (words.empty() || (words.size() > 1 && equals_folded(words.front(), "no"))) return false;
  std::string_view last = words.back();
  if (is_one_of(last, SECRET_WORDS)) {
    return !(equals_folded(last, "token") && words.size() > 1 &&
             is_one_of(words[words.size() - 2], HANDLE_QUALIFIERS));
  }
  return equals_folded(last, SECRET_KEY_WORD) && words.size() > 1 &&
         is_one_of(words[words.size() - 2], KEY_QUALIFIERS);
}

bool is_placeholder_value(std::string_view value) {
  if (value.empty()) return true;
  if (value.front() == '$' || value.starts_with("{{") || value.starts_with("[REDACTED")) {
    return true;
  }
  if (value.size() > 1 && value.front() == '%' && value.back() == '%') return true;
  if (std::string_view("{[(&*|>!=:<\\\"'").find(value.front()) != std::string_view::npos) {
    return true;
  }
  if (std::none_of(value.begin(), value.end(),
                   [](char c) { return is_upper(c) || is_lower(c) || is_digit(c); })) {
    return true;
  }
  for (std::string_view word : {"true", "false", "null", "none", "nil", "yes", "no", "~"}) {
    if (equals_folded(value, word)) return true;
  }
  if (all_of(value, is_digit)) return true;
  if (all_of(value, [](char c) { return is_upper(c) || c == '_'; })) return true;
  return value.size() >= 4 && value.find_first_not_of(value.front()) == std::string_view::npos;
}

}  // namespace qor
