// Fuzzes `sanitize`: for every valid UTF-8 text and limit it must return
// valid UTF-8 of at most `limit` characters, without crashing.
//
// Input layout: two bytes of limit (little endian), then the text. Inputs
// whose text is not valid UTF-8 are skipped, since callers never pass one.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "qor-sanitize/sanitize.h"

namespace {

// Length of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t valid_sequence_length(std::string_view text) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  auto continuation = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
  unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    if (lead == 0xE0 && byte(1) < 0xA0) return 0;  // overlong
    if (lead == 0xED && byte(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (lead == 0xF0 && byte(1) < 0x90) return 0;  // overlong
    if (lead == 0xF4 && byte(1) >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

// Number of characters, or npos when `text` is not valid UTF-8.
std::size_t count_valid_chars(std::string_view text) {
  std::size_t chars = 0;
  while (!text.empty()) {
    std::size_t length = valid_sequence_length(text);
    if (length == 0) return std::string_view::npos;
    text.remove_prefix(length);
    ++chars;
  }
  return chars;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t limit = data[0] | static_cast<std::size_t>(data[1]) << 8;
  std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  if (count_valid_chars(text) == std::string_view::npos) return 0;

  std::string result = qor::sanitize(text, limit);
  std::size_t result_chars = count_valid_chars(result);
  if (result_chars == std::string_view::npos || result_chars > limit) std::abort();
  return 0;
}
