// Unicode text as the server and the sanitizer read it: strict UTF-8
// validation, character-level views of valid UTF-8, and the character
// classes the redaction rules are written for.
//
// The server checks each environment value and file with the validator
// before anything else reads it, and the JSON reader takes nothing but
// well-formed UTF-8. Unless it says otherwise, every other function assumes
// valid UTF-8 and byte offsets that fall on character boundaries.
//
// White space is the Unicode White_Space property (U+0009..U+000D, U+0020,
// U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F,
// U+3000); a byte-order mark is not white space. Word characters, which
// define the rules' "\b", are the Alphabetic characters, marks, decimal
// digits, connector punctuation and the join controls.

#ifndef QOR_TEXT_UNICODE_TEXT_H_
#define QOR_TEXT_UNICODE_TEXT_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace qor {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

namespace utf8 {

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

// How many bytes a sequence starting with `lead` announces: 2 to 4 for the
// leads of well-formed sequences, 1 for every other byte.
constexpr std::size_t announced_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// The length of the well-formed sequence of two to four bytes that starts
// at `pos` (pos < text.size()), or 0: no overlong forms, no surrogates,
// nothing beyond U+10FFFF, nothing cut short by the end of the text.
inline std::size_t well_formed_length(std::string_view text, std::size_t pos) {
  auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos);
  std::size_t length = announced_length(lead);
  if (length == 1 || text.size() - pos < length) return 0;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (lead == 0xE0) low = 0xA0;           // overlong
  if (lead == 0xED) high = 0x9F;          // surrogates
  if (lead == 0xF0) low = 0x90;           // overlong
  if (lead == 0xF4) high = 0x8F;          // above U+10FFFF
  if (byte(pos + 1) < low || byte(pos + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// Writes the UTF-8 encoding of `c`, one to four bytes, at `out` and returns
// the end of what it wrote. A surrogate is encoded like any other value
// below U+10000, as WTF-8 needs.
char* encode(char32_t c, char* out);

// Appends the UTF-8 encoding of `c` to `out`, as encode does.
void append(char32_t c, std::string& out);

}  // namespace utf8

bool is_white_space(char32_t c);
bool is_word_char(char32_t c);

constexpr bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// A set of bytes to stop at, for scans that look for any of a few ASCII
// characters or control and non-ASCII bytes. std::string_view::find_first_of
// would call memchr once per byte of the text; this looks at sixteen bytes
// at a time: it compares them with a set of up to four, and for a larger set
// without printable ASCII it picks out the bytes outside " " to "~" first.
class ByteSet {
 public:
  constexpr explicit ByteSet(std::string_view bytes) {
    for (char c : bytes) {
      auto byte = static_cast<unsigned char>(c);
      members_[byte] = true;
      if (bytes.size() <= few_.size()) few_[few_count_++] = c;
      if (byte >= 0x20 && byte < 0x7F) unprintable_only_ = false;
    }
  }

  constexpr bool contains(char c) const { return members_[static_cast<unsigned char>(c)]; }

  // Offset of the first byte of `text` at or after `pos` in the set, or npos.
  std::size_t find_in(std::string_view text, std::size_t pos) const;

 private:
  std::array<bool, 256> members_{};
  std::array<char, 4> few_{};
  std::size_t few_count_ = 0;
  bool unprintable_only_ = true;
};

// Byte length of the white-space character that starts at `pos`, or 0
// (also at the end of the text, and inside a character, so that a caller
// may step byte by byte).
std::size_t white_space_at(std::string_view text, std::size_t pos);

// Byte length of the white-space character that ends just before `end`, or
// 0 (also at the start of the text and inside a character).
std::size_t white_space_before(std::string_view text, std::size_t end);

std::string_view trim_white_space(std::string_view text);

// The two classes as the inside of an RE2 character class ("a-z0-9_"
// style, without the brackets), for the rules' "\s" and "\b", which RE2
// only knows in their ASCII forms.
inline constexpr std::string_view WHITE_SPACE_CLASS =
    "\\t-\\r \\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}"
    "\\x{202F}\\x{205F}\\x{3000}";
std::string_view word_char_class();

}  // namespace qor

#endif  // QOR_TEXT_UNICODE_TEXT_H_
