// How the environment becomes the settings: text values must be valid UTF-8,
// switches must be exactly "1", and the skills directory takes any bytes.
#include "qor-companion/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qor {
namespace {

// Clears the server's variables for one test and puts them back after it.
class SettingsTest : public ::testing::Test {
 protected:
  // The names go to getenv as bare pointers, so each name in SETTING_VARIABLES must be followed by
  // a NUL.
  SettingsTest() {
    for (const SettingVariable& variable : SETTING_VARIABLES) {
      const char* name = variable.name.data();
      const char* value = ::getenv(name);
      // The value is copied before unsetenv runs, because the pointer from getenv may not survive
      // a change to the environment. A null pointer becomes nullopt, which keeps "unset" apart
      // from "set to nothing".
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
  }
  // A variable that was unset is removed again, not set to "", since read_settings tells the two
  // apart.
  ~SettingsTest() override {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name, value->c_str(), 1);
      else ::unsetenv(name);
    }
  }
  // The last argument makes setenv overwrite, so a test may set the same variable repeatedly, as
  // the switch test does in its loop.
  void set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

  // The names are borrowed from SETTING_VARIABLES; only the values are owned.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(SettingsTest, NothingSetIsAllOff) {
  Settings settings = read_settings();
  EXPECT_FALSE(settings.write_opt_in);
  EXPECT_FALSE(settings.memory_opt_in);
  EXPECT_EQ(settings.redaction_profile, RedactionProfile::DEFAULT);
  // These conditions test presence, not content: a field holding "" would count as set and fail
  // here.
  EXPECT_FALSE(settings.ssh_config || settings.home || settings.memory_dir ||
               settings.xdg_config_home || settings.skill || settings.skill_reference ||
               settings.skills_dir);
}

// The text values differ from one another, so two swapped fields would show. The empty memory
// directory must arrive as a present "", and the skill keeps its spaces because reading does not
// trim.
TEST_F(SettingsTest, EachVariableLandsInItsField) {
  set("QOR_COMPANION_MCP_ALLOW_WRITE", "1");
  set("QOR_SSH_CONFIG", "ssh");
  set("HOME", "/h");
  set("QOR_MEMORY", "1");
  set("QOR_MEMORY_DIR", "");
  set("XDG_CONFIG_HOME", "xdg");
  set("QOR_COMPANION_SKILL", " s ");
  set("QOR_COMPANION_SKILL_REF", "r");
  set("QOR_SKILLS", "skills");
  set("QOR_SANITIZE_STRICT", "1");
  Settings settings = read_settings();
  EXPECT_TRUE(settings.write_opt_in);
  EXPECT_EQ(settings.ssh_config, "ssh");
  EXPECT_EQ(settings.home, "/h");
  EXPECT_TRUE(settings.memory_opt_in);
  EXPECT_EQ(settings.memory_dir, "");
  EXPECT_EQ(settings.xdg_config_home, "xdg");
  EXPECT_EQ(settings.skill, " s ");
  EXPECT_EQ(settings.skill_reference, "r");
  EXPECT_EQ(settings.skills_dir, "skills");
  EXPECT_EQ(settings.redaction_profile, RedactionProfile::STRICT);
}

TEST_F(SettingsTest, SwitchesAreOnOnlyForExactlyOne) {
  // Near misses such as "01", " 1" and "1 " show that the value is neither parsed as a number nor
  // trimmed.
  for (const char* value : {"", "0", "true", "yes", "01", " 1", "1 ", "\xFF"}) {
    set("QOR_COMPANION_MCP_ALLOW_WRITE", value);
    set("QOR_MEMORY", value);
    set("QOR_SANITIZE_STRICT", value);
    Settings settings = read_settings();
    EXPECT_FALSE(settings.write_opt_in) << value;
    EXPECT_FALSE(settings.memory_opt_in) << value;
    EXPECT_EQ(settings.redaction_profile, RedactionProfile::DEFAULT) << value;
  }
}

TEST_F(SettingsTest, TextThatIsNotUtf8CountsAsUnsetExceptTheSkillsDirectory) {
  // E9 opens a three-byte UTF-8 sequence, but nothing follows it here, so the text is invalid.
  const std::string latin1 = "caf\xE9";
  for (const SettingVariable& variable : SETTING_VARIABLES) set(variable.name.data(), latin1);
  Settings settings = read_settings();
  EXPECT_FALSE(settings.ssh_config || settings.home || settings.memory_dir ||
               settings.xdg_config_home || settings.skill || settings.skill_reference);
  EXPECT_EQ(settings.skills_dir, latin1);
}

}  // namespace
}  // namespace qor
