/*
 * Answers whether a code point is white space or a word character, and writes the word characters
 * as text for a regular expression class. The word predicate and that text read the same range
 * table, so they agree on every non-ASCII character.
 */
#include "qor-sanitize/unicode_sets.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

namespace qor {
namespace {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// Must stay in increasing order without overlaps, because is_word_char searches it by halves and
// checks a single range.
constexpr CodePointRange WORD_CHAR_RANGES[] = {
#include "qor-sanitize/word_char_ranges.inc"
};

std::string format_class(const CodePointRange* begin, const CodePointRange* end) {
  std::string text;
  // The longest output, two eight-digit values with their dash, takes 25 characters and a
  // terminator.
  char buffer[32];
  for (const CodePointRange* range = begin; range != end; ++range) {
    auto first = static_cast<unsigned>(range->first);
    auto last = static_cast<unsigned>(range->last);
    int length = first == last
                     ? std::snprintf(buffer, sizeof buffer, "\\x{%X}", first)
                     : std::snprintf(buffer, sizeof buffer, "\\x{%X}-\\x{%X}", first, last);
    text.append(buffer, static_cast<std::size_t>(length));
  }
  return text;
}

}  // namespace

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_word_char(char32_t c) {
  if (c < 0x80) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  }
  // Finds the first range that starts after c, so only the range before it can hold c. If there is
  // none before it, std::prev must not run.
  const auto* next = std::upper_bound(
      std::begin(WORD_CHAR_RANGES), std::end(WORD_CHAR_RANGES), c,
      [](char32_t value, const CodePointRange& range) { return value < range.first; });
  return next != std::begin(WORD_CHAR_RANGES) && c <= std::prev(next)->last;
}

std::string_view word_char_class() {
  // Built on the first call and kept, so the returned view does not dangle.
  static const std::string text =
      format_class(std::begin(WORD_CHAR_RANGES), std::end(WORD_CHAR_RANGES));
  return text;
}

}  // namespace qor
