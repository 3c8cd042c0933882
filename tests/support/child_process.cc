#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace qor::testing {
namespace {

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::string drain(int fd) {
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return text;
    }
  }
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const ChildOptions& options) {
  ::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
      ::pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::vector<char*> env;
  for (const std::string& entry : options.environment) {
    env.push_back(const_cast<char*>(entry.c_str()));
  }
  env.push_back(nullptr);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    if (!options.working_directory.empty() &&
        ::chdir(options.working_directory.c_str()) != 0) {
      ::_exit(127);
    }
    ::execve(program.c_str(), argv, env.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  input_ = in[1];
  output_ = out[0];
  errors_ = err[0];
}

ChildProcess::~ChildProcess() {
  close_fd(input_);
  close_fd(output_);
  close_fd(errors_);
  if (pid_ > 0) wait();
}

bool ChildProcess::write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(input_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void ChildProcess::close_input() { close_fd(input_); }

void ChildProcess::close_output() { close_fd(output_); }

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
    ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n > 0) {
      pending_.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return std::nullopt;
    }
  }
}

std::string ChildProcess::take_pending() {
  std::string text = pending_.substr(pending_begin_);
  pending_.clear();
  pending_begin_ = pending_scanned_ = 0;
  return text;
}

std::string ChildProcess::read_all_output() { return take_pending() + drain(output_); }

std::string ChildProcess::read_all_errors() { return drain(errors_); }

int ChildProcess::wait() {
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::communicate(std::string_view input, std::string& output,
                               std::string& errors) {
  if (input.empty()) close_input();
  if (input_ >= 0) ::fcntl(input_, F_SETFL, O_NONBLOCK);
  output = take_pending();
  char buffer[65536];
  while (output_ >= 0 || errors_ >= 0) {
    pollfd fds[3] = {{input_, POLLOUT, 0}, {output_, POLLIN, 0}, {errors_, POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents != 0) {
      ssize_t n = ::write(input_, input.data(), std::min<std::size_t>(input.size(), 65536));
      if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
      bool failed = n < 0 && errno != EAGAIN && errno != EINTR;
      if (failed || input.empty()) close_input();
    }
    for (int i : {1, 2}) {
      if (fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 1 ? output : errors).append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close_fd(i == 1 ? output_ : errors_);
      }
    }
  }
  close_input();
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
