// Character-level views of UTF-8 text. Every function assumes valid UTF-8
// and byte offsets that fall on character boundaries.

#ifndef QOR_SANITIZE_UTF8_H_
#define QOR_SANITIZE_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace qor::utf8 {

// Number of characters (Unicode scalar values) in `text`.
std::size_t count_chars(std::string_view text);

// Byte length of the first `chars` characters of `text` (all of it when it
// is shorter).
std::size_t prefix_bytes(std::string_view text, std::size_t chars);

// Byte length of the character that starts at `pos` (pos < text.size()).
std::size_t char_length_at(std::string_view text, std::size_t pos);

// Byte offset where the character ending at `pos` starts (pos > 0).
std::size_t previous_char_start(std::string_view text, std::size_t pos);

// The code point of the character that starts at `pos` (pos < text.size()).
char32_t decode_at(std::string_view text, std::size_t pos);

// Appends the UTF-8 encoding of the scalar value `c` to `out`.
void append(char32_t c, std::string& out);

}  // namespace qor::utf8

#endif  // QOR_SANITIZE_UTF8_H_
