#include "qor-companion/platform.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor {
namespace {

constexpr std::size_t READ_CHUNK = 64 * 1024;

ErrorMessage system_error_text(int error) {
  return {std::generic_category().message(error)};
}

// Owns a file descriptor and closes it.
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;

  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads until end of file, until `max_bytes` bytes are in, or until `sink`
// declines. No read asks for more than is still wanted.
OrError<void> read_pieces(int fd, std::size_t max_bytes, const FilePieceSink& sink) {
  std::string buffer(std::min(READ_CHUNK, max_bytes), '\0');
  while (max_bytes > 0) {
    ssize_t n = ::read(fd, buffer.data(), std::min(buffer.size(), max_bytes));
    if (n < 0) {
      if (errno == EINTR) continue;
      return system_error_text(errno);
    }
    if (n == 0) break;
    max_bytes -= static_cast<std::size_t>(n);
    if (!sink(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) break;
  }
  return {};
}

// Reads at most `max_bytes` of the regular file at `path`, and never more
// than the size it had when it was opened, so a file that keeps growing
// cannot keep the reader busy.
OrError<FileRead> read_regular(const std::filesystem::path& path, std::size_t max_bytes,
                               const FilePieceSink& sink) {
  // The status query spares opening what plainly is no regular file; the
  // opened descriptor has the last word, as the path may change meanwhile.
  if (!regular_file_exists(path)) return FileRead::NOT_A_REGULAR_FILE;
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return system_error_text(errno);
  ScopedFd file(fd);
  struct stat status;
  if (::fstat(file.get(), &status) != 0) return system_error_text(errno);
  if (!S_ISREG(status.st_mode)) return FileRead::NOT_A_REGULAR_FILE;
  // A regular file never blocks the open; its reads are ordinary ones, even
  // on file systems that would take the flag as leave to fail with EAGAIN.
  if (::fcntl(file.get(), F_SETFL, 0) != 0) return system_error_text(errno);
  std::size_t size = static_cast<std::size_t>(status.st_size);
  if (auto read = read_pieces(file.get(), std::min(max_bytes, size), sink); !read) {
    return std::move(read).error();
  }
  return FileRead::READ;
}

}  // namespace

bool regular_file_exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::status(path, error));
}

OrError<std::optional<std::string>> read_regular_file_prefix(
    const std::filesystem::path& path, std::size_t max_bytes) {
  std::string bytes;
  auto append = [&bytes](std::string_view piece) {
    bytes += piece;
    return true;
  };
  return read_regular(path, max_bytes, append)
      .transform([&bytes](FileRead read) -> std::optional<std::string> {
        if (read == FileRead::NOT_A_REGULAR_FILE) return std::nullopt;
        return std::move(bytes);
      });
}

OrError<FileRead> read_regular_file(const std::filesystem::path& path,
                                    const FilePieceSink& sink) {
  return read_regular(path, std::numeric_limits<std::size_t>::max(), sink);
}

OrError<void> create_directory_with_parents(const std::filesystem::path& path) {
  if (path.empty()) return {};
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) return ErrorMessage{error.message()};
  return {};
}

}  // namespace qor
