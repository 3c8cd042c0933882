/*
 * Counts, measures, steps over, decodes and encodes UTF-8 characters held in byte strings.
 * Character boundaries are found by telling continuation bytes (10xxxxxx) from the bytes that
 * start a character, without validating the sequences.
 */
#include "qor-sanitize/utf8.h"

namespace qor::utf8 {
namespace {

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::size_t count_chars(std::string_view text) {
  std::size_t continuations = 0;
  for (char byte : text) continuations += is_continuation(byte);
  return text.size() - continuations;
}

std::size_t prefix_bytes(std::string_view text, std::size_t chars) {
  // A character takes at least one byte, so a count this large covers the whole text.
  if (chars >= text.size()) return text.size();
  std::size_t pos = 0;
  for (; pos < text.size(); ++pos) {
    if (is_continuation(text[pos])) continue;
    // Tested at the start of the next character, so the last counted one keeps its continuation
    // bytes: for C3 A9 61 and one character, the result is 2.
    if (chars == 0) return pos;
    --chars;
  }
  return pos;
}

std::size_t char_length_at(std::string_view text, std::size_t pos) {
  std::size_t end = pos + 1;
  while (end < text.size() && is_continuation(text[end])) ++end;
  return end - pos;
}

std::size_t previous_char_start(std::string_view text, std::size_t pos) {
  // At pos 0 this would wrap around, hence the need for pos > 0.
  std::size_t start = pos - 1;
  while (start > 0 && is_continuation(text[start])) --start;
  return start;
}

char32_t decode_at(std::string_view text, std::size_t pos) {
  // Reads no further than the text even if a sequence is cut short.
  auto byte = [&](std::size_t i) {
    return pos + i < text.size() ? static_cast<char32_t>(static_cast<unsigned char>(text[pos + i]))
                                 : char32_t{0x80};
  };
  char32_t lead = byte(0);
  if (lead < 0x80) return lead;
  if (lead < 0xE0) return (lead & 0x1F) << 6 | (byte(1) & 0x3F);
  if (lead < 0xF0) {
    // E2 82 AC gives 0x2000 | 0x80 | 0x2C, which is 0x20AC.
    return (lead & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
  }
  return (lead & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
}

// The reverse of decode_at: the size of c picks the lead byte's form, and each later byte carries
// six bits. The range of c is not checked.
void append(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace qor::utf8
