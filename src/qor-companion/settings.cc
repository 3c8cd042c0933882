#include "qor-companion/settings.h"

#include <array>
#include <string_view>

#include "qor-sanitize/unicode_text.h"

extern char** environ;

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

using RawVariables = std::array<std::optional<std::string_view>, VARIABLE_NAMES.size()>;

// The values of the variables, found in one pass over the environment; the
// first entry of a name counts, as for getenv.
RawVariables raw_variables() {
  RawVariables values;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view variable(*entry);
    std::size_t equals = variable.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view name = variable.substr(0, equals);
    for (std::size_t i = 0; i < VARIABLE_NAMES.size(); ++i) {
      if (name == VARIABLE_NAMES[i] && !values[i]) values[i] = variable.substr(equals + 1);
    }
  }
  return values;
}

std::optional<std::string> raw(const RawVariables& values, Variable variable) {
  const std::optional<std::string_view>& value = values[variable];
  if (!value) return std::nullopt;
  return std::string(*value);
}

std::optional<std::string> text(const RawVariables& values, Variable variable) {
  std::optional<std::string> value = raw(values, variable);
  if (value && !is_valid_utf8(*value)) return std::nullopt;
  return value;
}

bool switch_on(const RawVariables& values, Variable variable) {
  return text(values, variable) == "1";
}

}  // namespace

Settings read_settings() {
  RawVariables values = raw_variables();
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
