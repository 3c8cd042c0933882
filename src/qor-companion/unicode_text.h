// UTF-8 validation and Unicode White_Space handling for texts the server
// receives: request lines, environment values and configuration files.
//
// White space here is the Unicode White_Space property (U+0009..U+000D,
// U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F,
// U+205F, U+3000). A byte-order mark is not white space. All functions except
// is_valid_utf8 expect valid UTF-8.
#ifndef QOR_COMPANION_UNICODE_TEXT_H_
#define QOR_COMPANION_UNICODE_TEXT_H_

#include <cstddef>
#include <string_view>

namespace qor {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// The byte length of the white-space character that starts at `pos`, or 0.
std::size_t white_space_at(std::string_view text, std::size_t pos);

// The byte length of the white-space character that ends just before `end`,
// or 0.
std::size_t white_space_before(std::string_view text, std::size_t end);

std::string_view trim_white_space(std::string_view text);

}  // namespace qor

#endif  // QOR_COMPANION_UNICODE_TEXT_H_
