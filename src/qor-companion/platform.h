// The operating-system services through which the server reads its
// configuration files: file status, file reads and directory creation.
// Nothing here caches: every call asks the system again. Files are opened,
// read and closed within one call. Failures come back as the operating
// system's error text, which no client ever sees.
//
// Only regular files are read. A path may name a FIFO, a device or a socket,
// or be swapped for one at any moment; a plain open of a FIFO waits for a
// writer forever, and a device may never end. So a file is opened without
// blocking, and its type and size come from the opened descriptor: what is
// checked is what is read, and a file that keeps growing is read up to the
// size it had when opened. Anything but a regular file reads as "not a
// regular file", never as an error.
#ifndef QOR_COMPANION_PLATFORM_H_
#define QOR_COMPANION_PLATFORM_H_

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "qor-companion/or_error.h"

namespace qor {

// True when the path, with links followed, is a regular file; any failure to
// find out counts as false.
bool regular_file_exists(const std::filesystem::path& path);

// The first `max_bytes` bytes of the regular file at `path`, or all of it
// when it is shorter; nothing past them is read. Nothing when the path, with
// links followed, is not a regular file, whether its status says so or the
// opened descriptor does.
OrError<std::optional<std::string>> read_regular_file_prefix(
    const std::filesystem::path& path, std::size_t max_bytes);

// Receives the next piece of a file as it is read; returns false to stop.
using FilePieceSink = std::function<bool(std::string_view piece)>;

// Whether read_regular_file found a regular file to read.
enum class FileRead { READ, NOT_A_REGULAR_FILE };

// Hands the regular file at `path` to `sink` in pieces from its start, until
// the end or until `sink` declines, so that reading costs memory for one
// piece only. Nothing reaches `sink` when the path is not a regular file, as
// for read_regular_file_prefix.
OrError<FileRead> read_regular_file(const std::filesystem::path& path,
                                    const FilePieceSink& sink);

// Creates the directory and every missing parent. An existing directory, and
// the empty path, succeed without any action.
OrError<void> create_directory_with_parents(
    const std::filesystem::path& path);

}  // namespace qor

#endif  // QOR_COMPANION_PLATFORM_H_
