/*
 * Converts between byte strings and UTF-16, one code point at a time, keeping input that is not
 * valid Unicode instead of rejecting it. wide_string decodes a sequence from the front, or escapes
 * a single byte where none decodes; narrow_string joins surrogate pairs, turns escapes back into
 * raw bytes and encodes the rest.
 */
#include "wide_string_windows.h"

#include <utility>

namespace qor::testing {
namespace {

constexpr char32_t ESCAPE_BASE = 0xDC00;

// The code point of the generalised UTF-8 sequence (surrogates allowed) at
// the start of `bytes` and its length, or a length of 0 when none starts
// there.
std::pair<char32_t, std::size_t> decode_utf8(std::string_view bytes) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || length > bytes.size()) return {0, 0};
  // Keeps the lead's payload bits: a length of 3 gives the mask 0x0F.
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {0, 0};
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // Indexed by length, this refuses overlong forms: C0 80 decodes to 0, below 0x80.
  constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < SMALLEST[length] || code > 0x10FFFF) return {0, 0};
  return {code, length};
}

void append_utf8(std::string& text, char32_t code) {
  auto put = [&](unsigned value) { text.push_back(static_cast<char>(value)); };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | (code >> 6));
    put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    put(0xE0 | (code >> 12));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | (code >> 18));
    put(0x80 | ((code >> 12) & 0x3F));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::wstring wide_string(std::string_view bytes) {
  std::wstring text;
  while (!bytes.empty()) {
    auto [code, length] = decode_utf8(bytes);
    if (length == 0) {
      // Bytes below 0x80 always decode, so escapes span U+DC80 to U+DCFF.
      code = ESCAPE_BASE + static_cast<unsigned char>(bytes[0]);
      length = 1;
    }
    if (code >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into D83D and DE00.
      text.push_back(static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10)));
      text.push_back(static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      text.push_back(static_cast<wchar_t>(code));
    }
    bytes.remove_prefix(length);
  }
  return text;
}

std::string narrow_string(std::wstring_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t unit = static_cast<char16_t>(text[i]);
    bool high = unit >= 0xD800 && unit <= 0xDBFF;
    // At the end, 0 stands in, which is no low surrogate, so a final high one stays alone.
    char32_t next = i + 1 < text.size() ? static_cast<char16_t>(text[i + 1]) : 0;
    if (high && next >= 0xDC00 && next <= 0xDFFF) {
      append_utf8(bytes, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
      ++i;
    } else if (unit >= ESCAPE_BASE + 0x80 && unit <= ESCAPE_BASE + 0xFF) {
      bytes.push_back(static_cast<char>(unit - ESCAPE_BASE));
    } else {
      append_utf8(bytes, unit);
    }
  }
  return bytes;
}

}  // namespace qor::testing
