/*
 * Decodes one quoted JSON string in a single pass, writing into a buffer sized from the literal
 * and trimmed at the end.
 */
#include "qor-text/json_string.h"

#include <algorithm>

#include "qor-text/unicode_text.h"

namespace qor {
std::optional<std::string> decode_json_string(std::string_view literal) {
  if (literal.size() < 2 || literal.front() != '"') return std::nullopt;
  // Each escape decodes to no more bytes than it is written with.
  std::string decoded(literal.size(), '\0');
  char* out = decoded.data();
  const char* p = literal.data() + 1;
  const char* end = literal.data() + literal.size();
  while (p < end && *p != '"') {
    auto byte = static_cast<unsigned char>(*p);
    if (byte == '\\') {
      if (!decode_json_escape(p, end, out)) return std::nullopt;
    } else if (byte < 0x20) {
      return std::nullopt;
    } else {
      // ASCII is settled here because well_formed_length returns 0 for one-byte characters.
      std::size_t length = byte < 0x80 ? 1 : utf8::well_formed_length(literal, p - literal.data());
      if (length == 0) return std::nullopt;
      out = std::copy(p, p + length, out);
      p += length;
    }
  }
  // The closing quote must be the last byte; a missing quote leaves p at end and fails here too.
  if (p + 1 != end) return std::nullopt;
  decoded.resize(static_cast<std::size_t>(out - decoded.data()));
  return decoded;
}

}  // namespace qor
