// The first routing step, by protocol mode.
//
// "initialize" always goes to the method handler untouched. In plain mode
// "server/discover" is refused and every other method goes to the method
// handler unchanged. In envelope mode (params._meta names a protocol
// version) the envelope checks run first; the dispatch then answers
// "server/discover" and the refused methods itself, passes the rest to the
// method handler, and adds the result metadata of the envelope revision to
// every successful result.
#ifndef QOR_COMPANION_INTERNAL_DISPATCH_H_
#define QOR_COMPANION_INTERNAL_DISPATCH_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "qor-companion/settings.h"
#include "qor-contracts/json.h"
#include "qor-contracts/jsonrpc.h"

namespace qor {

inline constexpr std::array<std::string_view, 4> ENVELOPE_REFUSED_METHODS = {
    "ping", "logging/setLevel", "resources/subscribe", "resources/unsubscribe"};

RpcResult dispatch(const RpcRequest& request, const Settings& settings);

namespace internal {

// The cache lifetime of a method's results, if they may be cached.
std::optional<std::int64_t> result_ttl_ms(std::string_view method);

// Appends the metadata members that `result` lacks; a result that is not an
// object is left alone.
void add_result_metadata(JsonValue& result, std::string_view method);

}  // namespace internal
}  // namespace qor

#endif  // QOR_COMPANION_INTERNAL_DISPATCH_H_
