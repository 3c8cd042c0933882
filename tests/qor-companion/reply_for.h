// Runs one request line through message handling with no setting given and
// returns the compact reply, or "" when there is none.
#ifndef QOR_TESTS_QOR_COMPANION_REPLY_FOR_H_
#define QOR_TESTS_QOR_COMPANION_REPLY_FOR_H_

#include <string>
#include <string_view>

#include "qor-companion/internal/message.h"
#include "qor-companion/settings.h"
#include "qor-contracts/json.h"

namespace qor {

inline std::string reply_for(std::string_view line) {
  std::optional<JsonDocument> message = parse_json(line);
  std::optional<RpcReply> reply = handle_message(message->root(), Settings{});
  return reply ? write_reply(*reply) : "";
}

}  // namespace qor

#endif  // QOR_TESTS_QOR_COMPANION_REPLY_FOR_H_
