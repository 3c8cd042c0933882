/*
 * Loads two optional text files into a snapshot, or fails with the first error met. Each file is
 * read up to a bounded prefix, vetted as raw bytes and only then sanitized. Absence travels as an
 * empty optional inside a successful result, so callers can tell it from a refusal.
 */
#include "qor-companion/internal/memory.h"

#include "qor-platform/platform.h"
#include "qor-sanitize/sanitize.h"
#include "qor-text/unicode_text.h"

namespace qor {
namespace {

// How a PNG and a JPEG signature read after a Latin-1 to UTF-8 conversion.
constexpr std::string_view CONVERTED_PNG_START = "\xC2\x89PNG";
constexpr std::string_view CONVERTED_JPEG_START = "\xC3\xBF\xC3\x98\xC3\xBF";
constexpr std::string_view DATA_IMAGE_URL = "data:image/";

// Presence alone picks the branch; the value itself is not examined.
PlatformPath config_base(const Settings& settings) {
  if (settings.xdg_config_home) return PlatformPath(*settings.xdg_config_home);
  if (settings.home) return join_path(PlatformPath(*settings.home), ".config");
  return join_path(PlatformPath("."), ".config");
}

// Only converted signatures need a test, because a raw PNG or JPEG starts with a byte that is not
// valid UTF-8 and has been refused by then. Signatures count at the start only, an image URL
// anywhere in the text.
bool looks_like_image(std::string_view text) {
  return text.starts_with(CONVERTED_PNG_START) ||
         text.starts_with(CONVERTED_JPEG_START) ||
         text.find(DATA_IMAGE_URL) != std::string_view::npos;
}

// Vets the bytes of a memory file in the order that decides which message a
// file with several faults gets.
OrError<std::optional<std::string>> vet_memory_text(const PlatformPath& path,
                                                    const std::string& bytes,
                                                    RedactionProfile profile) {
  // A file of 32768 bytes passes and one of 32769 is refused. The message gives the limit, not the
  // size, because the reader stops one byte past the limit and the real size is unknown.
  if (bytes.size() > MEMORY_FILE_LIMIT) {
    return ErrorMessage{display_path(path) + " exceeds " + std::to_string(MEMORY_FILE_LIMIT) +
                        " bytes"};
  }
  // A zero byte is valid UTF-8, so the encoding test below would let it through.
  if (bytes.find('\0') != std::string::npos) {
    return ErrorMessage{"memory refuses binary files"};
  }
  if (!is_valid_utf8(bytes)) return ErrorMessage{"memory file is not utf-8"};
  if (looks_like_image(bytes)) {
    return ErrorMessage{"memory refuses screenshot/raw binary payloads"};
  }
  return sanitize(bytes, MEMORY_FILE_LIMIT, profile);
}

}  // namespace

namespace internal {

PlatformPath memory_dir(const Settings& settings) {
  if (settings.memory_dir) return PlatformPath(*settings.memory_dir);
  return join_path(join_path(config_base(settings), "qor"), "memory");
}

OrError<std::optional<std::string>> read_memory_file(const PlatformPath& path,
                                                     RedactionProfile profile) {
  // One byte past the limit is enough to refuse an oversized file.
  return read_regular_file_prefix(path, MEMORY_FILE_LIMIT + 1)
      .and_then([&path, profile](std::optional<std::string> bytes)
                    -> OrError<std::optional<std::string>> {
        // No file is a success without text, which keeps the other file's text usable.
        if (!bytes) return std::nullopt;
        return vet_memory_text(path, *bytes, profile);
      });
}

}  // namespace internal

OrError<MemorySnapshot> load_memory(const Settings& settings) {
  MemorySnapshot snapshot{internal::memory_dir(settings), settings.memory_opt_in,
                          std::nullopt, std::nullopt};
  // Must stay ahead of the directory creation, so that switched-off memory leaves the disk alone;
  // the snapshot still names the directory.
  if (!snapshot.enabled) return snapshot;
  if (auto created = create_directory_with_parents(snapshot.dir); !created) {
    return std::move(created).error();
  }
  auto profile = internal::read_memory_file(join_path(snapshot.dir, "PROFILE.md"), settings.redaction_profile);
  // A refused profile ends the load before VOLATILE.md is opened.
  if (!profile) return std::move(profile).error();
  auto volatile_text = internal::read_memory_file(join_path(snapshot.dir, "VOLATILE.md"), settings.redaction_profile);
  if (!volatile_text) return std::move(volatile_text).error();

  // Set only after both reads have succeeded; either may still be empty for a missing file.
  snapshot.profile = *std::move(profile);
  snapshot.volatile_text = *std::move(volatile_text);
  return snapshot;
}

}  // namespace qor
