// parse_json: a single pass over the text that writes the nodes of the
// document straight into one array sized for the worst case.
//
// Bounds that keep time linear and memory lean on any shape of text:
// - A valid text of n bytes holds at most n/2 + 1 values and keys (each one
//   but the first costs at least two bytes: brackets, a separator, quotes or
//   a colon), so the node array never grows and never moves. Pages of it
//   that the text does not need are never touched and cost no memory.
// - Decoded strings are never longer than their escaped form, so one buffer
//   the size of the rest of the text, taken at the first escape, holds them
//   all.
// - Duplicate keys are resolved in linear time once each object is read.
#include <algorithm>
#include <cstring>
#include <limits>

#include "qor-contracts/json.h"
#include "qor-contracts/internal/json_large_array.h"
#include "qor-contracts/internal/json_duplicate_keys.h"
#include "qor-contracts/internal/json_node.h"
#include "qor-contracts/internal/json_numbers.h"
#include "qor-contracts/internal/json_string_scan.h"
#include "qor-text/json_string.h"
#include "qor-text/unicode_text.h"

namespace qor {
namespace {

bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

unsigned char byte(char c) { return static_cast<unsigned char>(c); }

// Reads the digits of a non-negative integer; false when it exceeds 64 bits.
// Nineteen digits always fit, so only a twentieth needs a check.
bool read_uint64(std::string_view digits, std::uint64_t& value) {
  constexpr std::size_t ALWAYS_FIT = 19;
  if (digits.size() > ALWAYS_FIT + 1) return false;
  value = 0;
  for (char c : digits.substr(0, ALWAYS_FIT)) value = value * 10 + static_cast<unsigned>(c - '0');
  if (digits.size() <= ALWAYS_FIT) return true;
  auto last = static_cast<std::uint64_t>(digits.back() - '0');
  if (value > (std::numeric_limits<std::uint64_t>::max() - last) / 10) return false;
  value = value * 10 + last;
  return true;
}

class Reader {
 public:
  explicit Reader(std::string_view text)
      : p_(text.data()),
        end_(text.data() + text.size()),
        nodes_(allocate_large_array<JsonNode>(text.size() / 2 + 1)),
        next_node_(nodes_.get()),
        nodes_end_(nodes_.get() + text.size() / 2 + 1) {}

  // Reads the whole text; false when it is not exactly one JSON value.
  bool read() {
    skip_white_space();
    if (!value(0)) return false;
    skip_white_space();
    return p_ == end_;
  }

  std::unique_ptr<JsonNode[]> take_nodes() { return std::move(nodes_); }
  std::unique_ptr<char[]> take_decoded() { return std::move(decoded_); }

 private:
  // A node slot, or null when a malformed text has used them all up.
  JsonNode* add_node() { return next_node_ == nodes_end_ ? nullptr : next_node_++; }

  void skip_white_space() {
    while (p_ != end_ && is_white_space(*p_)) ++p_;
  }

  bool at(char c) const { return p_ != end_ && *p_ == c; }

  // Reads the value at p_; `depth` counts the containers around it.
  bool value(int depth) {
    JsonNode* node = add_node();
    if (node == nullptr || p_ == end_) return false;
    switch (*p_) {
      case '{':
        return depth < MAX_JSON_DEPTH && object(*node, depth + 1);
      case '[':
        return depth < MAX_JSON_DEPTH && array(*node, depth + 1);
      case '"':
        return string(*node);
      case 't':
        return literal("true", JsonNode::TRUE_VALUE, *node);
      case 'f':
        return literal("false", JsonNode::FALSE_VALUE, *node);
      case 'n':
        return literal("null", JsonNode::NULL_VALUE, *node);
      default:
        return number(*node);
    }
  }

  bool literal(std::string_view word, JsonNode::Kind kind, JsonNode& node) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::memcmp(p_, word.data(), word.size()) != 0) {
      return false;
    }
    p_ += word.size();
    node.head = kind;
    return true;
  }

  void close_container(JsonNode& node, JsonNode::Kind kind, std::uint64_t count) {
    node.head = kind | static_cast<std::uint64_t>(next_node_ - &node) << JsonNode::SIZE_SHIFT;
    node.count = count;
  }

  // After an element or member: true at the separator before another one,
  // false at `close` (consumed into `closed`) or anything else.
  bool another_follows(char close, bool& closed) {
    skip_white_space();
    if (p_ == end_) return false;
    char c = *p_++;
    closed = c == close;
    if (c != ',') return false;
    skip_white_space();
    return true;
  }

  bool array(JsonNode& node, int depth) {
    ++p_;
    skip_white_space();
    std::uint64_t count = 0;
    bool closed = false;
    if (at(']')) {
      ++p_;
      closed = true;
    } else {
      do {
        if (!value(depth)) return false;
        ++count;
      } while (another_follows(']', closed));
    }
    if (!closed) return false;
    close_container(node, JsonNode::ARRAY, count);
    return true;
  }

