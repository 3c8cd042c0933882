// Runs one request line through message handling and returns the compact
// reply, or "" when there is none.
#ifndef QOR_TESTS_QOR_COMPANION_REPLY_FOR_H_
#define QOR_TESTS_QOR_COMPANION_REPLY_FOR_H_

#include <string>
#include <string_view>

#include "qor-companion/message.h"
#include "qor-companion/server_identity.h"
#include "qor-contracts/json.h"

namespace qor {

inline std::string reply_for(std::string_view line) {
  auto reply = handle_message(to_json_value(parse_json(line)->root()), SERVER_VERSION);
  return reply ? write_json(*reply) : "";
}

}  // namespace qor

#endif  // QOR_TESTS_QOR_COMPANION_REPLY_FOR_H_
