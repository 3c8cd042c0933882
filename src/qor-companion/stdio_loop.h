// The stdio message loop: one JSON-RPC message per line in, one compact
// reply per line out, strictly one request at a time.
//
// Blank and unparsable lines are dropped without a reply. The loop ends at
// end of input, on a read failure, on a line that is not valid UTF-8, or
// when a reply cannot be written; nothing is ever reported.
#ifndef QOR_COMPANION_STDIO_LOOP_H_
#define QOR_COMPANION_STDIO_LOOP_H_

#include <string>
#include <string_view>

#include "qor-contracts/json.h"

namespace qor {

// Answers one line, given without its line feed and valid UTF-8: its reply,
// if it gets one, goes to `flush` as one compact JSON text and a line feed,
// in bounded pieces; `buffer` is scratch space. Returns false when `flush`
// refused output. Every line the loop reads takes this road.
bool answer_line(std::string_view line, std::string& buffer, const JsonFlush& flush);

// Serves standard input and output until the loop ends.
void serve_stdio();

// The same loop over any pair of file descriptors.
void serve(int input_fd, int output_fd);

}  // namespace qor

#endif  // QOR_COMPANION_STDIO_LOOP_H_
