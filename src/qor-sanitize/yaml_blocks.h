// Pass 2 of the redaction: YAML block scalars under sensitive keys.
//
// A line such as "  password: |" opens a block; every content line of the
// block becomes "[REDACTED]" at its own indentation (keeping a carriage
// return), while the header, blank lines and the rest of the text stay.

#ifndef QOR_SANITIZE_YAML_BLOCKS_H_
#define QOR_SANITIZE_YAML_BLOCKS_H_

#include <string>
#include <string_view>

namespace qor {

// Returns false and leaves `out` alone when no line changes; otherwise
// `out` receives the whole new text.
bool redact_yaml_blocks(std::string_view text, std::string* out);

}  // namespace qor

#endif  // QOR_SANITIZE_YAML_BLOCKS_H_
