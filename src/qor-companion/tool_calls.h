// "tools/call": runs one companion tool by name and answers with a ToolResult.
//
// Only companion_hosts does work; the other tools answer with a fixed text
// that sends live SSH work to a companion CLI session, and companion_run is
// refused outright unless the operator opted in to writes. No argument of a
// call is ever read. Every tool text, fixed ones included, goes through the
// sanitizer, and a call never produces a JSON-RPC error: failures travel in
// the result with "isError" true.
#ifndef QOR_COMPANION_TOOL_CALLS_H_
#define QOR_COMPANION_TOOL_CALLS_H_

#include <cstddef>
#include <string_view>

#include "qor-contracts/json.h"

namespace qor {

inline constexpr std::size_t TOOL_TEXT_LIMIT = 16384;

// `params` is null when the request has none.
JsonValue call_tool(const JsonValue& id, const JsonValue* params);

// The success reply {"content":[{"type":"text","text":...}],"isError":...}
// with `text` sanitized to TOOL_TEXT_LIMIT characters.
JsonValue tool_result(const JsonValue& id, bool is_error, std::string_view text);

// The write gate of companion_run: QOR_COMPANION_MCP_ALLOW_WRITE is exactly
// "1". Read from the environment at every call.
bool write_opt_in();

}  // namespace qor

#endif  // QOR_COMPANION_TOOL_CALLS_H_
