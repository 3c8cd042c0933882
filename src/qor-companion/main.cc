// The qor-companion MCP server: speaks JSON-RPC 2.0 on standard input and
// output until the input ends. It takes no options, writes nothing to
// standard error and always exits with status 0.
#include <cstdlib>
#include <exception>

#include "qor-companion/stdio_loop.h"
#include "qor-platform/platform.h"

int main() {
  // Failures are values throughout and nothing of ours throws; what is left
  // is the standard library's std::bad_alloc when memory runs out. It ends
  // the process as quietly as the end of the input does, with no message.
  std::set_terminate([] { std::_Exit(0); });
  qor::prepare_process();
  qor::serve_stdio();
  return 0;
}
