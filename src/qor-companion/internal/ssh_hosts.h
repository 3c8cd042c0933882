// The host inventory behind companion_hosts: the aliases that the operator's
// SSH client configuration declares on its "Host " lines.
//
// The scan is shallow on purpose. Only lines that read "Host " (that exact
// keyword and one space) after trimming count, only their first pattern is
// looked at, and a first pattern holding the wildcard "*" is skipped. No
// other keyword, Include directive or Match block is interpreted, and
// aliases are neither resolved nor deduplicated.
//
// The file is scanned as it is read, never held whole, and so is the
// inventory: only as much of it as the sanitizer looks at is kept, and the
// rest is counted, so memory stays bounded whatever the file holds. A first
// pattern longer than 64 KiB, far longer than any host name, is skipped as
// soon as it grows past that, so no single pattern costs more. A path that is
// not a regular file (a FIFO, a device, a directory) is unreadable, like a
// missing file, and is never waited for.
#ifndef QOR_COMPANION_INTERNAL_SSH_HOSTS_H_
#define QOR_COMPANION_INTERNAL_SSH_HOSTS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qor-companion/settings.h"

namespace qor {

// The inventory text, aliases one a line with no line feed after the last,
// as far as it is held.
struct HostInventory {
  std::string text;            // the text's start, or all of it
  std::size_t rest_chars = 0;  // the characters after `text`, counted only

  friend bool operator==(const HostInventory&, const HostInventory&) = default;
};

// The inventory of the configuration file, of which the first
// SCAN_CHAR_LIMIT characters are held; empty when there is no path or the
// file cannot be read whole as UTF-8 text. The file is read at every call.
HostInventory host_inventory(const Settings& settings);

namespace internal {

// QOR_SSH_CONFIG unchanged (even empty), else HOME and "/.ssh/config" joined
// as text in the platform's spelling (append_to_path), else nothing.
std::optional<std::string> ssh_config_path(const Settings& settings);

// The aliases in line order; `config` must be valid UTF-8.
std::vector<std::string> ssh_config_hosts(std::string_view config);

// Finds the aliases of a configuration handed over in pieces. The pieces may
// split lines and characters anywhere; the aliases are exactly those that
// ssh_config_hosts finds in the whole text, or none at all when the whole
// text is not valid UTF-8.
class HostScanner {
 public:
  // Holds the first `kept_chars` characters of the inventory, and counts the
  // others.
  explicit HostScanner(std::size_t kept_chars = SIZE_MAX) : kept_chars_(kept_chars) {}

  // Scans the next piece. Returns false once the text cannot be valid UTF-8;
  // later pieces are then ignored.
  bool feed(std::string_view piece);

  // The inventory of everything fed, or nothing when it is not valid UTF-8.
  std::optional<HostInventory> finish();

 private:
  // Where the current line stands.
  enum class State {
    LEADING_SPACE,   // white space before the keyword
    KEYWORD,         // keyword_matched_ bytes of "Host " seen
    BEFORE_PATTERN,  // white space after the keyword
    PATTERN,         // inside the first pattern, held in pattern_
    REST_OF_LINE,    // nothing more to find before the next line feed
  };

  // Scans text made of whole, valid characters.
  void scan(std::string_view text);
  std::size_t scan_pattern(std::string_view text, std::size_t pos);
  void end_pattern();
  void add_to_inventory(std::string_view text);

  State state_ = State::LEADING_SPACE;
  std::size_t keyword_matched_ = 0;
  std::string pattern_;
  std::string partial_character_;  // the unfinished end of the last piece
  bool valid_ = true;
  std::size_t kept_chars_;
  std::size_t held_chars_ = 0;  // of inventory_.text
  bool found_alias_ = false;
  HostInventory inventory_;
};

}  // namespace internal
}  // namespace qor

#endif  // QOR_COMPANION_INTERNAL_SSH_HOSTS_H_
