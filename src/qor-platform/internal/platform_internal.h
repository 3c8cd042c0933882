// What each system's implementation gives the platform's shared code.
#ifndef QOR_PLATFORM_INTERNAL_PLATFORM_INTERNAL_H_
#define QOR_PLATFORM_INTERNAL_PLATFORM_INTERNAL_H_

#include <cstddef>
#include <string_view>

#include "qor-platform/platform.h"

namespace qor::internal {

// The separator that join_path puts between a path and a component.
extern const char PATH_SEPARATOR;

// Whether a component may follow the path as it stands, without a
// separator: the path ends in one, or names a place a component starts at.
bool ends_before_component(std::string_view path);

// Hands at most `max_bytes` bytes of the regular file at `path` to `sink`,
// and never more than the size it had when it was opened, so that a file
// that keeps growing cannot keep the reader busy.
OrError<FileRead> read_regular(const PlatformPath& path, std::size_t max_bytes,
                               const FilePieceSink& sink);

}  // namespace qor::internal

#endif  // QOR_PLATFORM_INTERNAL_PLATFORM_INTERNAL_H_
