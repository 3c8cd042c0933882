#include "qor-companion/ssh_hosts.h"

#include "qor-companion/platform.h"
#include "qor-sanitize/unicode_text.h"

namespace qor {
namespace {

constexpr std::string_view HOST_KEYWORD = "Host ";

// The first white-space-separated piece of `text`, which must not be blank.
std::string_view first_piece(std::string_view text) {
  std::size_t begin = 0;
  while (std::size_t n = white_space_at(text, begin)) begin += n;
  std::size_t end = begin;
  while (end < text.size() && white_space_at(text, end) == 0) ++end;
  return text.substr(begin, end - begin);
}

// The alias a line declares, if any.
std::optional<std::string_view> line_alias(std::string_view line) {
  // Trimming also drops the carriage return of a CRLF line end.
  std::string_view trimmed = trim_white_space(line);
  if (!trimmed.starts_with(HOST_KEYWORD)) return std::nullopt;
  std::string_view pattern = first_piece(trimmed.substr(HOST_KEYWORD.size()));
  if (pattern.find('*') != std::string_view::npos) return std::nullopt;
  return pattern;
}

}  // namespace

namespace internal {

std::optional<std::string> ssh_config_path(const Settings& settings) {
  if (settings.ssh_config) return settings.ssh_config;
  if (settings.home) return *settings.home + "/.ssh/config";
  return std::nullopt;
}

std::vector<std::string> ssh_config_hosts(std::string_view config) {
  std::vector<std::string> aliases;
  while (!config.empty()) {
    std::size_t feed = config.find('\n');
    std::string_view line = config.substr(0, feed);
    config.remove_prefix(feed == std::string_view::npos ? config.size() : feed + 1);
    if (auto alias = line_alias(line)) aliases.emplace_back(*alias);
  }
  return aliases;
}

}  // namespace internal

std::string host_inventory(const Settings& settings) {
  std::optional<std::string> path = internal::ssh_config_path(settings);
  if (!path) return "";
  OrError<std::string> config = read_file(*path);
  if (!config || !is_valid_utf8(*config)) return "";
  std::string inventory;
  for (const std::string& alias : internal::ssh_config_hosts(*config)) {
    if (!inventory.empty()) inventory += '\n';
    inventory += alias;
  }
  return inventory;
}

}  // namespace qor
