// The stdio message loop: one JSON-RPC message per line in, one compact
// reply per line out, strictly one request at a time.
//
// Blank and unparsable lines are dropped without a reply. The loop ends at
// end of input, on a read failure, on a line that is not valid UTF-8, or
// when a reply cannot be written; nothing is ever reported.
#ifndef QOR_COMPANION_STDIO_LOOP_H_
#define QOR_COMPANION_STDIO_LOOP_H_

#include <optional>
#include <string_view>

#include "qor-contracts/json.h"

namespace qor {

// Serves standard input and output until the loop ends.
void serve_stdio();

// The reply to one line, given without its line feed, or nothing for a
// blank line, a line that is not one JSON text, and a notification. `line`
// must be valid UTF-8: the loop stops at the first line that is not. The
// settings are read from the environment here, once for each message.
std::optional<JsonValue> reply_to_line(std::string_view line);

}  // namespace qor

#endif  // QOR_COMPANION_STDIO_LOOP_H_
