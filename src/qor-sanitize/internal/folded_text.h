// ASCII words read as RE2 matches them under "(?i)": in either case, and
// with the two non-ASCII letters that simple case folding puts beside ASCII
// ones, the long s (U+017F) for "s" and the Kelvin sign (U+212A) for "k".
// For the candidate finders of both profiles, which must never miss a
// spelling that a rule matches.

#ifndef QOR_SANITIZE_INTERNAL_FOLDED_TEXT_H_
#define QOR_SANITIZE_INTERNAL_FOLDED_TEXT_H_

#include <cstddef>
#include <string_view>

namespace qor {

inline constexpr std::string_view LONG_S = "\u017F";  // s
inline constexpr std::string_view KELVIN = "\u212A";  // k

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
