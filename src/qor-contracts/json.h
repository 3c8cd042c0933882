// The one JSON reader and writer of the server.
//
// Input is read into a JsonDocument: a compact, read-only tree that the
// reader builds in time linear in the text for every shape of text, and in
// memory bounded by a small multiple of it. Strings without escapes are not
// copied: they view the text, which must therefore outlive the document. A
// JsonView is a cheap handle on one value of a document.
//
// parse_json accepts exactly one JSON text and enforces the rules the
// protocol relies on: object members keep the order of the text, and a later
// duplicate key replaces the earlier value in its original place; only JSON
// white space may follow the value; nesting is limited to MAX_JSON_DEPTH
// levels; integers written without fraction or exponent that fit in 64 bits
// stay exact (a negative one as SIGNED_INTEGER, any other as
// UNSIGNED_INTEGER), every other number is a double, and one too small for a
// double reads as zero; numbers beyond the range of a double, lone surrogate
// escapes, bytes that are not UTF-8 inside strings and a leading byte-order
// mark make the text unparsable.
//
// JsonValue keeps object members in insertion order, which is the order on
// the wire; replies are built as JsonValues. write_json produces the compact
// form that every reply uses, from either kind of value.
#ifndef QOR_CONTRACTS_JSON_H_
#define QOR_CONTRACTS_JSON_H_

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "qor-base/expected.h"
#include "qor-base/lifetime_bound.h"

namespace qor {

using JsonValue = nlohmann::ordered_json;

inline constexpr int MAX_JSON_DEPTH = 127;

// One value of a JsonDocument, laid out privately by the reader.
struct JsonNode;

enum class JsonType {
  NULL_VALUE,
  BOOLEAN,
  SIGNED_INTEGER,
  UNSIGNED_INTEGER,
  DOUBLE,
  STRING,
  ARRAY,
  OBJECT,
};

struct JsonMember;

// A handle on one value of a JsonDocument, valid as long as the document.
// Accessors of another type than the value's give that type's zero value
// (false, 0, "", no elements), so a caller tests the type first.
class JsonView {
 public:
  class ElementIterator;
  class MemberIterator;
  template <typename Iterator>
  struct Range {
    Iterator begin() const { return first; }
    Iterator end() const { return last; }
    Iterator first, last;
  };

  JsonType type() const;
  bool is_null() const { return type() == JsonType::NULL_VALUE; }
  bool is_bool() const { return type() == JsonType::BOOLEAN; }
  bool is_string() const { return type() == JsonType::STRING; }
  bool is_array() const { return type() == JsonType::ARRAY; }
  bool is_object() const { return type() == JsonType::OBJECT; }
  bool is_number() const;

  bool as_bool() const;
  std::int64_t as_int64() const;    // SIGNED_INTEGER
  std::uint64_t as_uint64() const;  // UNSIGNED_INTEGER
  double as_double() const;         // DOUBLE
  std::string_view as_string() const;

  // The number of elements of an array or of distinct members of an object.
  std::size_t size() const;

  // The value of the member named `key` of an object.
  std::optional<JsonView> find(std::string_view key) const;

  // Elements of an array and members of an object, in the order of the text.
  Range<ElementIterator> elements() const;
  Range<MemberIterator> members() const;

 private:
  friend class JsonDocument;
  explicit JsonView(const JsonNode* node) : node_(node) {}

  const JsonNode* node_;
};

class JsonView::ElementIterator {
 public:
  JsonView operator*() const { return JsonView(node_); }
  ElementIterator& operator++();
  bool operator==(const ElementIterator& other) const { return node_ == other.node_; }

 private:
  friend class JsonView;
  explicit ElementIterator(const JsonNode* node) : node_(node) {}

  const JsonNode* node_;
};

class JsonView::MemberIterator {
 public:
  JsonMember operator*() const;
  MemberIterator& operator++();
  bool operator==(const MemberIterator& other) const { return key_ == other.key_; }

 private:
  friend class JsonView;
  MemberIterator(const JsonNode* key, const JsonNode* end);
  // Steps over later duplicates: their values stand at the first key's place.
  void skip_moved();

  const JsonNode* key_;
  const JsonNode* end_;
};

struct JsonMember {
  std::string_view key;
  JsonView value;
};

// Why parse_json gives no document: the text is not exactly one JSON text
// that keeps the rules above. Where it breaks them is of no use to a caller,
// which drops such a text whole.
struct NotJson {};

// A parsed JSON text. Movable; views into it move along.
class JsonDocument {
 public:
  JsonDocument(JsonDocument&&) noexcept;
  JsonDocument& operator=(JsonDocument&&) noexcept;
  ~JsonDocument();

  JsonView root() const QOR_LIFETIME_BOUND { return JsonView(nodes_.get()); }

 private:
  friend Expected<JsonDocument, NotJson> parse_json(std::string_view text);
  JsonDocument(std::unique_ptr<JsonNode[]> nodes, std::unique_ptr<char[]> decoded);

  std::unique_ptr<JsonNode[]> nodes_;
  // The strings whose escapes had to be decoded.
  std::unique_ptr<char[]> decoded_;
};

// Returns the document, or NotJson when `text` is not exactly one JSON text.
// The document views `text`, so a temporary string cannot be parsed.
Expected<JsonDocument, NotJson> parse_json(std::string_view text QOR_LIFETIME_BOUND);
template <typename Text>
  requires std::same_as<Text, std::string>
Expected<JsonDocument, NotJson> parse_json(Text&& text) = delete;

// The same value as a JsonValue, for code that builds on it.
JsonValue to_json_value(JsonView value);

// Appends the compact form of `value` to `out`: no white space between
// tokens, strings escaped minimally (\u00XX in lower-case hex for the control
// characters without a short escape; "/" and U+007F raw), doubles in the
// shortest form that reads back to the same value, always with a fraction or
// an exponent.
void write_json(const JsonValue& value, std::string& out);
void write_json(JsonView value, std::string& out);
std::string write_json(const JsonValue& value);
std::string write_json(JsonView value);

// Compact JSON text written before the reply and sent as it stands: a value
// that never changes, or one of few members that is cheaper to write than to
// build.
struct PrewrittenJson {
  std::string text;
};

// Appends `text` as a JSON string, escaped as write_json escapes strings.
void write_json_string(std::string_view text, std::string& out);

// Receives a full buffer of output; returns false when it cannot take it.
using JsonFlush = std::function<bool(std::string_view)>;

// The same compact form, streamed: whenever `buffer` fills up it is passed to
// `flush` and emptied, so memory stays bounded whatever the size of `value`.
// The last part stays in `buffer` for the caller. Returns false when a flush
// failed; the writer then stops handing out output.
bool write_json(const JsonValue& value, std::string& buffer, const JsonFlush& flush);
bool write_json(JsonView value, std::string& buffer, const JsonFlush& flush);

}  // namespace qor

#endif  // QOR_CONTRACTS_JSON_H_
