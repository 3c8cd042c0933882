#include "qor-sanitize/internal/folded_text.h"

#include "qor-text/unicode_text.h"

namespace qor {

bool is_folding_letter_at(std::string_view text, std::size_t pos) {
  return text.substr(pos).starts_with(LONG_S.utf8) ||
         text.substr(pos).starts_with(KELVIN_SIGN.utf8);
}

std::size_t folded_word_at(std::string_view text, std::size_t i, std::string_view word) {
  // Every letter takes a byte at least.
  if (i > text.size() || text.size() - i < word.size()) return 0;
  std::size_t start = i;
  for (char letter : word) {
    if (i >= text.size()) return 0;
    if (ascii_lower(text[i]) == letter) {
      ++i;
    } else if (letter == LONG_S.ascii && text.substr(i).starts_with(LONG_S.utf8)) {
      // Each letter spelled out: a constant length compares in place.
      i += LONG_S.utf8.size();
    } else if (letter == KELVIN_SIGN.ascii && text.substr(i).starts_with(KELVIN_SIGN.utf8)) {
      i += KELVIN_SIGN.utf8.size();
    } else {
      return 0;
    }
  }
  return i - start;
}

std::size_t folded_word_ending_at(std::string_view text, std::size_t from, std::size_t end,
                                  std::string_view word) {
  if (end < from || end - from < word.size()) return std::string_view::npos;
  std::size_t start = end;
  for (std::size_t i = word.size(); i > 0; --i) {
    char letter = word[i - 1];
    if (start > from && ascii_lower(text[start - 1]) == letter) {
      --start;
      continue;
    }
    std::string_view folding = folding_letter_of(letter);
    if (folding.empty() || !text.substr(from, start - from).ends_with(folding)) {
      return std::string_view::npos;
    }
    start -= folding.size();
  }
  return start;
}

}  // namespace qor
