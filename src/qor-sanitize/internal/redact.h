// The redaction passes of both profiles over a whole text, without the
// bound that `sanitize` (sanitize.h) puts on its result. Inside the library,
// and for the tests, benchmarks and fuzzer, which compare the two.

#ifndef QOR_SANITIZE_INTERNAL_REDACT_H_
#define QOR_SANITIZE_INTERNAL_REDACT_H_

#include <string>
#include <string_view>

#include "qor-sanitize/sanitize.h"

namespace qor {

// Runs the redaction passes of `profile` over all of `text`, without
// bounding.
std::string redact(std::string_view text, RedactionProfile profile);

}  // namespace qor

#endif  // QOR_SANITIZE_INTERNAL_REDACT_H_
