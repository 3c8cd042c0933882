// The one JSON reader and writer of the server.
//
// JsonValue keeps object members in insertion order, which is the order on
// the wire. parse_json accepts exactly one JSON text and enforces the rules
// the protocol relies on: a later duplicate key replaces the earlier value in
// its original place; only JSON white space may follow the value; nesting is
// limited to MAX_JSON_DEPTH levels; integers that fit in 64 bits stay exact;
// numbers outside the range of a double, lone surrogate escapes and a leading
// byte-order mark make the text unparsable. write_json produces the compact
// form that every reply uses.
#ifndef QOR_CONTRACTS_JSON_H_
#define QOR_CONTRACTS_JSON_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qor {

using JsonValue = nlohmann::ordered_json;

inline constexpr int MAX_JSON_DEPTH = 127;

// Returns the value, or nothing when `text` is not exactly one JSON text.
std::optional<JsonValue> parse_json(std::string_view text);

// Appends the compact form of `value` to `out`: no white space between
// tokens, strings escaped minimally (\u00XX in lower-case hex for the control
// characters without a short escape; "/" and U+007F raw), doubles in the
// shortest form that reads back to the same value, always with a fraction or
// an exponent.
void write_json(const JsonValue& value, std::string& out);
std::string write_json(const JsonValue& value);

// Receives a full buffer of output; returns false when it cannot take it.
using JsonFlush = std::function<bool(std::string_view)>;

// The same compact form, streamed: whenever `buffer` fills up it is passed to
// `flush` and emptied, so memory stays bounded whatever the size of `value`.
// The last part stays in `buffer` for the caller. Returns false when a flush
// failed; the writer then stops handing out output.
bool write_json(const JsonValue& value, std::string& buffer, const JsonFlush& flush);

}  // namespace qor

#endif  // QOR_CONTRACTS_JSON_H_
