// The platform services on POSIX systems, and on WASI (preview 1), whose C
// library gives WebAssembly the same calls. WASI has no signals and no
// working directory of the host; prepare_process differs there alone.
#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#if !defined(__wasi__)
#include <csignal>
#endif
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "qor-platform/platform.h"
#include "qor-platform/internal/platform_internal.h"

extern char** environ;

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
  ~ScopedFd() { ::close(fd_); }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;

  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads what is there to read now, waiting if need be, and retries
// interrupted reads.
ssize_t read_some(int fd, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// Reads up to `max_bytes` of an opened regular file. The file was opened
// without waiting; a regular file never makes a read wait either, but a few
// file systems take the flag as leave to fail with EAGAIN, and only then is
// it cleared.
OrError<void> read_pieces(int fd, std::size_t max_bytes, const FilePieceSink& sink) {
  std::string buffer(std::min(READ_CHUNK, max_bytes), '\0');
  while (max_bytes > 0) {
    ssize_t n = read_some(fd, buffer.data(), std::min(buffer.size(), max_bytes));
    if (n < 0 && errno == EAGAIN && ::fcntl(fd, F_SETFL, 0) == 0) continue;
    if (n < 0) return system_error_text(errno);
    if (n == 0) break;
    max_bytes -= static_cast<std::size_t>(n);
    if (!sink(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) break;
  }
  return {};
}

// Whether `path` names a directory; leaves errno as the failed call that
// asked before it was.
bool is_directory(const std::string& path) {
  int error = errno;
  struct stat status;
  bool directory = ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
  errno = error;
  return directory;
}

bool names_nothing(int error) { return error == ENOENT || error == ENOTDIR; }

// The bytes that the names start with. Most entries of an environment start
// with none of them and are passed over after their first byte.
std::bitset<256> first_bytes_of(std::span<const std::string_view> names) {
  std::bitset<256> bytes;
  for (std::string_view name : names) bytes.set(static_cast<unsigned char>(name.front()));
  return bytes;
}

// The value of the entry "NAME=value" when its NAME is `name`, else null.
// The entry is read only as far as it matches the name: a name holds no
// NUL, so the entry's end is a mismatch too.
const char* value_if_named(const char* entry, std::string_view name) {
  for (char c : name) {
    if (*entry++ != c) return nullptr;
  }
  return *entry == '=' ? entry + 1 : nullptr;
}

#if defined(__wasi__)
// WASI reaches the host's files through directories that the runner opens
// for the module, and knows no working directory of its own: the runner
// names it in this variable. The C library resolves relative paths against
// the directory changed to, as the host would. The variable is the runner's,
// not the user's, and leaves the environment before anything reads it.
constexpr char WASI_WORKING_DIRECTORY[] = "QOR_COMPANION_WASI_CWD";

void adopt_runner_working_directory() {
  if (const char* directory = std::getenv(WASI_WORKING_DIRECTORY)) {
    ::chdir(directory);
    ::unsetenv(WASI_WORKING_DIRECTORY);
  }
}
#endif

}  // namespace

void prepare_process() {
#if defined(__wasi__)
  // A closed output fails the write: WASI has no signals.
  adopt_runner_working_directory();
#else
  std::signal(SIGPIPE, SIG_IGN);
#endif
#if defined(__GLIBC__)
  // Faulting fresh pages in costs more than the work a large request does
  // in them. Blocks of up to this size come from the heap, whose free memory
  // is kept up to it and which grows in steps that large, so that a growing
  // line buffer can extend where it is instead of moving.
  constexpr int KEPT_BYTES = 32 * 1024 * 1024;
  mallopt(M_MMAP_THRESHOLD, KEPT_BYTES);
  mallopt(M_TRIM_THRESHOLD, KEPT_BYTES);
  mallopt(M_TOP_PAD, KEPT_BYTES);
#endif
}

OrError<std::size_t> read_standard_input(std::span<char> buffer) {
  ssize_t n = read_some(STDIN_FILENO, buffer.data(), buffer.size());
  if (n < 0) return system_error_text(errno);
  return static_cast<std::size_t>(n);
}

OrError<void> write_standard_output(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return system_error_text(errno);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::vector<std::optional<std::string>> read_environment(
    std::span<const std::string_view> names) {
  std::vector<std::optional<std::string>> values(names.size());
  std::bitset<256> first_bytes = first_bytes_of(names);
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (!first_bytes[static_cast<unsigned char>(**entry)]) continue;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i].front() != **entry || values[i]) continue;
      if (const char* value = value_if_named(*entry, names[i])) values[i].emplace(value);
    }
  }
  return values;
}

PlatformPath append_to_path(const PlatformPath& base, std::string_view tail) {
  return PlatformPath(base.raw() + std::string(tail));
}

std::string display_path(const PlatformPath& path) { return path.raw(); }

OrError<void> create_directory_with_parents(const PlatformPath& path) {
  const std::string& raw = path.raw();
  // Each leading part in turn, the whole path last; a part that exists
  // already may refuse creation for other reasons than that it exists.
  for (std::size_t end = raw.find('/', 1);; end = raw.find('/', end + 1)) {
    std::string part = raw.substr(0, end);
    if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && !is_directory(part)) {
      return system_error_text(errno);
    }
    if (end == std::string::npos) return {};
  }
}

namespace internal {

const char PATH_SEPARATOR = '/';

bool ends_before_component(std::string_view path) { return path.ends_with('/'); }

// The status of the path decides first, so that nothing but a regular file
// is ever opened: opening a device may act on it. A path whose status cannot
// be had, for whatever reason, is no file to read; a regular file that then
// refuses to be opened is an error.
OrError<FileRead> read_regular(const PlatformPath& path, std::size_t max_bytes,
                               const FilePieceSink& sink) {
  struct stat status;
  if (::stat(path.raw().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return FileRead::NOT_A_REGULAR_FILE;
  }
  int fd;
  do {
    fd = ::open(path.raw().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && names_nothing(errno)) return FileRead::NOT_A_REGULAR_FILE;
  if (fd < 0) return system_error_text(errno);
  ScopedFd file(fd);
  if (::fstat(file.get(), &status) != 0) return system_error_text(errno);
  if (!S_ISREG(status.st_mode)) return FileRead::NOT_A_REGULAR_FILE;
  std::size_t size = static_cast<std::size_t>(status.st_size);
  if (auto read = read_pieces(file.get(), std::min(max_bytes, size), sink); !read) {
    return std::move(read).error();
  }
  return FileRead::READ;
}

}  // namespace internal

void advise_huge_pages([[maybe_unused]] void* begin, [[maybe_unused]] std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t HUGE_PAGE = 2 * 1024 * 1024;
  auto first = reinterpret_cast<std::uintptr_t>(begin);
  std::uintptr_t huge_begin = (first + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  std::uintptr_t huge_end = (first + bytes) & ~(HUGE_PAGE - 1);
  if (huge_begin < huge_end) {
    ::madvise(reinterpret_cast<void*>(huge_begin), huge_end - huge_begin, MADV_HUGEPAGE);
  }
#endif
}

}  // namespace qor
