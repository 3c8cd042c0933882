// The method handler: answers "initialize", "tools/list" and "tools/call",
// and METHOD_NOT_FOUND for every other name. It keeps no state: each result
// is built afresh from constants, the environment and the files that the
// instructions read.
#ifndef QOR_COMPANION_METHOD_HANDLER_H_
#define QOR_COMPANION_METHOD_HANDLER_H_

#include <string_view>

#include "qor-companion/message.h"
#include "qor-contracts/json.h"

namespace qor {

// Returns the complete reply for `request`.
JsonValue handle_method(const RpcRequest& request, std::string_view server_version);

// {"tools":{"listChanged":false}}: the only capability the server announces.
JsonValue server_capabilities();

}  // namespace qor

#endif  // QOR_COMPANION_METHOD_HANDLER_H_
