// The platform path of a path that a test made with std::filesystem, so
// that tests keep building their fixtures the standard way.
#ifndef QOR_TESTS_SUPPORT_PLATFORM_PATH_OF_H_
#define QOR_TESTS_SUPPORT_PLATFORM_PATH_OF_H_

#include <filesystem>
#include <string>

#include "qor-platform/platform.h"

namespace qor::testing {

// Its bytes on POSIX and its UTF-8 on Windows: the raw platform string.
inline PlatformPath platform_path_of(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return PlatformPath(std::string(text.begin(), text.end()));
}

}  // namespace qor::testing

#endif  // QOR_TESTS_SUPPORT_PLATFORM_PATH_OF_H_
