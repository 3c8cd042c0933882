// JSON-RPC 2.0 message handling: decides whether a parsed line is a request
// that deserves a reply, hands each request to the dispatch, and puts the
// request's id around what comes back. This is the one place that pairs an
// outcome with an id.
//
// A value that is not an object, or whose "jsonrpc" is not the string "2.0",
// gets INVALID_REQUEST; a message without "id" gets no reply at all; every
// other message is a request and gets exactly one reply.
#ifndef QOR_COMPANION_INTERNAL_MESSAGE_H_
#define QOR_COMPANION_INTERNAL_MESSAGE_H_

#include <optional>

#include "qor-companion/settings.h"
#include "qor-contracts/json.h"
#include "qor-contracts/jsonrpc.h"

namespace qor {

// The reply views `message`, which must outlive it.
std::optional<RpcReply> handle_message(JsonView message, const Settings& settings);

}  // namespace qor

#endif  // QOR_COMPANION_INTERNAL_MESSAGE_H_
