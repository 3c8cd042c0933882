#include "qor-companion/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "qor-sanitize/unicode_text.h"

namespace qor {
namespace {

constexpr std::size_t READ_CHUNK = 64 * 1024;

ErrorMessage system_error_text(int error) {
  return {std::generic_category().message(error)};
}

// Reads until end of file or until `max_bytes` bytes are in.
OrError<std::string> read_up_to(int fd, std::size_t max_bytes) {
  std::string bytes;
  while (bytes.size() < max_bytes) {
    std::size_t used = bytes.size();
    std::size_t want = std::min(READ_CHUNK, max_bytes - used);
    bytes.resize(used + want);
    ssize_t n = ::read(fd, bytes.data() + used, want);
    if (n < 0) {
      if (errno == EINTR) {
        bytes.resize(used);
        continue;
      }
      return system_error_text(errno);
    }
    bytes.resize(used + static_cast<std::size_t>(n));
    if (n == 0) break;
  }
  return bytes;
}

}  // namespace

std::optional<std::string> env_raw(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> env_text(const char* name) {
  std::optional<std::string> value = env_raw(name);
  if (value && !is_valid_utf8(*value)) return std::nullopt;
  return value;
}

bool regular_file_exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::status(path, error));
}

OrError<std::string> read_file(const std::filesystem::path& path) {
  return read_file_prefix(path, std::numeric_limits<std::size_t>::max());
}

OrError<std::string> read_file_prefix(const std::filesystem::path& path,
                                      std::size_t max_bytes) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return system_error_text(errno);
  OrError<std::string> bytes = read_up_to(fd, max_bytes);
  ::close(fd);
  return bytes;
}

std::optional<ErrorMessage> create_directory_with_parents(
    const std::filesystem::path& path) {
  if (path.empty()) return std::nullopt;
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) return ErrorMessage{error.message()};
  return std::nullopt;
}

}  // namespace qor
