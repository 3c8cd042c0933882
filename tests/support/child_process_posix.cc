// ChildProcess on POSIX systems: posix_spawnp, with pipes as the standard
// streams and poll to feed and drain them together. posix_spawnp copies
// nothing of the test's memory, reports a program that cannot start, and
// looks a bare command name up on the test's own PATH.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <stdexcept>

#include "child_process.h"

namespace qor::testing {
namespace {

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Reads into `buffer`, retrying an interrupted read; 0 at end or on failure.
std::size_t read_some(int fd, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;
  }
}

std::string drain(int fd) {
  std::string text;
  char buffer[65536];
  while (std::size_t n = read_some(fd, buffer, sizeof buffer)) text.append(buffer, n);
  return text;
}

}  // namespace

struct ChildProcess::Handles {
  pid_t pid = -1;
  int input = -1;
  int output = -1;
  int errors = -1;
};

ChildProcess::ChildProcess(const std::string& program, const ChildOptions& options)
    : handles_(std::make_unique<Handles>()) {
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
  std::vector<char*> argv;
  for (const std::string& word : target_launcher()) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(const_cast<char*>(program.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  if (!options.working_directory.empty()) {
    ::posix_spawn_file_actions_addchdir_np(&actions, options.working_directory.c_str());
  }
  Handles& h = *handles_;
  int failed = ::posix_spawnp(&h.pid, argv[0], &actions, nullptr, argv.data(), env.data());
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  h.input = in[1];
  h.output = out[0];
  h.errors = err[0];
  if (failed != 0) {
    h.pid = -1;
    close_fd(h.input);
    close_fd(h.output);
    close_fd(h.errors);
    throw std::runtime_error("cannot start " + program);
  }
}

ChildProcess::~ChildProcess() {
  close_fd(handles_->input);
  close_fd(handles_->output);
  close_fd(handles_->errors);
  if (handles_->pid > 0) wait();
}

bool ChildProcess::write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(handles_->input, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void ChildProcess::close_input() { close_fd(handles_->input); }

void ChildProcess::close_output() { close_fd(handles_->output); }

std::size_t ChildProcess::read_output(char* buffer, std::size_t size) {
  return read_some(handles_->output, buffer, size);
}

std::string ChildProcess::read_all_errors() { return drain(handles_->errors); }

int ChildProcess::wait() {
  int status = 0;
  while (::waitpid(handles_->pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  handles_->pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::int64_t ChildProcess::pid() const { return handles_->pid; }

std::int64_t ChildProcess::peak_resident_bytes() const {
  std::ifstream status("/proc/" + std::to_string(handles_->pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stoll(line.substr(6)) * 1024;
  }
  return -1;
}

void ChildProcess::communicate(std::string_view input, std::string& output,
                               std::string& errors) {
  Handles& h = *handles_;
  if (input.empty()) close_input();
  if (h.input >= 0) ::fcntl(h.input, F_SETFL, O_NONBLOCK);
  output = take_pending();
  char buffer[65536];
  while (h.output >= 0 || h.errors >= 0) {
    pollfd fds[3] = {{h.input, POLLOUT, 0}, {h.output, POLLIN, 0}, {h.errors, POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents != 0) {
      ssize_t n = ::write(h.input, input.data(), std::min<std::size_t>(input.size(), 65536));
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
        close_fd(i == 1 ? h.output : h.errors);
      }
    }
  }
  close_input();
}

}  // namespace qor::testing
