// The parts of ChildProcess that every system shares: lines and whole
// streams are cut from what read_output delivers.
#include "child_process.h"

#include <nlohmann/json.hpp>

#include "environment.h"

namespace qor::testing {

const std::vector<std::string>& target_launcher() {
  static const std::vector<std::string> launcher = [] {
    std::optional<std::string> chosen = environment_variable("QOR_COMPANION_EMULATOR");
    if (chosen && !chosen->empty()) {
      return nlohmann::json::parse(*chosen).get<std::vector<std::string>>();
    }
    return std::vector<std::string>{
#ifdef QOR_COMPANION_EMULATOR
        QOR_COMPANION_EMULATOR
#endif
    };
  }();
  return launcher;
}

std::optional<std::string> ChildProcess::read_line() {
  for (;;) {
    if (std::size_t feed = pending_.find('\n', pending_scanned_);
        feed != std::string::npos) {
      std::string line = pending_.substr(pending_begin_, feed - pending_begin_);
      pending_begin_ = pending_scanned_ = feed + 1;
      return line;
    }
    // Only the unfinished line moves, once per read.
    pending_.erase(0, pending_begin_);
    pending_begin_ = 0;
    pending_scanned_ = pending_.size();
    char buffer[65536];
    std::size_t n = read_output(buffer, sizeof buffer);
    if (n == 0) return std::nullopt;
    pending_.append(buffer, n);
  }
}

std::string ChildProcess::take_pending() {
  std::string text = pending_.substr(pending_begin_);
  pending_.clear();
  pending_begin_ = pending_scanned_ = 0;
  return text;
}

std::string ChildProcess::read_all_output() {
  std::string text = take_pending();
  char buffer[65536];
  while (std::size_t n = read_output(buffer, sizeof buffer)) text.append(buffer, n);
  return text;
}

RunResult run_program(const std::string& program, std::string_view input,
                      const ChildOptions& options) {
  ChildProcess child(program, options);
  RunResult result;
  child.communicate(input, result.output, result.errors);
  result.exit_status = child.wait();
  return result;
}

}  // namespace qor::testing
