// How the server names itself to clients.
#ifndef QOR_COMPANION_SERVER_IDENTITY_H_
#define QOR_COMPANION_SERVER_IDENTITY_H_

#include <string_view>

namespace qor {

inline constexpr std::string_view SERVER_NAME = "qor-companion";
inline constexpr std::string_view SERVER_VERSION = "1.0.0";

}  // namespace qor

#endif  // QOR_COMPANION_SERVER_IDENTITY_H_
