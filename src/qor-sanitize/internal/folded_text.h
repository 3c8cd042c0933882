// ASCII words and character classes read as RE2 matches them under "(?i)":
// in either case, and with the two folding letters of unicode_text.h, the
// long s for "s" and the Kelvin sign for "k". For the candidate finders of
// both profiles, which must never miss a spelling that a rule matches.

#ifndef QOR_SANITIZE_INTERNAL_FOLDED_TEXT_H_
#define QOR_SANITIZE_INTERNAL_FOLDED_TEXT_H_

#include <cstddef>
#include <string_view>

#include "qor-sanitize/internal/pattern_facts.h"
#include "qor-text/unicode_text.h"

namespace qor {

// Byte length of the character at `pos` when `chars` holds it: an ASCII
// member, or a folding letter the class folds to; 0 otherwise. Other
// non-ASCII characters count only when the class may hold any of them.
// Inline: finders ask it of every character they follow.
inline std::size_t char_in_class_at(std::string_view text, std::size_t pos,
                                    const pattern_facts::CharClass& chars) {
  if (pos >= text.size()) return 0;
  char c = text[pos];
  if (static_cast<unsigned char>(c) < 0x80) return chars.contains(c) ? 1 : 0;
  std::string_view rest = text.substr(pos);
  if ((chars.has_long_s() && rest.starts_with(LONG_S.utf8)) ||
      (chars.has_kelvin() && rest.starts_with(KELVIN_SIGN.utf8)) || chars.has_other_non_ascii()) {
    return utf8::char_length_at(text, pos);
  }
  return 0;
}

// Whether one of the two folding letters starts at `pos`.
bool is_folding_letter_at(std::string_view text, std::size_t pos);

// Byte length of the text at `i` that spells `word` (lower-case ASCII)
// under case folding, or 0.
std::size_t folded_word_at(std::string_view text, std::size_t i, std::string_view word);

// Where the spelling of `word` that ends at `end` starts, not before
// `from`; npos when there is none.
std::size_t folded_word_ending_at(std::string_view text, std::size_t from, std::size_t end,
                                  std::string_view word);

}  // namespace qor

#endif  // QOR_SANITIZE_INTERNAL_FOLDED_TEXT_H_
