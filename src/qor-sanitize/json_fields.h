// Pass 3 of the redaction: JSON string members under sensitive keys.
//
// The value of a member whose key literal decodes (by RFC 8259) to a
// sensitive name, or does not decode at all, becomes "[REDACTED]"; the key
// literal and the separator stay as written.

#ifndef QOR_SANITIZE_JSON_FIELDS_H_
#define QOR_SANITIZE_JSON_FIELDS_H_

#include <optional>
#include <string>
#include <string_view>

namespace qor {

// The new text, or nullopt when nothing changes.
std::optional<std::string> redact_json_fields(std::string_view text);

namespace internal {

// Decodes one JSON string literal, quotes included; nullopt if `literal`
// is not exactly one valid JSON string.
std::optional<std::string> decode_json_string(std::string_view literal);

}  // namespace internal

}  // namespace qor

#endif  // QOR_SANITIZE_JSON_FIELDS_H_
