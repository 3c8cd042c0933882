#include "qor-companion/settings.h"

#include <cstdlib>

#include "qor-sanitize/unicode_text.h"

namespace qor {
namespace {

std::optional<std::string> raw_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> text_variable(const char* name) {
  std::optional<std::string> value = raw_variable(name);
  if (value && !is_valid_utf8(*value)) return std::nullopt;
  return value;
}

bool switch_on(const char* name) { return text_variable(name) == "1"; }

}  // namespace

Settings read_settings() {
  return Settings{
      .write_opt_in = switch_on("QOR_COMPANION_MCP_ALLOW_WRITE"),
      .ssh_config = text_variable("QOR_SSH_CONFIG"),
      .home = text_variable("HOME"),
      .memory_opt_in = switch_on("QOR_MEMORY"),
      .memory_dir = text_variable("QOR_MEMORY_DIR"),
      .xdg_config_home = text_variable("XDG_CONFIG_HOME"),
      .skill = text_variable("QOR_COMPANION_SKILL"),
      .skill_reference = text_variable("QOR_COMPANION_SKILL_REF"),
      .skills_dir = raw_variable("QOR_SKILLS"),
      .redaction_profile = switch_on("QOR_SANITIZE_STRICT") ? RedactionProfile::STRICT
                                                           : RedactionProfile::DEFAULT,
  };
}

}  // namespace qor
