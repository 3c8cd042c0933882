// The layout of a JsonDocument, shared by the reader that builds it and the
// views that read it; nothing outside this library sees it.
//
// The nodes of a document lie in one array in the order of the text. A
// container is followed by its subtree; an object's subtree alternates key
// nodes and value subtrees. Each node knows its extent (the nodes of its
// subtree, itself included), so a subtree is skipped in one step.
//
// A later duplicate key keeps the text's layout: the earlier value's first
// node becomes a LINK to the later value, and the later key is marked MOVED
// so that walks over members step over it and its value.
#ifndef QOR_CONTRACTS_INTERNAL_JSON_NODE_H_
#define QOR_CONTRACTS_INTERNAL_JSON_NODE_H_

#include <cstddef>
#include <cstdint>

namespace qor {

struct JsonNode {
  enum Kind : std::uint64_t {
    NULL_VALUE,
    FALSE_VALUE,
    TRUE_VALUE,
    SIGNED_INTEGER,
    UNSIGNED_INTEGER,
    DOUBLE,
    STRING,
    ARRAY,
    OBJECT,
    LINK,
  };

  static constexpr std::uint64_t KIND_MASK = 0xF;
  static constexpr std::uint64_t MOVED = 0x10;
  static constexpr int SIZE_SHIFT = 8;

  Kind kind() const { return static_cast<Kind>(head & KIND_MASK); }
  bool moved() const { return (head & MOVED) != 0; }
  // A string's length in bytes.
  std::size_t length() const { return head >> SIZE_SHIFT; }
  std::size_t extent() const {
    Kind k = kind();
    return k == ARRAY || k == OBJECT || k == LINK ? head >> SIZE_SHIFT : 1;
  }
  // The value this node stands for: itself, or the target of a LINK.
  const JsonNode* resolved() const { return kind() == LINK ? target : this; }

  // The kind and flags in the low byte; above them a string's length or the
  // extent of a container or LINK.
  std::uint64_t head;
  union {
    std::int64_t signed_integer;
    std::uint64_t unsigned_integer;
    double number;
    const char* text;      // a STRING's bytes
    std::uint64_t count;   // elements of an ARRAY, distinct members of an OBJECT
    const JsonNode* target;  // the value a LINK stands for
  };
};

static_assert(sizeof(JsonNode) == 16);

}  // namespace qor

#endif  // QOR_CONTRACTS_INTERNAL_JSON_NODE_H_
