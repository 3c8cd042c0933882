// The "Host " line scanner over configuration texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qor-companion/ssh_hosts.h"

namespace qor {
namespace {

using Aliases = std::vector<std::string>;

// One configuration text with the aliases it must yield, in file order; what labels the case in a
// failure.
struct ScanCase {
  const char* what;
  std::string config;
  Aliases aliases;
};

// After leading white space is dropped, a line counts only if it starts with exactly "Host ", case
// and space included, so "Host\ta" and a line behind a byte-order mark yield nothing. The first
// pattern runs to the next white space, Unicode kinds included, and is dropped if it contains "*".
// So "Host *.internal jump" gives nothing, while "Host jump *.internal" gives "jump".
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
    // Vectors compare by order and count, so a scanner that sorted or merged aliases would fail on
    // "db", "db".
    EXPECT_EQ(ssh_config_hosts(c.config), c.aliases) << c.what;
  }
}

}  // namespace
}  // namespace qor
