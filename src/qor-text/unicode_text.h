// Unicode text as the server and the sanitizer read it: strict UTF-8
// validation, character-level views of valid UTF-8, and the character
// classes the redaction rules are written for.
//
// Text from outside comes validated: the server checks files, settings and
// the lines the JSON reader does not take with is_valid_utf8, and the JSON
// reader takes nothing but well-formed UTF-8. Unless it says otherwise,
// every other function assumes valid UTF-8 and byte offsets that fall on
// character boundaries.
//
// White space is the Unicode White_Space property (WHITE_SPACE_RANGES); a
// byte-order mark is not white space. Word characters, which define the
// rules' "\b", are the Alphabetic characters, marks, decimal digits,
// connector punctuation and the join controls.

#ifndef QOR_TEXT_UNICODE_TEXT_H_
#define QOR_TEXT_UNICODE_TEXT_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "qor-base/lifetime_bound.h"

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
constexpr char* encode(char32_t c, char* out) {
  auto put = [&out](char32_t bits) { *out++ = static_cast<char>(bits); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
  return out;
}

// Appends the UTF-8 encoding of `c` to `out`, as encode does.
void append(char32_t c, std::string& out);

}  // namespace utf8

// A run of code points, both ends included.
struct CodePointRange {
  char32_t first;
  char32_t last;
};

// The White_Space property, in increasing order.
inline constexpr CodePointRange WHITE_SPACE_RANGES[] = {
    {0x09, 0x0D}, {0x20, 0x20},     {0x85, 0x85},     {0xA0, 0xA0},     {0x1680, 0x1680},
    {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}};

constexpr bool is_white_space(char32_t c) {
  for (const CodePointRange& range : WHITE_SPACE_RANGES) {
    if (c < range.first) return false;
    if (c <= range.last) return true;
  }
  return false;
}

bool is_word_char(char32_t c);

// Whether the character that starts at `pos` is a word character; false at
// the end of the text.
bool is_word_char_at(std::string_view text, std::size_t pos);

// Whether the character that ends at `pos` is a word character; false at
// the start of the text.
bool is_word_char_before(std::string_view text, std::size_t pos);

// Whether a word character stands on exactly one side of `pos`, the ends of
// the text counting as non-word characters: the rules' "\b".
bool is_word_boundary(std::string_view text, std::size_t pos);

