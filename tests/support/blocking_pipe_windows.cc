// One instance of the pipe exists, and its server end never writes: a
// client that opens it connects, and its first read waits for data that
// never comes.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <random>
#include <stdexcept>
#include <string>

#include "blocking_pipe.h"
#include "fresh_seed.h"

namespace qor::testing {

struct BlockingPipe::Resource {
  HANDLE server_end = INVALID_HANDLE_VALUE;
};

BlockingPipe::BlockingPipe() : resource_(std::make_unique<Resource>()) {
  std::mt19937_64 random(fresh_seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = L"\\\\.\\pipe\\qor-test-" + std::to_wstring(random());
    resource_->server_end = ::CreateNamedPipeW(
        path_.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE, PIPE_TYPE_BYTE, 1, 0,
        0, 0, nullptr);
    if (resource_->server_end != INVALID_HANDLE_VALUE) return;
    if (::GetLastError() != ERROR_ACCESS_DENIED) break;
  }
  throw std::runtime_error("CreateNamedPipeW failed");
}

BlockingPipe::~BlockingPipe() { ::CloseHandle(resource_->server_end); }

}  // namespace qor::testing
