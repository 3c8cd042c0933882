// The platform services that every system shares.
#include <limits>
#include <utility>

#include "qor-platform/platform.h"
#include "qor-platform/internal/platform_internal.h"

namespace qor {

PlatformPath join_path(const PlatformPath& base, std::string_view component) {
  std::string joined = base.raw();
  // An empty base gives the component alone, since a leading separator would make it an absolute
  // path on POSIX. There "a" and "b" give "a/b"; on Windows "C:" and "b" give "C:b".
  if (!joined.empty() && !internal::ends_before_component(joined)) {
    joined += internal::PATH_SEPARATOR;
  }
  joined += component;
  return PlatformPath(std::move(joined));
}

OrError<FileRead> read_regular_file(const PlatformPath& path,
                                    const FilePieceSink& sink) {
  // The largest size_t sets no limit of its own, which leaves the file's size at opening as the
  // bound.
  return internal::read_regular(path, std::numeric_limits<std::size_t>::max(), sink);
}

OrError<std::optional<std::string>> read_regular_file_prefix(
    const PlatformPath& path, std::size_t max_bytes) {
  std::string bytes;
  auto append = [&bytes](std::string_view piece) {
    bytes += piece;
    return true;
  };
  // An error passes through untransformed. An empty regular file gives an empty string, not
  // nothing.
  return internal::read_regular(path, max_bytes, append)
      .transform([&bytes](FileRead read) -> std::optional<std::string> {
        if (read == FileRead::NOT_A_REGULAR_FILE) return std::nullopt;
        return std::move(bytes);
      });
}

}  // namespace qor
