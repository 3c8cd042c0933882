#include "qor-sanitize/internal/json_fields.h"

#include <nlohmann/json.hpp>

#include "qor-sanitize/sanitize.h"

namespace qor {
namespace {

// A literal without escapes or control characters decodes to its content.
bool is_plain_literal(std::string_view literal) {
  if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return false;
  for (char c : literal.substr(1, literal.size() - 2)) {
    if (c == '\\' || c == '"' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

}  // namespace

namespace internal {

Expected<std::string, NotAJsonString> decode_json_string(std::string_view literal) {
  if (is_plain_literal(literal)) return std::string(literal.substr(1, literal.size() - 2));
  nlohmann::json value = nlohmann::json::parse(literal.begin(), literal.end(),
                                               /*cb=*/nullptr, /*allow_exceptions=*/false);
  if (!value.is_string()) return NotAJsonString{};
  return value.get<std::string>();
}

}  // namespace internal

void redact_json_field(const RuleMatch& match, std::string* out) {
  Expected<std::string, internal::NotAJsonString> key = internal::decode_json_string(match[1]);
  if (key && !is_sensitive_key(*key)) {
    out->append(match[0]);
  } else {
    out->append(match[1]).append(match[2]).append("\"[REDACTED]\"");
  }
}

}  // namespace qor
