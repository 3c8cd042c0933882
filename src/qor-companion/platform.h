// The operating-system services through which the server reads its
// configuration files: file status, file reads and directory creation.
// Nothing here caches: every call asks the system again. Files are opened,
// read and closed within one call. Failures come back as the operating
// system's error text, which no client ever sees.
#ifndef QOR_COMPANION_PLATFORM_H_
#define QOR_COMPANION_PLATFORM_H_

#include <cstddef>
#include <filesystem>
#include <string>

#include "qor-companion/or_error.h"

namespace qor {

// True when the path, with links followed, is a regular file; any failure to
// find out counts as false.
bool regular_file_exists(const std::filesystem::path& path);

// The whole content of the file.
OrError<std::string> read_file(const std::filesystem::path& path);

// The first `max_bytes` bytes of the file, or all of it when it is shorter;
// nothing past them is read.
OrError<std::string> read_file_prefix(const std::filesystem::path& path,
                                      std::size_t max_bytes);

// Creates the directory and every missing parent. An existing directory, and
// the empty path, succeed without any action.
OrError<void> create_directory_with_parents(
    const std::filesystem::path& path);

}  // namespace qor

#endif  // QOR_COMPANION_PLATFORM_H_
