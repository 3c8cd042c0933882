// The configuration path, the "Host " line scanner over configuration
// texts, and the inventory they make together.
#include "qor-companion/ssh_hosts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace qor {
namespace {

using Aliases = std::vector<std::string>;

struct ScanCase {
  const char* what;
  std::string config;
  Aliases aliases;
};

TEST(SshConfigHosts, ScansOnlyTheFirstPatternOfHostLines) {
  const ScanCase cases[] = {
      {"empty file", "", {}},
      {"indentation and wildcards", "Host bastion\n  Host web1 web2\nHost *\n",
       {"bastion", "web1"}},
      {"wildcard first pattern hides the rest", "Host *.internal jump\n", {}},
      {"wildcard later is never looked at", "Host jump *.internal\n", {"jump"}},
      {"duplicates stay", "Host db\nHost db\n", {"db", "db"}},
      {"no line feed after the last line", "Host a\nHost b", {"a", "b"}},
      {"CRLF", "Host a\r\nHost b c\r\n", {"a", "b"}},
      {"carriage return inside a line splits", "Host a\rb\n", {"a"}},
      {"byte-order mark hides the first line", "\xEF\xBB\xBFHost a\nHost b\n", {"b"}},
      {"lower-case keyword", "host a\nHOST b\n", {}},
      {"longer keyword", "Hostname a\nHostName b\nHosts c\n", {}},
      {"tab or equals after the keyword", "Host\ta\nHost=b\nHost= c\n", {}},
      {"keyword alone", "Host\nHost   \n", {}},
      {"white space runs before the pattern", "Host \t \xC2\xA0 a b\n", {"a"}},
      {"Unicode white space ends a pattern", "Host a\xE3\x80\x80" "b\n", {"a"}},
      {"Unicode white space trimmed at the start", "\xE2\x80\x83Host a\n", {"a"}},
      {"question and exclamation marks are plain", "Host web?\nHost !db\n",
       {"web?", "!db"}},
      {"other keywords ignored", "Include other\nMatch host x\n  HostName 10.0.0.1\n", {}},
      {"pattern kept verbatim", "Host Prod-DB.example:22\n", {"Prod-DB.example:22"}},
      {"non-ASCII alias", "Host s\xC3\xA9rveur\n", {"s\xC3\xA9rveur"}},
  };
  for (const ScanCase& c : cases) {
    EXPECT_EQ(internal::ssh_config_hosts(c.config), c.aliases) << c.what;
  }
}

TEST(SshConfigPath, PrefersTheVariableEvenWhenEmptyThenHome) {
  struct Case {
    const char* what;
    Settings settings;
    std::optional<std::string> path;
  } cases[] = {
      {"nothing set", {}, std::nullopt},
      {"home only", {.home = "/h"}, "/h/.ssh/config"},
      {"home with a trailing slash", {.home = "/h/"}, "/h//.ssh/config"},
      {"empty home", {.home = ""}, "/.ssh/config"},
      {"variable wins", {.ssh_config = "cfg", .home = "/h"}, "cfg"},
      {"empty variable wins", {.ssh_config = "", .home = "/h"}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(internal::ssh_config_path(c.settings), c.path) << c.what;
  }
}

TEST(HostInventory, JoinsTheAliasesOfAReadableUtf8File) {
  testing::TempDir dir;
  auto config = dir.write("config", "Host a\nHost *\nHost b\n").string();
  EXPECT_EQ(host_inventory({.ssh_config = config}), "a\nb");
  dir.write("home/.ssh/config", "Host h\n");
  EXPECT_EQ(host_inventory({.home = (dir.path() / "home").string()}), "h");

  auto not_utf8 = dir.write("latin1", "Host caf\xE9\nHost b\n").string();
  EXPECT_EQ(host_inventory({.ssh_config = not_utf8}), "");
  EXPECT_EQ(host_inventory({.ssh_config = (dir.path() / "missing").string()}), "");
  EXPECT_EQ(host_inventory({.ssh_config = dir.str()}), "");
  EXPECT_EQ(host_inventory({.ssh_config = "", .home = (dir.path() / "home").string()}), "");
  EXPECT_EQ(host_inventory({}), "");
}

}  // namespace
}  // namespace qor
