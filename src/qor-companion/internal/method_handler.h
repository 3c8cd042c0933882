// The second routing step, by method: answers "initialize", "tools/list"
// and "tools/call", and METHOD_NOT_FOUND for every other name. It keeps no
// state: each result is built afresh from constants, the settings and the
// files that the tools and the instructions read.
#ifndef QOR_COMPANION_INTERNAL_METHOD_HANDLER_H_
#define QOR_COMPANION_INTERNAL_METHOD_HANDLER_H_

#include "qor-companion/settings.h"
#include "qor-contracts/json.h"
#include "qor-contracts/jsonrpc.h"

namespace qor {

RpcResult handle_method(const RpcRequest& request, const Settings& settings);

// {"tools":{"listChanged":false}}: the only capability the server announces.
JsonValue server_capabilities();

}  // namespace qor

#endif  // QOR_COMPANION_INTERNAL_METHOD_HANDLER_H_
