// ChildProcess on Windows: CreateProcessW with inherited pipe handles as the
// standard streams. Standard error is drained by a thread of its own from
// the start, and communicate() feeds the input from another, so a child
// that fills one pipe while the test waits on another never stalls.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <utility>

#include "child_process.h"
#include "wide_string_windows.h"

namespace qor::testing {
namespace {

void close_handle(HANDLE& handle) {
  if (handle != nullptr) ::CloseHandle(handle);
  handle = nullptr;
}

// Reads into `buffer`; 0 at end of stream or on failure.
std::size_t read_some(HANDLE pipe, char* buffer, std::size_t size) {
  DWORD n = 0;
  if (pipe == nullptr || !::ReadFile(pipe, buffer, static_cast<DWORD>(size), &n, nullptr)) {
    return 0;
  }
  return n;
}

// A pipe whose `child_end` alone is inherited.
struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

Pipe make_pipe(bool child_reads) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Pipe pipe;
  if (!::CreatePipe(&pipe.read, &pipe.write, &inherited, 0)) {
    throw std::runtime_error("CreatePipe failed");
  }
  ::SetHandleInformation(child_reads ? pipe.write : pipe.read, HANDLE_FLAG_INHERIT, 0);
  return pipe;
}

// The environment block: each entry ends in a null character, and one more
// ends the block, which an empty environment must still have.
std::wstring environment_block(const std::vector<std::string>& entries) {
  std::wstring block;
  for (const std::string& entry : entries) {
    block += wide_string(entry);
    block.push_back(L'\0');
  }
  if (entries.empty()) block.push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

}  // namespace

struct ChildProcess::Handles {
  HANDLE process = nullptr;
  DWORD pid = 0;
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  HANDLE errors = nullptr;
  std::thread error_reader;
  std::string error_text;
};

ChildProcess::ChildProcess(const std::string& program, const ChildOptions& options)
    : handles_(std::make_unique<Handles>()) {
  Pipe in = make_pipe(true), out = make_pipe(false), err = make_pipe(false);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.read;
  startup.hStdOutput = out.write;
  startup.hStdError = err.write;

  const std::wstring application = std::filesystem::path(program).make_preferred().wstring();
  std::wstring command_line = L"\"" + application + L"\"";
  std::wstring environment = environment_block(options.environment);
  const std::wstring directory =
      std::filesystem::path(options.working_directory).make_preferred().wstring();
  PROCESS_INFORMATION started{};
  const BOOL created = ::CreateProcessW(
      application.c_str(), command_line.data(), nullptr, nullptr, TRUE,
      CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(),
      directory.empty() ? nullptr : directory.c_str(), &startup, &started);
  ::CloseHandle(in.read);
  ::CloseHandle(out.write);
  ::CloseHandle(err.write);
  Handles& h = *handles_;
  h.input = in.write;
  h.output = out.read;
  h.errors = err.read;
  if (!created) {
    close_handle(h.input);
    close_handle(h.output);
    close_handle(h.errors);
    throw std::runtime_error("CreateProcessW failed for " + program);
  }
  ::CloseHandle(started.hThread);
  h.process = started.hProcess;
  h.pid = started.dwProcessId;
  h.error_reader = std::thread([&h] {
    char buffer[65536];
    while (std::size_t n = read_some(h.errors, buffer, sizeof buffer)) {
      h.error_text.append(buffer, n);
    }
  });
}

ChildProcess::~ChildProcess() {
  close_input();
  close_output();
  if (handles_->error_reader.joinable()) handles_->error_reader.join();
  close_handle(handles_->errors);
  if (handles_->process != nullptr) wait();
}

bool ChildProcess::write(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD n = 0;
    DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    if (!::WriteFile(handles_->input, bytes.data(), size, &n, nullptr)) return false;
    bytes.remove_prefix(n);
  }
  return true;
}

void ChildProcess::close_input() { close_handle(handles_->input); }

void ChildProcess::close_output() { close_handle(handles_->output); }

std::size_t ChildProcess::read_output(char* buffer, std::size_t size) {
  return read_some(handles_->output, buffer, size);
}

std::string ChildProcess::read_all_errors() {
  if (handles_->error_reader.joinable()) handles_->error_reader.join();
  return std::exchange(handles_->error_text, {});
}

int ChildProcess::wait() {
  Handles& h = *handles_;
  DWORD status = 0;
  bool exited = ::WaitForSingleObject(h.process, INFINITE) == WAIT_OBJECT_0 &&
                ::GetExitCodeProcess(h.process, &status);
  close_handle(h.process);
  return exited ? static_cast<int>(status) : -1;
}

std::int64_t ChildProcess::pid() const {
  return handles_->process != nullptr ? std::int64_t{handles_->pid} : -1;
}

std::int64_t ChildProcess::peak_resident_bytes() const {
  PROCESS_MEMORY_COUNTERS counters{};
  if (!::GetProcessMemoryInfo(handles_->process, &counters, sizeof counters)) return -1;
  return static_cast<std::int64_t>(counters.PeakWorkingSetSize);
}

void ChildProcess::communicate(std::string_view input, std::string& output,
                               std::string& errors) {
  std::thread writer([this, input] {
    write(input);
    close_input();
  });
  output = read_all_output();
  writer.join();
  errors = read_all_errors();
}

}  // namespace qor::testing
