// A value, or the message that says why there is none.
//
// The loaders behind the tools and the instructions text report every
// failure this way instead of throwing; a caller that has no use for the
// message simply leaves the section or the text out.
#ifndef QOR_COMPANION_OR_ERROR_H_
#define QOR_COMPANION_OR_ERROR_H_

#include <string>
#include <variant>

namespace qor {

struct ErrorMessage {
  std::string text;
};

template <typename T>
using OrError = std::variant<T, ErrorMessage>;

}  // namespace qor

#endif  // QOR_COMPANION_OR_ERROR_H_
