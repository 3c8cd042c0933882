// What each system's implementation gives the platform's shared code.
#ifndef QOR_PLATFORM_PLATFORM_INTERNAL_H_
#define QOR_PLATFORM_PLATFORM_INTERNAL_H_

#include <cstddef>
#include <filesystem>

#include "qor-platform/platform.h"

namespace qor::internal {

// Hands at most `max_bytes` bytes of the regular file at `path` to `sink`,
// and never more than the size it had when it was opened, so that a file
// that keeps growing cannot keep the reader busy.
OrError<FileRead> read_regular(const std::filesystem::path& path, std::size_t max_bytes,
                               const FilePieceSink& sink);

}  // namespace qor::internal

#endif  // QOR_PLATFORM_PLATFORM_INTERNAL_H_
