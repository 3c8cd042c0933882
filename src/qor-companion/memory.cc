#include "qor-companion/memory.h"

#include <variant>

#include "qor-companion/platform.h"
#include "qor-companion/unicode_text.h"
#include "qor-sanitize/sanitize.h"

namespace qor {
namespace {

// How a PNG and a JPEG signature read after a Latin-1 to UTF-8 conversion.
constexpr std::string_view CONVERTED_PNG_START = "\xC2\x89PNG";
constexpr std::string_view CONVERTED_JPEG_START = "\xC3\xBF\xC3\x98\xC3\xBF";
constexpr std::string_view DATA_IMAGE_URL = "data:image/";

bool memory_opt_in() { return env_text("QOR_MEMORY") == "1"; }

std::filesystem::path config_base() {
  if (auto xdg = env_text("XDG_CONFIG_HOME")) return *xdg;
  if (auto home = env_text("HOME")) return std::filesystem::path(*home) / ".config";
  return std::filesystem::path(".") / ".config";
}

bool looks_like_image(std::string_view text) {
  return text.starts_with(CONVERTED_PNG_START) ||
         text.starts_with(CONVERTED_JPEG_START) ||
         text.find(DATA_IMAGE_URL) != std::string_view::npos;
}

// Vets the bytes of a memory file in the order that decides which message a
// file with several faults gets.
OrError<std::optional<std::string>> vet_memory_text(const std::filesystem::path& path,
                                                    const std::string& bytes) {
  if (bytes.size() > MEMORY_FILE_LIMIT) {
    return ErrorMessage{path.string() + " exceeds " + std::to_string(MEMORY_FILE_LIMIT) +
                        " bytes"};
  }
  if (bytes.find('\0') != std::string::npos) {
    return ErrorMessage{"memory refuses binary files"};
  }
  if (!is_valid_utf8(bytes)) return ErrorMessage{"memory file is not utf-8"};
  if (looks_like_image(bytes)) {
    return ErrorMessage{"memory refuses screenshot/raw binary payloads"};
  }
  return std::optional<std::string>(sanitize(bytes, MEMORY_FILE_LIMIT));
}

}  // namespace

std::filesystem::path memory_dir() {
  if (auto dir = env_text("QOR_MEMORY_DIR")) return *dir;
  return config_base() / "qor" / "memory";
}

OrError<std::optional<std::string>> read_memory_file(const std::filesystem::path& path) {
  // One byte past the limit is enough to refuse an oversized file.
  auto bytes = read_regular_file_prefix(path, MEMORY_FILE_LIMIT + 1);
  if (auto* error = std::get_if<ErrorMessage>(&bytes)) return std::move(*error);
  auto& content = std::get<std::optional<std::string>>(bytes);
  if (!content) return std::optional<std::string>();
  return vet_memory_text(path, *content);
}

OrError<MemorySnapshot> load_memory() {
  MemorySnapshot snapshot{memory_dir(), memory_opt_in(), std::nullopt, std::nullopt};
  if (!snapshot.enabled) return snapshot;
  if (auto error = create_directory_with_parents(snapshot.dir)) return std::move(*error);

  auto profile = read_memory_file(snapshot.dir / "PROFILE.md");
  if (auto* error = std::get_if<ErrorMessage>(&profile)) return std::move(*error);
  auto volatile_text = read_memory_file(snapshot.dir / "VOLATILE.md");
  if (auto* error = std::get_if<ErrorMessage>(&volatile_text)) return std::move(*error);

  snapshot.profile = std::move(std::get<0>(profile));
  snapshot.volatile_text = std::move(std::get<0>(volatile_text));
  return snapshot;
}

}  // namespace qor
