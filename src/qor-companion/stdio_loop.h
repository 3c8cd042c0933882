// The stdio message loop: one JSON-RPC message per line in, one compact
// reply per line out, strictly one request at a time.
//
// Blank and unparsable lines are dropped without a reply. The loop ends at
// end of input, on a read failure, on a line that is not valid UTF-8, or
// when a reply cannot be written; nothing is ever reported.
#ifndef QOR_COMPANION_STDIO_LOOP_H_
#define QOR_COMPANION_STDIO_LOOP_H_

#include <optional>
#include <string>
#include <string_view>

#include "qor-contracts/json.h"

namespace qor {

// Serves standard input and output until the loop ends.
void serve_stdio();

// Answers one line, given without its line feed: writes the reply, if there
// is one, with its line feed, through `write` in bounded pieces (`buffer`
// holds what is not yet handed over and is left empty). Blank lines, lines
// that are not one JSON text and notifications get no reply. The settings
// are read from the environment here, once for each message. Returns false
// when the loop must stop: the line is not valid UTF-8 (it gets no reply),
// or writing failed.
bool answer_line(std::string_view line, std::string& buffer, const JsonFlush& write);

}  // namespace qor

#endif  // QOR_COMPANION_STDIO_LOOP_H_
