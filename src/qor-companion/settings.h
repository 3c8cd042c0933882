// The operator's settings: every environment variable the server reads, in
// one place. read_settings takes them from the environment once for each
// message; the tools, the host inventory, memory and skills are handed the
// result, so each can be tested with any settings without a process.
//
// A variable counts as set only when it is present and its value is valid
// UTF-8. The one exception is the skills directory, a path rather than text,
// which counts as set whenever it is present. A switch is on only when its
// value is exactly "1".
#ifndef QOR_COMPANION_SETTINGS_H_
#define QOR_COMPANION_SETTINGS_H_

#include <optional>
#include <string>

#include "qor-sanitize/sanitize.h"

namespace qor {

struct Settings {
  bool write_opt_in = false;                                  // QOR_COMPANION_MCP_ALLOW_WRITE
  std::optional<std::string> ssh_config = std::nullopt;       // QOR_SSH_CONFIG
  std::optional<std::string> home = std::nullopt;             // HOME
  bool memory_opt_in = false;                                 // QOR_MEMORY
  std::optional<std::string> memory_dir = std::nullopt;       // QOR_MEMORY_DIR
  std::optional<std::string> xdg_config_home = std::nullopt;  // XDG_CONFIG_HOME
  std::optional<std::string> skill = std::nullopt;            // QOR_COMPANION_SKILL
  std::optional<std::string> skill_reference = std::nullopt;  // QOR_COMPANION_SKILL_REF
  std::optional<std::string> skills_dir = std::nullopt;       // QOR_SKILLS, a raw platform string
  RedactionProfile redaction_profile = RedactionProfile::DEFAULT;  // QOR_SANITIZE_STRICT
};

// The settings as the environment holds them now.
Settings read_settings();

}  // namespace qor

#endif  // QOR_COMPANION_SETTINGS_H_
