// The operating-system services of the server, the one place that knows
// which system it runs on: the process set-up, standard input and output,
// the environment, paths and the few file operations the loaders need. One
// implementation serves POSIX systems (platform_posix.cc), another Windows
// (platform_windows.cc); no other file includes a system header.
//
// Text crosses this boundary as UTF-8, raw platform strings as the bytes the
// system holds on POSIX and as WTF-8 on Windows: the UTF-16 of the system
// written as UTF-8, where a lone surrogate, which no UTF-8 text can hold,
// keeps its own three bytes. A raw string that is valid UTF-8 is therefore
// exactly the text, and one that is not still names the same path.
//
// Nothing here caches: every call asks the system again. Files are opened,
// read and closed within one call. Failures come back as the operating
// system's error text, which no client ever sees.
#ifndef QOR_PLATFORM_PLATFORM_H_
#define QOR_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qor-base/or_error.h"

namespace qor {

// Sets the process up for serving; called once, before the first request.
// Standard input and output carry bytes untranslated, a closed output ends
// the loop through a failed write instead of a signal, and the allocator
// keeps the buffers of a large request for the next one where it can.
void prepare_process();

// --- Standard input and output.

// Reads the next bytes of standard input into `buffer`, at most its size,
// waiting until there are some: how many were read, zero at the end of the
// input. Interrupted reads are retried.
OrError<std::size_t> read_standard_input(std::span<char> buffer);

// Writes all of `bytes` to standard output, unbuffered.
OrError<void> write_standard_output(std::string_view bytes);

// --- The environment.

// The values of the variables named, in the same order, as raw platform
// strings; nothing for a variable that is not set. Names are not empty and
// hold no "=". The first entry of a name counts. On Windows names compare as
// Windows compares them, ignoring case.
std::vector<std::optional<std::string>> read_environment(
    std::span<const std::string_view> names);

// --- Paths.

// A path by the raw platform string that names it. Paths are held as those
// bytes rather than as std::filesystem::path, which not every standard
// library provides; each system's implementation converts them where it
// hands them to the system.
class PlatformPath {
 public:
  PlatformPath() = default;
  explicit PlatformPath(std::string raw) : raw_(std::move(raw)) {}
  explicit PlatformPath(std::string_view raw) : raw_(raw) {}
  explicit PlatformPath(const char* raw) : raw_(raw) {}

  const std::string& raw() const { return raw_; }
  bool empty() const { return raw_.empty(); }

 private:
  std::string raw_;
};

// `base` with `component` appended after the platform's separator, "/" or
// "\", unless `base` is empty or already ends where a component may start;
// the component is UTF-8 and relative.
PlatformPath join_path(const PlatformPath& base, std::string_view component);

// `base` and then `tail`, a relative path written with "/" that starts with
// one, joined as text in the platform's own spelling. POSIX takes both as
// they are, whatever `base` ends with. Windows writes every "/" of `tail`
// as "\" and drops the first where `base` ends with a separator already, as
// a "\\?\" path, which the system takes literally, holds no empty name.
PlatformPath append_to_path(const PlatformPath& base, std::string_view tail);

// The path as the platform displays it in texts: its bytes on POSIX, its
// UTF-8 on Windows (a lone surrogate shown as U+FFFD).
std::string display_path(const PlatformPath& path);

// --- Files.
//
// Only regular files are read. A path may name a FIFO, a device, a socket,
// a named pipe or a console, or be swapped for one at any moment; a plain
// read of a FIFO waits for a writer forever, a device may never end, and a
// named pipe's server learns who connects. So the path's status is asked
// first, in a way that neither waits nor lets a pipe's server act as the
// caller, and a file is opened without waiting; its type and size come from
// the opened file: what is checked is what is read, and a file that keeps
// growing is read up to the size it had when opened. Anything but a regular
// file, and a path whose status cannot be had (nothing there, a loop of
// links, a name too long, no access to it, no medium in the drive), reads
// as "not a regular file", never as an error; a regular file that cannot be
// opened or read is an error.

// Whether a read found a regular file to read.
enum class FileRead { READ, NOT_A_REGULAR_FILE };

// Receives the next piece of a file as it is read; returns false to stop.
using FilePieceSink = std::function<bool(std::string_view piece)>;

// Hands the regular file at `path` to `sink` in pieces from its start, until
// the end or until `sink` declines, so that reading costs memory for one
// piece only.
OrError<FileRead> read_regular_file(const PlatformPath& path,
                                    const FilePieceSink& sink);

// The first `max_bytes` bytes of the regular file at `path`, or all of it
// when it is shorter; nothing past them is read. Nothing when the path is
// not a regular file.
OrError<std::optional<std::string>> read_regular_file_prefix(
    const PlatformPath& path, std::size_t max_bytes);

// Creates the directory and every missing parent. An existing directory, and
// the empty path, succeed without any action.
OrError<void> create_directory_with_parents(const PlatformPath& path);

// --- Memory.

// Offers the whole pages within `bytes` bytes at `begin` to be backed by
// huge pages where the system has them; a hint, without effect elsewhere.
void advise_huge_pages(void* begin, std::size_t bytes);

}  // namespace qor

#endif  // QOR_PLATFORM_PLATFORM_H_
