#include "qor-sanitize/internal/strict_names.h"

#include <algorithm>
#include <span>

#include "qor-sanitize/internal/pattern_facts.h"
#include "qor-text/unicode_text.h"

namespace qor {
namespace {

// Names are compared once folded to ASCII lower case.
static_assert(pattern_facts::are_lower_case_letters(SECRET_WORDS));
static_assert(pattern_facts::are_lower_case_letters(std::array{SECRET_KEY_WORD}));
static_assert(pattern_facts::are_lower_case_letters(KEY_QUALIFIERS));
static_assert(pattern_facts::are_lower_case_letters(HANDLE_QUALIFIERS));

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

bool all_of(std::string_view text, bool (*predicate)(char)) {
  return std::all_of(text.begin(), text.end(), predicate);
}

}  // namespace

namespace internal {

NameWords read_name_words(std::string_view name) {
  NameWords words;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    bool separator = i < name.size() && (name[i] == '_' || name[i] == '-');
    if (i < name.size() && !separator && !starts_camel_hump(name, i)) continue;
    if (i > start) {
      std::string_view word = name.substr(start, i - start);
      if (words.count++ == 0) words.first = word;
      words.before_last = words.last;
      words.last = word;
    }
    start = separator ? i + 1 : i;
  }
  return words;
}

}  // namespace internal

bool is_strict_secret_name(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name.remove_prefix(dot + 1);
  internal::NameWords words = internal::read_name_words(name);
  if (words.count == 0 || (words.count > 1 && equals_folded(words.first, "no"))) return false;
  if (is_one_of(words.last, SECRET_WORDS)) {
    return !(equals_folded(words.last, "token") && words.count > 1 &&
             is_one_of(words.before_last, HANDLE_QUALIFIERS));
  }
  return equals_folded(words.last, SECRET_KEY_WORD) && words.count > 1 &&
         is_one_of(words.before_last, KEY_QUALIFIERS);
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
