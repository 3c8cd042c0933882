// The platform services that the standard library already makes portable.
#include <limits>
#include <system_error>

#include "qor-platform/platform.h"
#include "qor-platform/platform_internal.h"

namespace qor {

std::filesystem::path join_path(const std::filesystem::path& base, std::string_view component) {
  return base / platform_path(component);
}

OrError<FileRead> read_regular_file(const std::filesystem::path& path,
                                    const FilePieceSink& sink) {
  return internal::read_regular(path, std::numeric_limits<std::size_t>::max(), sink);
}

OrError<std::optional<std::string>> read_regular_file_prefix(
    const std::filesystem::path& path, std::size_t max_bytes) {
  std::string bytes;
  auto append = [&bytes](std::string_view piece) {
    bytes += piece;
    return true;
  };
  return internal::read_regular(path, max_bytes, append)
      .transform([&bytes](FileRead read) -> std::optional<std::string> {
        if (read == FileRead::NOT_A_REGULAR_FILE) return std::nullopt;
        return std::move(bytes);
      });
}

OrError<void> create_directory_with_parents(const std::filesystem::path& path) {
  if (path.empty()) return {};
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) return ErrorMessage{error.message()};
  return {};
}

}  // namespace qor
