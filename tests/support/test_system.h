// What the tests must know of the system they run on where that system
// itself differs: its name, its devices, the path it makes of an
// environment value, and whether it lets a test make a symbolic link.
#ifndef QOR_TESTS_SUPPORT_TEST_SYSTEM_H_
#define QOR_TESTS_SUPPORT_TEST_SYSTEM_H_

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "temp_dir.h"
#ifdef _WIN32
#include "wide_string_windows.h"
#endif

namespace qor::testing {

#ifdef _WIN32
inline constexpr bool ON_WINDOWS = true;
#else
inline constexpr bool ON_WINDOWS = false;
#endif

// Devices that every process may open and none of which is a regular file:
// one that reads as empty, and ones whose reads never end or wait for input.
inline std::vector<std::string> device_paths() {
  if (ON_WINDOWS) return {"NUL", "CON"};
  return {"/dev/zero", "/dev/urandom", "/dev/null"};
}

// The path that a program makes of the bytes of an environment value: the
// bytes themselves on POSIX, their UTF-16 as a child's environment gets it
// on Windows (see child_process.h).
inline std::filesystem::path path_of_value(std::string_view bytes) {
#ifdef _WIN32
  return wide_string(bytes);
#else
  return std::string(bytes);
#endif
}

// Whether a test may make a symbolic link to a file here. POSIX always lets
// it; Windows only with the privilege (an elevated account or developer
// mode) on a file system that has links, and wine has none.
inline bool can_create_symlinks() {
  TempDir dir;
  std::ofstream(dir.path() / "target") << "target";
  std::error_code error;
  std::filesystem::create_symlink(dir.path() / "target", dir.path() / "link", error);
  return !error;
}

}  // namespace qor::testing

#endif  // QOR_TESTS_SUPPORT_TEST_SYSTEM_H_
