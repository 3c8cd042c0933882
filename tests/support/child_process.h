// Runs a program as a child process with piped standard streams, for the
// end-to-end tests and the benchmark, which drive the real server binary.
#ifndef QOR_TESTS_SUPPORT_CHILD_PROCESS_H_
#define QOR_TESTS_SUPPORT_CHILD_PROCESS_H_

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::testing {

struct ChildOptions {
  std::vector<std::string> environment;  // "NAME=value" entries, nothing else
  std::string working_directory;         // empty: inherit
};

class ChildProcess {
 public:
  ChildProcess(const std::string& program, const ChildOptions& options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes all of `bytes` to the child's standard input; false on failure.
  bool write(std::string_view bytes);
  void close_input();
  void close_output();

  // The next line of standard output without its line feed, or nothing at
  // end of output.
  std::optional<std::string> read_line();
  std::string read_all_output();
  std::string read_all_errors();

  // Writes `input` while collecting both output streams until the child
  // closes them; the input is closed once written.
  void communicate(std::string_view input, std::string& output, std::string& errors);

  // Waits for the child and returns its exit status (-1 if it was killed).
  int wait();

  // The child's process id while it has not been waited for, else -1.
  pid_t pid() const { return pid_; }

 private:
  // Removes and returns the output read past the last returned line.
  std::string take_pending();

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int errors_ = -1;
  // Output read past the last returned line starts at pending_begin_; the
  // bytes before pending_scanned_ hold no line feed. Both offsets keep
  // reading linear in the output's size, however long a line is.
  std::string pending_;
  std::size_t pending_begin_ = 0;
  std::size_t pending_scanned_ = 0;
};

struct RunResult {
  std::string output;
  std::string errors;
  int exit_status;
};

// Feeds `input` to a fresh child, closes its input and collects everything.
RunResult run_program(const std::string& program, std::string_view input,
                      const ChildOptions& options = {});

}  // namespace qor::testing

#endif  // QOR_TESTS_SUPPORT_CHILD_PROCESS_H_
