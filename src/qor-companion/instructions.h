// The "instructions" text handed to the client by "initialize" and
// "server/discover": the server's fixed safety statement.
#ifndef QOR_COMPANION_INSTRUCTIONS_H_
#define QOR_COMPANION_INSTRUCTIONS_H_

#include <string>
#include <string_view>

namespace qor {

inline constexpr std::string_view INSTRUCTIONS_BASE =
    "qor-companion: ZIV Ezizozavi ZAV. Host client per-tool approval remains "
    "the human gate. Write/attach companion_run stays denied unless "
    "QOR_COMPANION_MCP_ALLOW_WRITE=1.";

// Built anew on every call.
std::string build_instructions();

}  // namespace qor

#endif  // QOR_COMPANION_INSTRUCTIONS_H_
