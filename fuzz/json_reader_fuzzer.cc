// Fuzzes parse_json against the general-purpose reader it replaced: on any
// bytes, both accept or both reject, and an accepted text reads the same,
// written directly from the document and through a JsonValue.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json_reference.h"
#include "qor-contracts/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  qor::Expected<qor::JsonDocument, qor::NotJson> document = qor::parse_json(text);
  std::optional<qor::JsonValue> expected = qor::reference_parse_json(text);
  if (document.has_value() != expected.has_value()) std::abort();
  if (!document) return 0;
  std::string expected_text = qor::write_json(*expected);
  qor::JsonValue converted = qor::to_json_value(document->root());
  if (qor::write_json(document->root()) != expected_text ||
      qor::write_json(converted) != expected_text ||
      !qor::same_json_kinds(converted, *expected)) {
    std::abort();
  }
  return 0;
}
