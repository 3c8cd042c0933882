// "tools/call": runs the companion tool named in "params"."name" and answers
// with a ToolResult, {"content":[{"type":"text","text":...}],"isError":...}.
//
// Every tool text, fixed ones included, goes through the sanitizer, bounded
// to TOOL_TEXT_LIMIT characters. A call never fails as a request: a name
// that matches no tool (a missing or mistyped one included) is answered
// inside the result with "isError" true.
#ifndef QOR_COMPANION_INTERNAL_TOOL_CALLS_H_
#define QOR_COMPANION_INTERNAL_TOOL_CALLS_H_

#include <cstddef>

#include "qor-companion/settings.h"
#include "qor-contracts/json.h"

namespace qor {

inline constexpr std::size_t TOOL_TEXT_LIMIT = 16384;

// `params` is absent when the request has none. The result is written at
// once: only the text varies.
PrewrittenJson call_tool(std::optional<JsonView> params, const Settings& settings);

}  // namespace qor

#endif  // QOR_COMPANION_INTERNAL_TOOL_CALLS_H_
