// How the loaders behind the tools and the instructions text fail: an
// Expected whose error is a message, OrError<T>.
//
// The messages are exact and the tests pin them, but they are a test aid,
// not part of the product: no client ever reads one. The instructions text
// drops every loader error and leaves its section out, and the host
// inventory turns a failed read into an empty list.
#ifndef QOR_BASE_OR_ERROR_H_
#define QOR_BASE_OR_ERROR_H_

#include <string>

#include "qor-base/expected.h"

namespace qor {

struct ErrorMessage {
  std::string text;
};

template <typename T>
using OrError = Expected<T, ErrorMessage>;

}  // namespace qor

#endif  // QOR_BASE_OR_ERROR_H_
