// How the server names itself to clients.
#ifndef QOR_COMPANION_INTERNAL_SERVER_IDENTITY_H_
#define QOR_COMPANION_INTERNAL_SERVER_IDENTITY_H_

#include <string_view>

#include "qor-contracts/json.h"

namespace qor {

inline constexpr std::string_view SERVER_NAME = "qor-companion";
// The project version, handed in by the build.
inline constexpr std::string_view SERVER_VERSION = QOR_COMPANION_VERSION;

// {"name":SERVER_NAME,"version":SERVER_VERSION}, as "initialize" and the
// result metadata both describe the server.
inline JsonValue server_info() {
  JsonValue info = JsonValue::object();
  info["name"] = SERVER_NAME;
  info["version"] = SERVER_VERSION;
  return info;
}

}  // namespace qor

#endif  // QOR_COMPANION_INTERNAL_SERVER_IDENTITY_H_
