// The two Unicode character sets the redaction rules are written for, which
// RE2 only knows in their ASCII forms: White_Space (the rules' "\s") and the
// word characters that define "\b" (Alphabetic, marks, decimal digits,
// connector punctuation and the join controls).
//
// Each set is offered as a predicate and as the inside of an RE2 character
// class ("a-z0-9_" style, without the brackets).

#ifndef QOR_SANITIZE_UNICODE_SETS_H_
#define QOR_SANITIZE_UNICODE_SETS_H_

#include <string_view>

namespace qor {

bool is_white_space(char32_t c);
bool is_word_char(char32_t c);

// RE2 class contents of the White_Space set.
inline constexpr std::string_view WHITE_SPACE_CLASS =
    "\\t-\\r \\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}"
    "\\x{202F}\\x{205F}\\x{3000}";

// RE2 class contents of the word characters.
std::string_view word_char_class();

}  // namespace qor

#endif  // QOR_SANITIZE_UNICODE_SETS_H_
