// Pass 3 of the redaction: JSON string members under sensitive keys.
//
// The value of a member whose key literal decodes (by RFC 8259) to a
// sensitive name, or does not decode at all (qor-text/json_string.h), becomes "[REDACTED]"; the key
// literal and the separator stay as written.

#ifndef QOR_SANITIZE_INTERNAL_JSON_FIELDS_H_
#define QOR_SANITIZE_INTERNAL_JSON_FIELDS_H_

#include <string>

#include "qor-sanitize/internal/rule.h"

namespace qor {

// The rewrite of JSON_STRING_FIELD, whose groups are 1 the key literal,
// 2 the separator and 3 the value literal.
void redact_json_field(const RuleMatch& match, std::string* out);

}  // namespace qor

#endif  // QOR_SANITIZE_INTERNAL_JSON_FIELDS_H_
