// The qor-companion MCP server: speaks JSON-RPC 2.0 on standard input and
// output until the input ends. It takes no options, writes nothing to
// standard error and always exits with status 0.
#include <malloc.h>

#include <csignal>

#include "qor-companion/stdio_loop.h"

int main() {
  // A client that closes our output must end the loop through a failed
  // write, not kill the process.
  std::signal(SIGPIPE, SIG_IGN);
  // A large request's buffers (the line, its decoded strings, the texts
  // made from them) are kept for the next one: faulting fresh pages in
  // costs more than the work done in them. Beyond this size they come from
  // the system and go back to it at once.
  constexpr int KEPT_HEAP_BYTES = 32 * 1024 * 1024;
  mallopt(M_MMAP_THRESHOLD, KEPT_HEAP_BYTES);
  mallopt(M_TRIM_THRESHOLD, KEPT_HEAP_BYTES);
  try {
    qor::serve_stdio();
  } catch (...) {
    // Failures are values throughout, so only an exception of the standard
    // library itself (std::bad_alloc, say) can get here; the process still
    // ends quietly with status 0.
  }
  return 0;
}
