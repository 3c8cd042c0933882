#include "qor-sanitize/internal/json_fields.h"

#include <optional>
#include <string>

#include "qor-sanitize/internal/key_names.h"
#include "qor-text/json_string.h"

namespace qor {

void redact_json_field(const RuleMatch& match, std::string* out) {
  std::optional<std::string> key = decode_json_string(match[1]);
  if (key && !is_sensitive_key(*key)) {
    out->append(match[0]);
  } else {
    out->append(match[1]).append(match[2]).append("\"[REDACTED]\"");
  }
}

}  // namespace qor
