// Writes the sanitizer benchmark's mixed text (sanitize_corpus.h) to
// standard output, for the scripts that send it to the server: its first
// BYTES bytes, less the start of a character that would be cut, so up to
// three bytes fewer. The same BYTES give the same text on every machine.
//
//   build/release/bench/mixed_text BYTES

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "sanitize_corpus.h"

namespace {

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A text of at least `bytes` characters has at least that many bytes.
std::string mixed_text_bytes(std::size_t bytes) {
  std::string text = qor::bench::mixed_text(bytes);
  while (bytes < text.size() && is_continuation_byte(text[bytes])) --bytes;
  text.resize(bytes);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t bytes = 0;
  std::string_view arg = argc == 2 ? argv[1] : "";
  auto [end, error] = std::from_chars(arg.data(), arg.data() + arg.size(), bytes);
  if (arg.empty() || error != std::errc() || end != arg.data() + arg.size()) {
    std::fputs("usage: mixed_text BYTES\n", stderr);
    return 2;
  }
  std::string text = mixed_text_bytes(bytes);
  bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                 std::fflush(stdout) == 0;
  return written ? 0 : 1;
}
