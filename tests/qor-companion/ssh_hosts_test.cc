// The configuration path, the "Host " line scanner over configuration
// texts, and the inventory they make together.
#include "qor-companion/internal/ssh_hosts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace qor {
namespace {

using Aliases = std::vector<std::string>;

// The inventory that a scanner holding everything makes of `aliases`.
std::optional<HostInventory> inventory_of(const Aliases& aliases) {
  HostInventory inventory;
  for (const std::string& alias : aliases) {
    if (&alias != &aliases.front()) inventory.text += '\n';
    inventory.text += alias;
  }
  return inventory;
}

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
  EXPECT_EQ(host_inventory({.ssh_config = config}).text, "a\nb");
  dir.write("home/.ssh/config", "Host h\n");
  EXPECT_EQ(host_inventory({.home = (dir.path() / "home").string()}).text, "h");

  auto not_utf8 = dir.write("latin1", "Host caf\xE9\nHost b\n").string();
  EXPECT_EQ(host_inventory({.ssh_config = not_utf8}), HostInventory());
  EXPECT_EQ(host_inventory({.ssh_config = (dir.path() / "missing").string()}), HostInventory());
  EXPECT_EQ(host_inventory({.ssh_config = dir.str()}), HostInventory());
  EXPECT_EQ(host_inventory({.ssh_config = "", .home = (dir.path() / "home").string()}), HostInventory());
  EXPECT_EQ(host_inventory({}), HostInventory());
}

// A first pattern is held only up to 64 KiB: one longer is skipped, whether
// it comes whole or in pieces, and the lines after it count as before.
TEST(HostScanner, AFirstPatternLongerThan64KiBIsSkipped) {
  const std::string longest(64 * 1024, 'h');
  const std::string text = "Host " + longest + "\nHost " + longest + "x y\nHost after\n";
  const Aliases expected = {longest, "after"};
  EXPECT_EQ(internal::ssh_config_hosts(text), expected);
  for (std::size_t piece : {1u, 7u, 4096u, 65536u}) {
    internal::HostScanner scanner;
    for (std::size_t at = 0; at < text.size(); at += piece) {
      scanner.feed(std::string_view(text).substr(at, piece));
    }
    EXPECT_EQ(scanner.finish(), inventory_of(expected)) << "pieces of " << piece;
  }
}

// Only the first characters of the inventory are held, however many the
// aliases make; the others are counted, cut characters included.
TEST(HostScanner, HoldsTheInventoryUpToItsBudgetAndCountsTheRest) {
  const std::string text = "Host ab\nHost \xC3\xA9t\xC3\xA9\nHost c\n";
  const struct {
    std::size_t kept_chars;
    HostInventory inventory;
  } cases[] = {
      {100, {"ab\n\xC3\xA9t\xC3\xA9\nc", 0}},
      {8, {"ab\n\xC3\xA9t\xC3\xA9\nc", 0}},
      {7, {"ab\n\xC3\xA9t\xC3\xA9\n", 1}},
      {4, {"ab\n\xC3\xA9", 4}},
      {0, {"", 8}},
  };
  for (const auto& c : cases) {
    internal::HostScanner scanner(c.kept_chars);
    scanner.feed(text);
    EXPECT_EQ(scanner.finish(), c.inventory) << c.kept_chars;
  }
}

// The file is scanned as it is read, so lines, keywords, white space and
// multi-byte characters may be cut anywhere between two pieces.
TEST(HostScanner, PiecesCutAnywhereFindWhatTheWholeTextFinds) {
  const std::string texts[] = {
      "Host bastion\n  Host web1 web2\nHost *\nHost *.x jump\nHost db\nHost db",
      "\xE2\x80\x83Host a\xE3\x80\x80" "b\r\nHost\t\xC2\xA0x\nHost \xC2\xA0 s\xC3\xA9r\n",
      "Hostname a\nhost b\nHos\nHost \xF0\x9F\x98\x80 z\n\n\r\nHost \xE2\x80\xA8q*\nHost e\r",
      "Host \nHost  \xE2\x80\x89\nHost last",
  };
  for (const std::string& text : texts) {
    const Aliases whole = internal::ssh_config_hosts(text);
    ASSERT_FALSE(whole.empty()) << text;
    for (std::size_t first = 0; first <= text.size(); ++first) {
      for (std::size_t second = first; second <= text.size(); ++second) {
        internal::HostScanner scanner;
        scanner.feed(std::string_view(text).substr(0, first));
        scanner.feed(std::string_view(text).substr(first, second - first));
        scanner.feed(std::string_view(text).substr(second));
        EXPECT_EQ(scanner.finish(), inventory_of(whole)) << text << " cut at " << first << ", " << second;
      }
    }
  }
}

// Reading a file whole would refuse it for one invalid byte anywhere, so an
// invalid byte in a later piece discards the aliases found before it.
TEST(HostScanner, InvalidUtf8AnywhereGivesNoAliases) {
  const std::string texts[] = {
      "Host a\nHost b\n\xFF",               // a byte that starts nothing
      "Host a\nHost b\xC3",                 // cut off by the end of the text
      "Host a\nHost b\xE3\x80",             // the same, two bytes in
      "Host a\xC3(\n",                      // a lead without its continuation
      "Host a\nHost \xED\xA0\x80\n",       // a surrogate
      "Host a\nHost \xC0\x80\n",           // an overlong form
      "Host a\nHost \xF4\x90\x80\x80\n",   // beyond U+10FFFF
      "Host a\nHost \x80\n",               // a lone continuation byte
  };
  for (const std::string& text : texts) {
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      internal::HostScanner scanner;
      scanner.feed(std::string_view(text).substr(0, cut));
      scanner.feed(std::string_view(text).substr(cut));
      EXPECT_EQ(scanner.finish(), std::nullopt) << text << " cut at " << cut;
    }
  }
  internal::HostScanner scanner;
  EXPECT_FALSE(scanner.feed("Host a\n\xFF"));
  EXPECT_FALSE(scanner.feed("Host b\n"));
  EXPECT_EQ(scanner.finish(), std::nullopt);
}

}  // namespace
}  // namespace qor
