// Duplicate keys of one object, found once the reader has built the object,
// in time linear in its members whatever their keys.
//
// A small object is scanned. The members of a larger one are hashed with a
// keyed hash whose key is drawn at random once per process, so that no text
// can be made of keys that collide, then split by hash into groups that fit
// the processor's caches, and each group is searched with a table of its
// own: memory is read in sequence, never at random over the whole object.
#ifndef QOR_CONTRACTS_INTERNAL_JSON_DUPLICATE_KEYS_H_
#define QOR_CONTRACTS_INTERNAL_JSON_DUPLICATE_KEYS_H_

#include <cstdint>

#include "qor-contracts/internal/json_node.h"

namespace qor {

// Takes a complete object of `members` members. Gives each key that occurs
// more than once the value of its last occurrence at its first place (see
// json_node.h) and returns the number of distinct keys.
std::uint64_t resolve_duplicate_keys(JsonNode& object, std::uint64_t members);

}  // namespace qor

#endif  // QOR_CONTRACTS_INTERNAL_JSON_DUPLICATE_KEYS_H_
