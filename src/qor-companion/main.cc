// The qor-companion MCP server: speaks JSON-RPC 2.0 on standard input and
// output until the input ends. It takes no options, writes nothing to
// standard error and always exits with status 0.
#include "qor-companion/stdio_loop.h"
#include "qor-platform/platform.h"

int main() {
  qor::prepare_process();
  try {
    qor::serve_stdio();
  } catch (...) {
    // Failures are values throughout, so only an exception of the standard
    // library itself (std::bad_alloc, say) can get here; the process still
    // ends quietly with status 0.
  }
  return 0;
}
