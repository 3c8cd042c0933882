// The five companion tools as "tools/list" describes them.
#ifndef QOR_COMPANION_TOOL_CATALOGUE_H_
#define QOR_COMPANION_TOOL_CATALOGUE_H_

#include <array>
#include <string_view>

#include "qor-contracts/json.h"

namespace qor {

inline constexpr std::array<std::string_view, 5> COMPANION_TOOLS = {
    "companion_hosts", "companion_inspect", "companion_metrics",
    "companion_logs", "companion_run"};

inline constexpr std::string_view TOOL_DESCRIPTION_PREFIX = "qor ";

// The "tools/list" result: every tool, in COMPANION_TOOLS order, with no
// pagination cursor.
JsonValue tool_catalogue();

}  // namespace qor

#endif  // QOR_COMPANION_TOOL_CATALOGUE_H_
