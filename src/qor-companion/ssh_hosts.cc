#include "qor-companion/internal/ssh_hosts.h"

#include <algorithm>

#include "qor-platform/platform.h"
#include "qor-sanitize/sanitize.h"
#include "qor-text/unicode_text.h"

namespace qor {
namespace {

constexpr std::string_view HOST_KEYWORD = "Host ";
// Far longer than any host name; a longer pattern is skipped as soon as it
// passes this, so that holding it costs no more.
constexpr std::size_t MAX_PATTERN_BYTES = 64 * 1024;

// The length of `text` without the unfinished character at its end, if any.
std::size_t complete_length(std::string_view text) {
  std::size_t size = text.size();
  for (std::size_t back = 1; back <= std::min<std::size_t>(3, size); ++back) {
    auto byte = static_cast<unsigned char>(text[size - back]);
    if ((byte & 0xC0) != 0x80) return back < utf8::announced_length(byte) ? size - back : size;
  }
  return size;
}

}  // namespace

namespace internal {

std::optional<std::string> ssh_config_path(const Settings& settings) {
  if (settings.ssh_config) return settings.ssh_config;
  if (settings.home) return append_to_path(PlatformPath(*settings.home), "/.ssh/config").raw();
  return std::nullopt;
}

std::vector<std::string> ssh_config_hosts(std::string_view config) {
  HostScanner scanner;
  scanner.feed(config);
  std::optional<HostInventory> inventory = scanner.finish();
  std::vector<std::string> aliases;
  if (!inventory || inventory->text.empty()) return aliases;
  // No alias holds a line feed: it ends at white space.
  std::string_view text = inventory->text;
  for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
    aliases.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  aliases.emplace_back(text);
  return aliases;
}

bool HostScanner::feed(std::string_view piece) {
  if (!valid_) return false;
  if (!partial_character_.empty()) {
    std::size_t missing = utf8::announced_length(partial_character_[0]) - partial_character_.size();
    std::size_t taken = std::min(missing, piece.size());
    partial_character_.append(piece.substr(0, taken));
    piece.remove_prefix(taken);
    if (taken < missing) return true;
    valid_ = is_valid_utf8(partial_character_);
    if (!valid_) return false;
    scan(partial_character_);
    partial_character_.clear();
  }
  std::size_t complete = complete_length(piece);
  valid_ = is_valid_utf8(piece.substr(0, complete));
  if (!valid_) return false;
  scan(piece.substr(0, complete));
  partial_character_.assign(piece.substr(complete));
  return true;
}

std::optional<HostInventory> HostScanner::finish() {
  // A character cut off by the end of the text is invalid UTF-8.
  if (!valid_ || !partial_character_.empty()) return std::nullopt;
  if (state_ == State::PATTERN) end_pattern();
  return std::move(inventory_);
}

// Follows the rules of a trimmed line: white space, the keyword, white
// space, then the first pattern, which ends at white space. A line feed is
// white space too, so a blank line leaves the state as it was.
void HostScanner::scan(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    switch (state_) {
      case State::LEADING_SPACE:
        if (std::size_t n = white_space_at(text, pos)) {
          pos += n;
        } else {
          state_ = State::KEYWORD;
          keyword_matched_ = 0;
        }
        break;
      case State::KEYWORD:
        if (text[pos] != HOST_KEYWORD[keyword_matched_]) {
          state_ = State::REST_OF_LINE;
        } else {
          ++pos;
          if (++keyword_matched_ == HOST_KEYWORD.size()) state_ = State::BEFORE_PATTERN;
        }
        break;
      case State::BEFORE_PATTERN:
        if (text[pos] == '\n') {
          ++pos;
          state_ = State::LEADING_SPACE;
        } else if (std::size_t n = white_space_at(text, pos)) {
          pos += n;
        } else {
          state_ = State::PATTERN;
        }
        break;
      case State::PATTERN:
        pos = scan_pattern(text, pos);
        break;
      case State::REST_OF_LINE: {
        std::size_t feed = text.find('\n', pos);
        if (feed == std::string_view::npos) return;
        pos = feed + 1;
        state_ = State::LEADING_SPACE;
        break;
      }
    }
  }
}

// Takes the pattern's bytes up to the next white space; returns where it
// stopped. A pattern with a wildcard is dropped as soon as it shows one, and
// one longer than MAX_PATTERN_BYTES as soon as it grows past them.
std::size_t HostScanner::scan_pattern(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  while (end < text.size() && white_space_at(text, end) == 0) ++end;
  std::string_view part = text.substr(pos, end - pos);
  if (part.find('*') != std::string_view::npos ||
      pattern_.size() + part.size() > MAX_PATTERN_BYTES) {
    pattern_.clear();
    state_ = State::REST_OF_LINE;
  } else {
    pattern_ += part;
    if (end < text.size()) end_pattern();
  }
  return end;
}

void HostScanner::end_pattern() {
  if (found_alias_) add_to_inventory("\n");
  add_to_inventory(pattern_);
  found_alias_ = true;
  pattern_.clear();
  state_ = State::REST_OF_LINE;
}

void HostScanner::add_to_inventory(std::string_view text) {
  std::size_t room = kept_chars_ - held_chars_;
  // A character takes a byte at least, so a text that fits in bytes needs
  // no cut.
  std::size_t held = text.size() <= room ? text.size() : utf8::prefix_bytes(text, room);
  std::size_t held_chars = utf8::count_chars(text.substr(0, held));
  inventory_.text.append(text.substr(0, held));
  held_chars_ += held_chars;
  if (held < text.size()) inventory_.rest_chars += utf8::count_chars(text.substr(held));
}

}  // namespace internal

HostInventory host_inventory(const Settings& settings) {
  std::optional<std::string> path = internal::ssh_config_path(settings);
  if (!path) return {};
  internal::HostScanner scanner(SCAN_CHAR_LIMIT);
  OrError<FileRead> read = read_regular_file(
      PlatformPath(*path), [&scanner](std::string_view piece) { return scanner.feed(piece); });
  if (!read || *read != FileRead::READ) return {};
  return scanner.finish().value_or(HostInventory());
}

}  // namespace qor