  bool object(JsonNode& node, int depth) {
    ++p_;
    skip_white_space();
    std::uint64_t members = 0;
    bool closed = false;
    if (at('}')) {
      ++p_;
      closed = true;
    } else {
      do {
        JsonNode* key = add_node();
        if (key == nullptr || !at('"') || !string(*key)) return false;
        skip_white_space();
        if (!at(':')) return false;
        ++p_;
        skip_white_space();
        if (!value(depth)) return false;
        ++members;
      } while (another_follows('}', closed));
    }
    if (!closed) return false;
    close_container(node, JsonNode::OBJECT, 0);
    node.count = resolve_duplicate_keys(node, members);
    return true;
  }

  static void set_string(JsonNode& node, const char* text, std::size_t length) {
    node.head = JsonNode::STRING | static_cast<std::uint64_t>(length) << JsonNode::SIZE_SHIFT;
    node.text = text;
  }

  // Reads the string at p_. Without escapes its node views the text.
  bool string(JsonNode& node) {
    const char* begin = ++p_;
    if (!skip_unescaped()) return false;
    if (at('"')) {
      set_string(node, begin, p_ - begin);
      ++p_;
      return true;
    }
    return escaped_string(node, begin);
  }

  // Advances over well-formed UTF-8 up to a quote, an escape, a control
  // character or the end; false at a malformed sequence.
  bool skip_unescaped() {
    for (;;) {
      p_ = find_string_stop(p_, end_, NonAscii::STOP);
      if (p_ == end_ || byte(*p_) < 0x80) return true;
      // Multi-byte characters come in runs, the words of a script: each run
      // is checked whole before the next scan.
      do {
        std::size_t length = utf8::well_formed_length(std::string_view(p_, end_ - p_), 0);
        if (length == 0) return false;
        p_ += length;
      } while (p_ != end_ && byte(*p_) >= 0x80);
    }
  }

  // Decodes the string that began at `begin` into the decoded buffer; p_ is
  // at its first stop after `begin`.
  bool escaped_string(JsonNode& node, const char* begin) {
    if (decoded_ == nullptr) {
      decoded_ = allocate_large_array<char>(end_ - begin);
      decoded_end_ = decoded_.get();
    }
    char* out = decoded_end_;
    const char* run = begin;
    for (;;) {
      out = std::copy(run, p_, out);
      if (!at('\\')) break;
      if (!decode_json_escape(p_, end_, out)) return false;
      run = p_;
      if (!skip_unescaped()) return false;
    }
    if (!at('"')) return false;
    ++p_;
    set_string(node, decoded_end_, out - decoded_end_);
    decoded_end_ = out;
    return true;
  }

  // Advances over digits; false when there is none.
  bool skip_digits() {
    const char* begin = p_;
    while (p_ != end_ && is_digit(*p_)) ++p_;
    return p_ != begin;
  }

  bool number(JsonNode& node) {
    const char* begin = p_;
    bool negative = at('-');
    if (negative) ++p_;
    const char* digits = p_;
    if (at('0')) {
      ++p_;
    } else if (!skip_digits()) {
      return false;
    }
    std::string_view integer(digits, p_ - digits);
    bool integral = true;
    if (at('.')) {
      ++p_;
      if (!skip_digits()) return false;
      integral = false;
    }
    if (at('e') || at('E')) {
      ++p_;
      if (at('+') || at('-')) ++p_;
      if (!skip_digits()) return false;
      integral = false;
    }
    if (integral && exact_integer(negative, integer, node)) return true;
    return floating(std::string_view(begin, p_ - begin), node);
  }

  // Holds an integer that fits in 64 bits: a negative one signed, any other
  // unsigned.
  static bool exact_integer(bool negative, std::string_view digits, JsonNode& node) {
    std::uint64_t magnitude;
    if (!read_uint64(digits, magnitude)) return false;
    if (!negative) {
      node.head = JsonNode::UNSIGNED_INTEGER;
      node.unsigned_integer = magnitude;
      return true;
    }
    constexpr std::uint64_t LOWEST_MAGNITUDE = std::uint64_t{1} << 63;
    if (magnitude > LOWEST_MAGNITUDE) return false;
    node.head = JsonNode::SIGNED_INTEGER;
    node.signed_integer = magnitude == LOWEST_MAGNITUDE
                              ? std::numeric_limits<std::int64_t>::min()
                              : -static_cast<std::int64_t>(magnitude);
    return true;
  }

  static bool floating(std::string_view token, JsonNode& node) {
    std::optional<double> number = parse_json_double(token);
    if (!number) return false;
    node.head = JsonNode::DOUBLE;
    node.number = *number;
    return true;
  }

  const char* p_;
  const char* end_;
  std::unique_ptr<JsonNode[]> nodes_;
  JsonNode* next_node_;
  JsonNode* nodes_end_;
  std::unique_ptr<char[]> decoded_;
  char* decoded_end_ = nullptr;
};

}  // namespace

Expected<JsonDocument, NotJson> parse_json(std::string_view text) {
  Reader reader(text);
  if (!reader.read()) return NotJson{};
  return JsonDocument(reader.take_nodes(), reader.take_decoded());
}

}  // namespace qor
