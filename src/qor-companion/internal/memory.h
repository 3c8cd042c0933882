// The operator's opt-in memory: PROFILE.md and VOLATILE.md in the memory
// directory, vetted, sanitized and handed to the instructions text.
//
// Memory is on only when QOR_MEMORY is exactly "1"; when it is off no file
// or directory is touched. When it is on, the memory directory is created
// with its parents (the only thing the server ever writes), and each file
// must be a regular file of at most MEMORY_FILE_LIMIT bytes of UTF-8 text
// without zero bytes or image payloads. A missing file is simply absent; a
// refused one fails the whole load, and its message is a test aid only: the
// instructions text drops it. The files are read anew at every call.
#ifndef QOR_COMPANION_INTERNAL_MEMORY_H_
#define QOR_COMPANION_INTERNAL_MEMORY_H_

#include <cstddef>
#include <optional>
#include <string>

#include "qor-base/or_error.h"
#include "qor-companion/settings.h"
#include "qor-platform/platform.h"

namespace qor {

inline constexpr std::size_t MEMORY_FILE_LIMIT = 32768;

struct MemorySnapshot {
  PlatformPath dir;
  bool enabled = false;
  std::optional<std::string> profile;        // sanitized PROFILE.md
  std::optional<std::string> volatile_text;  // sanitized VOLATILE.md
};

OrError<MemorySnapshot> load_memory(const Settings& settings);

namespace internal {

// QOR_MEMORY_DIR unchanged, else the configuration base (XDG_CONFIG_HOME,
// else HOME/.config, else ./.config) joined with "qor" and "memory".
PlatformPath memory_dir(const Settings& settings);

// The sanitized text of one memory file, or nothing when the path is not a
// regular file.
OrError<std::optional<std::string>> read_memory_file(
    const PlatformPath& path, RedactionProfile profile);

}  // namespace internal
}  // namespace qor

#endif  // QOR_COMPANION_INTERNAL_MEMORY_H_
