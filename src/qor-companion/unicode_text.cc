/*
 * Validates UTF-8 and finds or trims Unicode white space by comparing bytes, without decoding code
 * points. Trimming asks white_space_at about the front and white_space_before about the back, and
 * both share one table search. Positions passed to these two must fall on character boundaries.
 */
#include "qor-companion/unicode_text.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace qor {
namespace {

// The non-ASCII White_Space characters in UTF-8.
constexpr std::array<std::string_view, 15> WIDE_WHITE_SPACE = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80",
    "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84",
    "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE3\x80\x80"};
constexpr std::array<std::string_view, 4> MORE_WIDE_WHITE_SPACE = {
    "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F"};

bool is_ascii_white_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Gives the byte length of the listed character that `matches` accepts, or 0. No listed sequence
// is a prefix or suffix of another, so the order of the tables does not affect the result.
template <typename Matches>
std::size_t find_wide(Matches matches) {
  for (std::string_view space : WIDE_WHITE_SPACE) {
    if (matches(space)) return space.size();
  }
  for (std::string_view space : MORE_WIDE_WHITE_SPACE) {
    if (matches(space)) return space.size();
  }
  return 0;
}

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Skips whole words of ASCII: lines and files are mostly ASCII, and large
// ones must be checked at memory speed.
const unsigned char* skip_ascii_words(const unsigned char* p, const unsigned char* end) {
  constexpr std::uint64_t HIGH_BITS = 0x8080808080808080;
  while (end - p >= 8) {
    std::uint64_t word;
    // Copied because `p` may be unaligned for a 64-bit load.
    std::memcpy(&word, p, sizeof word);
    // Stops at the start of the word, so up to seven ASCII bytes may still precede the non-ASCII
    // one; the caller steps over them singly.
    if ((word & HIGH_BITS) != 0) break;
    p += sizeof word;
  }
  return p;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    p = skip_ascii_words(p, end);
    // Without this check the next line would read past the end of a text that ends in ASCII.
    if (p == end) break;
    unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    int length;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // overlong
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;   // overlong
      if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
      // Reached by stray continuation bytes, by 0xC0 and 0xC1, which could only begin overlong
      // forms, and by leads from 0xF5 up.
      return false;
    }
    // The length test comes first so that p[1] is read only inside the text. For example, ED A0 80
    // is refused because A0 exceeds the 9F allowed after ED.
    if (end - p < length || p[1] < low || p[1] > high) return false;
    for (int i = 2; i < length; ++i) {
      if (!is_continuation(p[i])) return false;
    }
    p += length;
  }
  return true;
}

std::size_t white_space_at(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  if (is_ascii_white_space(text[pos])) return 1;
  if (static_cast<unsigned char>(text[pos]) < 0x80) return 0;
  std::string_view rest = text.substr(pos);
  return find_wide([rest](std::string_view space) { return rest.starts_with(space); });
}

std::size_t white_space_before(std::string_view text, std::size_t end) {
  if (end == 0 || end > text.size()) return 0;
  if (is_ascii_white_space(text[end - 1])) return 1;
  if (static_cast<unsigned char>(text[end - 1]) < 0x80) return 0;
  std::string_view head = text.substr(0, end);
  return find_wide([head](std::string_view space) { return head.ends_with(space); });
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (std::size_t n = white_space_at(text, begin)) begin += n;
  std::size_t end = text.size();
  // A text of nothing but white space has begin == end here and gives an empty view. For "a"
  // followed by C2 A0, end goes from 3 to 1.
  while (end > begin) {
    std::size_t n = white_space_before(text, end);
    if (n == 0) break;
    end -= n;
  }
  return text.substr(begin, end - begin);
}

}  // namespace qor
