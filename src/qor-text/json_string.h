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

namespace qor {

// Decodes the escape whose backslash is at `p`, before `end`, as UTF-8 at
// `out`, which has room for four bytes; advances both past it. False for
// an escape JSON does not have, a lone surrogate or a cut one.
bool decode_json_escape(const char*& p, const char* end, char*& out);

// The text of exactly one JSON string literal, quotes included: nullopt for
// anything else, a control character or malformed UTF-8 inside included.
std::optional<std::string> decode_json_string(std::string_view literal);

}  // namespace qor

#endif  // QOR_TEXT_JSON_STRING_H_
