// "tools/list": every companion tool, described by its row.
#ifndef QOR_COMPANION_INTERNAL_TOOL_CATALOGUE_H_
#define QOR_COMPANION_INTERNAL_TOOL_CATALOGUE_H_

#include <string_view>

#include "qor-contracts/json.h"

namespace qor {

// A tool's description is this prefix followed directly by its name.
inline constexpr std::string_view TOOL_DESCRIPTION_PREFIX = "qor ";

// The "tools/list" result: every tool, in COMPANION_TOOLS order, with no
// pagination cursor.
JsonValue tool_catalogue();

// The same result, written once for the life of the process.
PrewrittenJson tool_catalogue_text();

}  // namespace qor

#endif  // QOR_COMPANION_INTERNAL_TOOL_CATALOGUE_H_
