#include "qor-text/json_string.h"

#include <algorithm>

#include "qor-text/unicode_text.h"

namespace qor {
namespace {

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hex digits at `p` of a "\u" escape.
bool hex_unit(const char*& p, const char* end, char32_t& unit) {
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
bool unicode_escape(const char*& p, const char* end, char*& out) {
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

}  // namespace

bool decode_json_escape(const char*& p, const char* end, char*& out) {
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
    case 'u': return unicode_escape(p, end, out);
    default: return false;
  }
}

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
      std::size_t length = byte < 0x80 ? 1 : utf8::well_formed_length(literal, p - literal.data());
      if (length == 0) return std::nullopt;
      out = std::copy(p, p + length, out);
      p += length;
    }
  }
  if (p + 1 != end) return std::nullopt;
  decoded.resize(static_cast<std::size_t>(out - decoded.data()));
  return decoded;
}

}  // namespace qor
