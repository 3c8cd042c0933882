// Routes each request by method and protocol mode.
//
// "initialize" always goes to the method handler untouched. Every other
// method in envelope mode must pass the envelope checks first; the dispatch
// then answers "server/discover" and the refused methods itself and appends
// the result metadata of the envelope revision to every successful result.
// In plain mode "server/discover" is refused and everything else goes to the
// method handler unchanged.
#ifndef QOR_COMPANION_DISPATCH_H_
#define QOR_COMPANION_DISPATCH_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "qor-companion/message.h"
#include "qor-contracts/json.h"

namespace qor {

inline constexpr std::array<std::string_view, 4> ENVELOPE_REFUSED_METHODS = {
    "ping", "logging/setLevel", "resources/subscribe", "resources/unsubscribe"};

JsonValue dispatch(const RpcRequest& request, std::string_view server_version);

// The cache lifetime of a method's results, if they may be cached.
std::optional<std::int64_t> result_ttl_ms(std::string_view method);

// Appends the missing metadata members to a success reply's result object;
// error replies and non-object results are left alone.
void add_result_metadata(JsonValue& reply, std::string_view method,
                         std::string_view server_version);

}  // namespace qor

#endif  // QOR_COMPANION_DISPATCH_H_