constexpr bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_upper(char32_t c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_ascii_lower(char32_t c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_ascii_letter(char32_t c) { return is_ascii_upper(c) || is_ascii_lower(c); }
constexpr bool is_ascii_alnum(char32_t c) { return is_ascii_letter(c) || is_ascii_digit(c); }
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The two non-ASCII letters that simple case folding puts beside ASCII
// ones: the long s (U+017F) beside "s" and the Kelvin sign (U+212A) beside
// "k". Whatever matches ASCII words as RE2's "(?i)" does accepts them where
// the ASCII letter stands.
struct FoldingLetter {
  char ascii;  // the lower-case ASCII letter it folds onto
  char32_t code_point;
  std::string_view utf8;
};
inline constexpr FoldingLetter LONG_S{'s', 0x17F, "\u017F"};
inline constexpr FoldingLetter KELVIN_SIGN{'k', 0x212A, "\u212A"};

// The UTF-8 of the non-ASCII letter that folds onto the lower-case ASCII
// `letter`; empty for every letter but "s" and "k".
constexpr std::string_view folding_letter_of(char letter) {
  if (letter == LONG_S.ascii) return LONG_S.utf8;
  if (letter == KELVIN_SIGN.ascii) return KELVIN_SIGN.utf8;
  return {};
}

// Whether every byte of `text` is ASCII.
constexpr bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// A set of bytes to stop at, for scans that look for any of a few ASCII
// characters or control and non-ASCII bytes. std::string_view::find_first_of
// would call memchr once per byte of the text; this looks at sixteen or
// thirty-two bytes at a time: it compares them with a set of up to eight,
// and for a larger set without printable ASCII it picks out the bytes
// outside " " to "~" first.
class ByteSet {
 public:
  constexpr explicit ByteSet(std::string_view bytes) {
    for (char c : bytes) {
      auto byte = static_cast<unsigned char>(c);
      members_[byte] = true;
      bits_[byte / 64] |= std::uint64_t{1} << (byte % 64);
      if (bytes.size() <= few_.size()) few_[few_count_++].fill(c);
      if (byte >= 0x20 && byte < 0x7F) unprintable_only_ = false;
    }
  }

  constexpr bool contains(char c) const { return members_[static_cast<unsigned char>(c)]; }

  // Offset of the first byte of `text` at or after `pos` in the set, or npos.
  std::size_t find_in(std::string_view text, std::size_t pos) const;

  // Calls `stop(at)` with the offset of every byte of `text` at or after
  // `pos` in the set, in order, until it returns true; returns that offset,
  // or npos. For dense sets: a block's bytes are found once, not once per
  // call as find_in would.
  template <typename Stop>
  std::size_t find_if(std::string_view text, std::size_t pos, Stop stop) const {
    // A member right at `pos`, as in a run of them, needs no block's scan.
    if (pos < text.size() && contains(text[pos])) {
      if (stop(pos)) return pos;
      ++pos;
    }
    for (std::size_t block = pos; block < text.size(); block += BLOCK) {
      for (std::uint32_t mask = block_mask(text, block); mask != 0; mask &= mask - 1) {
        std::size_t at = block + static_cast<std::size_t>(std::countr_zero(mask));
        if (stop(at)) return at;
      }
    }
    return std::string_view::npos;
  }

 private:
  static constexpr std::size_t BLOCK = 32;

  // The bytes of text[pos, pos + BLOCK) in the set, as bits from the lowest.
  std::uint32_t block_mask(std::string_view text, std::size_t pos) const;

  friend class HeldBytes;

  std::array<bool, 256> members_{};
  std::array<std::uint64_t, 4> bits_{};  // members_ again, for HeldBytes
  // Each byte of a set of up to eight sixteen times, ready to compare with
  // sixteen bytes of a text.
  std::array<std::array<char, 16>, 8> few_{};
  std::size_t few_count_ = 0;
  bool unprintable_only_ = true;
};

// The bytes a text holds, taken in one look: which of several ByteSets a
// scan of the text would find nothing of, told without scanning it again.
class HeldBytes {
 public:
  explicit HeldBytes(std::string_view text);

  // Whether the text holds a member of `set`.
  bool any_of(const ByteSet& set) const {
    std::uint64_t shared = 0;
    for (std::size_t i = 0; i < bits_.size(); ++i) shared |= bits_[i] & set.bits_[i];
    return shared != 0;
  }

 private:
  std::array<std::uint64_t, 4> bits_{};
};

// Byte length of the white-space character that starts at `pos`, or 0
// (also at the end of the text, and inside a character, so that a caller
// may step byte by byte).
std::size_t white_space_at(std::string_view text, std::size_t pos);

// Byte length of the white-space character that ends just before `end`, or
// 0 (also at the start of the text and inside a character).
std::size_t white_space_before(std::string_view text, std::size_t end);

std::string_view trim_white_space(std::string_view text QOR_LIFETIME_BOUND);

namespace internal {

// `ranges` as the inside of an RE2 character class, "\x{9}-\x{D}\x{20}"
// style; written into `out` when it is given, and its length returned.
constexpr std::size_t format_class(const CodePointRange* begin, const CodePointRange* end,
                                   char* out) {
  std::size_t length = 0;
  auto put = [&](char c) {
    if (out != nullptr) out[length] = c;
    ++length;
  };
  auto put_code_point = [&](char32_t c) {
    put('\\');
    put('x');
    put('{');
    int shift = 28;
    while (shift > 0 && (c >> shift) == 0) shift -= 4;
    for (; shift >= 0; shift -= 4) put("0123456789ABCDEF"[(c >> shift) & 0xF]);
    put('}');
  };
  for (const CodePointRange* range = begin; range != end; ++range) {
    put_code_point(range->first);
    if (range->last == range->first) continue;
    put('-');
    put_code_point(range->last);
  }
  return length;
}

inline constexpr std::size_t WHITE_SPACE_CLASS_LENGTH =
    format_class(std::begin(WHITE_SPACE_RANGES), std::end(WHITE_SPACE_RANGES), nullptr);

inline constexpr std::array<char, WHITE_SPACE_CLASS_LENGTH> WHITE_SPACE_CLASS_TEXT = [] {
  std::array<char, WHITE_SPACE_CLASS_LENGTH> text{};
  format_class(std::begin(WHITE_SPACE_RANGES), std::end(WHITE_SPACE_RANGES), text.data());
  return text;
}();

// The word characters as the inside of an RE2 character class, for the
// tests that hold the table against ICU.
std::string_view word_char_class();

}  // namespace internal

// White space as the inside of an RE2 character class ("a-z0-9_" style,
// without the brackets), for the rules' "\s", which RE2 only knows in its
// ASCII form.
inline constexpr std::string_view WHITE_SPACE_CLASS(internal::WHITE_SPACE_CLASS_TEXT.data(),
                                                    internal::WHITE_SPACE_CLASS_LENGTH);

}  // namespace qor

#endif  // QOR_TEXT_UNICODE_TEXT_H_
