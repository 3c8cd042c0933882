// What a rule's pattern tells its matcher and its candidate finder, read
// from the pattern at compile time, so that no fact about a rule is written
// down twice.
//
// The reader knows the part of the rules' dialect that the facts are taken
// from: literal characters, escapes of punctuation, classes, groups,
// alternation and the quantifiers "?", "*", "+" and "{m,n}". A fact it
// cannot read is given as empty (no literal prefix), never guessed.

#ifndef QOR_SANITIZE_PATTERN_FACTS_H_
#define QOR_SANITIZE_PATTERN_FACTS_H_

#include <array>
#include <cstddef>
#include <string_view>

namespace qor::pattern_facts {

// A short run of bytes held by value.
struct Literal {
  static constexpr std::size_t CAPACITY = 16;

  std::array<char, CAPACITY> bytes{};
  std::size_t size = 0;

  constexpr std::string_view view() const { return std::string_view(bytes.data(), size); }
};

namespace detail {

constexpr bool is_meta(char c) {
  return std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos;
}

constexpr bool is_quantifier(char c) { return c == '?' || c == '*' || c == '+' || c == '{'; }

constexpr bool is_ascii_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether a "|" stands outside every group and class.
constexpr bool has_top_level_alternation(std::string_view pattern) {
  std::size_t depth = 0;
  bool in_class = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '\\') {
      ++i;
    } else if (in_class) {
      in_class = c != ']';
    } else if (c == '[') {
      in_class = true;
      if (i + 1 < pattern.size() && pattern[i + 1] == '^') ++i;
      if (i + 1 < pattern.size() && pattern[i + 1] == ']') ++i;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == '|' && depth == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace detail

// The leading flag group, such as "(?i)", or empty.
constexpr std::string_view flags(std::string_view pattern) {
  if (!pattern.starts_with("(?")) return {};
  std::size_t close = pattern.find(')');
  std::string_view group = pattern.substr(0, close + 1);
  return group.find(':') == std::string_view::npos ? group : std::string_view();
}

constexpr bool folds_case(std::string_view pattern) {
  return flags(pattern).find('i') != std::string_view::npos;
}

// The bytes every match of a case-sensitive pattern starts with (up to
// Literal::CAPACITY of them): its leading literal characters after the
// flags and a "\b", up to the first character that is not literal or that
// a quantifier makes optional. Empty for a pattern that folds case or that
// is an alternation at its top level.
constexpr Literal literal_prefix(std::string_view pattern) {
  Literal prefix;
  if (folds_case(pattern) || detail::has_top_level_alternation(pattern)) return prefix;
  pattern.remove_prefix(flags(pattern).size());
  if (pattern.starts_with("\\b")) pattern.remove_prefix(2);
  std::size_t i = 0;
  while (i < pattern.size() && prefix.size < Literal::CAPACITY) {
    char c = pattern[i];
    std::size_t length = 1;
    if (c == '\\') {
      if (i + 1 == pattern.size() || detail::is_ascii_alnum(pattern[i + 1])) break;
      c = pattern[i + 1];
      length = 2;
    } else if (detail::is_meta(c) || static_cast<unsigned char>(c) >= 0x80) {
      break;
    }
    if (i + length < pattern.size() && detail::is_quantifier(pattern[i + length])) break;
    prefix.bytes[prefix.size++] = c;
    i += length;
  }
  return prefix;
}

}  // namespace qor::pattern_facts

#endif  // QOR_SANITIZE_PATTERN_FACTS_H_
