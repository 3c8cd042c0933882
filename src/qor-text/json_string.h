// JSON string literals (RFC 8259) decoded to UTF-8: the escapes for the
// server's JSON reader, which decodes a whole text in one buffer, and one
// whole literal for the sanitizer, which reads a key at a time.
//
// An escape is one of "\"", "\\", "\/", "\b", "\f", "\n", "\r", "\t" and
// "\uXXXX", where a high surrogate must be followed by the escape of a low
// one and a low one may not stand alone. Nothing here allocates but the
// decoded literal.

#ifndef QOR_TEXT_JSON_STRING_H_
#define QOR_TEXT_JSON_STRING_H_

#include <optional>
#include <string>
#include <string_view>

#include "qor-text/unicode_text.h"

namespace qor {

namespace internal {

inline int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hex digits at `p` of a "\u" escape.
inline bool hex_unit(const char*& p, const char* end, char32_t& unit) {
  if (end - p < 4) return false;
  unit = 0;
  for (int i = 0; i < 4; ++i) {
    int digit = hex_digit_value(*p++);
    if (digit < 0) return false;
    unit = unit << 4 | static_cast<char32_t>(digit);
  }
  return true;
}

// The rest of a "\u" escape at `p`; a high surrogate must be followed by
// the escape of a low one.
inline bool unicode_escape(const char*& p, const char* end, char*& out) {
  char32_t unit;
  if (!hex_unit(p, end, unit) || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
  char32_t code_point = unit;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    char32_t low;
    if (end - p < 2 || p[0] != '\\' || p[1] != 'u') return false;
    p += 2;
    if (!hex_unit(p, end, low) || low < 0xDC00 || low > 0xDFFF) return false;
    code_point = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
  }
  out = utf8::encode(code_point, out);
  return true;
}

}  // namespace internal

// Decodes the escape whose backslash is at `p`, before `end`, as UTF-8 at
// `out`, which has room for four bytes; advances both past it. False for
// an escape JSON does not have, a lone surrogate or a cut one. Inline: the
// JSON reader calls it at every escape.
inline bool decode_json_escape(const char*& p, const char* end, char*& out) {
  if (end - p < 2) return false;
  char c = p[1];
  p += 2;
  switch (c) {
    case '"': *out++ = '"'; return true;
    case '\\': *out++ = '\\'; return true;
    case '/': *out++ = '/'; return true;
    case 'b': *out++ = '\b'; return true;
    case 'f': *out++ = '\f'; return true;
    case 'n': *out++ = '\n'; return true;
    case 'r': *out++ = '\r'; return true;
    case 't': *out++ = '\t'; return true;
    case 'u': return internal::unicode_escape(p, end, out);
    default: return false;
  }
}

// The text of exactly one JSON string literal, quotes included: nullopt for
// anything else, a control character or malformed UTF-8 inside included.
std::optional<std::string> decode_json_string(std::string_view literal);

}  // namespace qor

#endif  // QOR_TEXT_JSON_STRING_H_
