#include "qor-companion/settings.h"

#include <array>
#include <string_view>

#include "qor-platform/platform.h"
#include "qor-sanitize/unicode_text.h"

namespace qor {
namespace {

// Every variable the server reads, as the index of its name.
enum Variable : std::size_t {
  ALLOW_WRITE,
  SSH_CONFIG,
  HOME,
  MEMORY,
  MEMORY_DIR,
  XDG_CONFIG_HOME,
  SKILL,
  SKILL_REF,
  SKILLS,
  SANITIZE_STRICT,
};
constexpr std::array<std::string_view, 10> VARIABLE_NAMES = {
    "QOR_COMPANION_MCP_ALLOW_WRITE", "QOR_SSH_CONFIG", "HOME", "QOR_MEMORY",
    "QOR_MEMORY_DIR", "XDG_CONFIG_HOME", "QOR_COMPANION_SKILL", "QOR_COMPANION_SKILL_REF",
    "QOR_SKILLS", "QOR_SANITIZE_STRICT"};

using RawVariables = std::vector<std::optional<std::string>>;

std::optional<std::string> raw(RawVariables& values, Variable variable) {
  return std::move(values[variable]);
}

// A raw string that is not valid UTF-8, on Windows one holding a lone
// surrogate, is no text.
std::optional<std::string> text(RawVariables& values, Variable variable) {
  std::optional<std::string> value = raw(values, variable);
  if (value && !is_valid_utf8(*value)) return std::nullopt;
  return value;
}

bool switch_on(RawVariables& values, Variable variable) {
  return text(values, variable) == "1";
}

}  // namespace

Settings read_settings() {
  RawVariables values = read_environment(VARIABLE_NAMES);
  return Settings{
      .write_opt_in = switch_on(values, ALLOW_WRITE),
      .ssh_config = text(values, SSH_CONFIG),
      .home = text(values, HOME),
      .memory_opt_in = switch_on(values, MEMORY),
      .memory_dir = text(values, MEMORY_DIR),
      .xdg_config_home = text(values, XDG_CONFIG_HOME),
      .skill = text(values, SKILL),
      .skill_reference = text(values, SKILL_REF),
      .skills_dir = raw(values, SKILLS),
      .redaction_profile =
          switch_on(values, SANITIZE_STRICT) ? RedactionProfile::STRICT : RedactionProfile::DEFAULT,
  };
}

}  // namespace qor
