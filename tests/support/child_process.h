// Runs a program as a child process with piped standard streams, for the
// end-to-end tests and the benchmark, which drive the real server binary.
//
// The program is a binary of the target. Where the tests run under an
// emulator that cannot start such a binary by itself (qemu on Linux, named
// by QOR_COMPANION_EMULATOR at configure time), the child is the emulator
// running the program. On Windows environment entries are UTF-8 and reach the
// child as UTF-16; a surrogate spelt in UTF-8's way, or a byte that is no
// part of UTF-8, becomes a lone surrogate there, so a value that is not
// valid Unicode stays one (see wide_string_windows.h).
#ifndef QOR_TESTS_SUPPORT_CHILD_PROCESS_H_
#define QOR_TESTS_SUPPORT_CHILD_PROCESS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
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
  // Throws std::runtime_error when the child cannot be started.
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

  // The system's id of the child (of the emulator where one starts it)
  // while it has not been waited for, else -1.
  std::int64_t pid() const;

  // The most memory the child, still running, has held resident so far, in
  // bytes; -1 when the system does not tell.
  std::int64_t peak_resident_bytes() const;

 private:
  // The process and pipe handles of the system the tests run on.
  struct Handles;

  // Reads the next piece of standard output into `buffer`; 0 at its end.
  std::size_t read_output(char* buffer, std::size_t size);
  // Removes and returns the output read past the last returned line.
  std::string take_pending();

  std::unique_ptr<Handles> handles_;
  // Output read past the last returned line starts at pending_begin_; the
  // bytes before pending_scanned_ hold no line feed. Both offsets keep
  // reading linear in the output's size, however long a line is.
  std::string pending_;
  std::size_t pending_begin_ = 0;
  std::size_t pending_scanned_ = 0;
};

// The command prefix that starts a binary of the target here: the emulator
// and its arguments, or nothing where the binary starts by itself. The
// environment variable QOR_COMPANION_EMULATOR, a JSON array of strings,
// names another one at run time, such as a container runtime's.
const std::vector<std::string>& target_launcher();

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
