// JSON-RPC 2.0 message handling: decides whether a parsed line is a request
// that deserves a reply and hands each request to the dispatch.
//
// A value that is not an object, or whose "jsonrpc" is not the string "2.0",
// gets INVALID_REQUEST; a message without "id" gets no reply at all; every
// other message is a request and gets exactly one reply.
#ifndef QOR_COMPANION_MESSAGE_H_
#define QOR_COMPANION_MESSAGE_H_

#include <optional>
#include <string_view>

#include "qor-contracts/json.h"

namespace qor {

struct RpcRequest {
  JsonValue id;                       // echoed unchanged in the reply
  std::string_view method;            // into the message; empty when absent
                                      // or not a string
  const JsonValue* params = nullptr;  // into the message; null when absent
};

std::optional<JsonValue> handle_message(const JsonValue& message,
                                        std::string_view server_version);

}  // namespace qor

#endif  // QOR_COMPANION_MESSAGE_H_
