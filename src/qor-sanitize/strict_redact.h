// The strict redaction profile's passes (strict_rules.h), which run after the
// default passes on their output when the strict profile is on.

#ifndef QOR_SANITIZE_STRICT_REDACT_H_
#define QOR_SANITIZE_STRICT_REDACT_H_

#include <string>
#include <string_view>

namespace qor {

// Runs the strict passes over all of `text`, without bounding.
std::string redact_strict(std::string_view text);

}  // namespace qor

#endif  // QOR_SANITIZE_STRICT_REDACT_H_
