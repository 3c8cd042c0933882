// The general-purpose reader that the server's JSON rules were first built
// on, with those rules around it. The server's own reader must agree with it
// on every text, in what it accepts and in what it reads; the reader's tests
// and its fuzzer compare the two.
#ifndef QOR_TESTS_SUPPORT_JSON_REFERENCE_H_
#define QOR_TESTS_SUPPORT_JSON_REFERENCE_H_

#include <optional>
#include <string_view>

#include "qor-contracts/json.h"

namespace qor {

// Counts brackets outside strings: for any text that parses, that is its
// depth, and a text that this misjudges fails to parse anyway.
inline bool reference_nests_deeper_than(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

inline std::optional<JsonValue> reference_parse_json(std::string_view text) {
  // The general reader skips a byte-order mark and ends the text at a zero
  // byte; the protocol allows neither.
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  if (reference_nests_deeper_than(text, MAX_JSON_DEPTH)) return std::nullopt;
  JsonValue value = JsonValue::parse(text.begin(), text.end(), nullptr,
                                     /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

// Whether both values have the same shape and the same kind of number at
// every place: code that builds on a value may ask for the kind.
inline bool same_json_kinds(const JsonValue& a, const JsonValue& b) {
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!same_json_kinds(a[i], b[i])) return false;
    }
  }
  if (a.is_object()) {
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
      if (i.key() != j.key() || !same_json_kinds(i.value(), j.value())) return false;
    }
  }
  return true;
}

}  // namespace qor

#endif  // QOR_TESTS_SUPPORT_JSON_REFERENCE_H_
