// The key-name classifier of the JSON and YAML passes: whether a member or
// key name names a secret, by the rules' KEY_NAME_* patterns (rules.h).

#ifndef QOR_SANITIZE_INTERNAL_KEY_NAMES_H_
#define QOR_SANITIZE_INTERNAL_KEY_NAMES_H_

#include <string_view>

namespace qor {

// Whether a key name (JSON member or YAML key) names a secret. ASCII case and
// the difference between "-" and "_" are ignored; "." is significant.
bool is_sensitive_key(std::string_view name);

}  // namespace qor

#endif  // QOR_SANITIZE_INTERNAL_KEY_NAMES_H_
