#include "qor-sanitize/json_fields.h"

#include <nlohmann/json.hpp>

#include "qor-sanitize/rules.h"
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

std::optional<std::string> decode_json_string(std::string_view literal) {
  if (is_plain_literal(literal)) return std::string(literal.substr(1, literal.size() - 2));
  nlohmann::json value = nlohmann::json::parse(literal.begin(), literal.end(),
                                               /*cb=*/nullptr, /*allow_exceptions=*/false);
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

}  // namespace internal

std::optional<std::string> redact_json_fields(std::string_view text) {
  return JSON_STRING_FIELD.replace_all(text, [](const RuleMatch& match, std::string* out) {
    std::optional<std::string> key = internal::decode_json_string(match[1]);
    if (key && !is_sensitive_key(*key)) {
      out->append(match[0]);
      return;
    }
    out->append(match[1]).append(match[2]).append("\"[REDACTED]\"");
  });
}

}  // namespace qor
