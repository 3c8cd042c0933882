// What the compile-time reader takes from a pattern: the words its matches
// begin with, what follows them, the characters a part can hold and the
// fewest it takes. A finder that read too little would miss, one that read
// too much would reject matches; both show here before the never-miss check
// has to find them.

#include "qor-sanitize/internal/pattern_facts.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "qor-sanitize/internal/rules.h"

namespace qor {
namespace {

namespace facts = pattern_facts;

std::vector<std::string> listed(const facts::Words& words) {
  std::vector<std::string> list;
  for (std::size_t i = 0; i < words.count; ++i) list.emplace_back(words[i]);
  return list;
}

using List = std::vector<std::string>;

TEST(PatternFactsTest, ReadsTheWordsAMatchBeginsWith) {
  struct Case {
    std::string_view pattern;
    List words;
    bool whole;
    std::string_view rest;
  };
  const Case cases[] = {
      {R"re(\bsk-((?:proj-)?[A-Za-z0-9_-]{8,})\b)re", {"sk-proj-", "sk-"}, false,
       R"re([A-Za-z0-9_-]{8,})\b)re"},
      {R"re(\bgh[pousr]_([A-Za-z0-9]{8,}))re", {"gho_", "ghp_", "ghr_", "ghs_", "ghu_"}, false,
       R"re([A-Za-z0-9]{8,}))re"},
      {R"re(A(?:KI|SI)A)re", {"AKIA", "ASIA"}, true, ""},
      {R"re((?i)(https?://x\.)(a))re", {"https://x.a", "http://x.a"}, true, ""},
      {R"re(ab?c+d)re", {"ab", "a"}, false, "c+d"},
      {R"re((?:ab|c[x]+)d)re", {"ab", "c"}, false, ""},
      {R"re(x(?i:ab)c)re", {"x"}, false, "(?i:ab)c"},
      {R"re(\x41\u{42}\.)re", {"AB."}, true, ""},
      {R"re([a-z]x)re", {""}, false, "[a-z]x"},
  };
  for (const Case& c : cases) {
    facts::Prefix prefix = facts::prefix(c.pattern);
    EXPECT_EQ(listed(prefix.words), c.words) << c.pattern;
    EXPECT_EQ(prefix.words.whole, c.whole) << c.pattern;
    EXPECT_EQ(prefix.rest, c.rest) << c.pattern;
  }
}

TEST(PatternFactsTest, ReadsTheWordsOfAGroup) {
  EXPECT_EQ(listed(facts::words(facts::group(AUTH_HEADER.pattern(), 1), true)),
            (List{"authorization", "proxy-authorization", "cookie", "set-cookie"}));
  facts::Words labels = facts::words(facts::group(LABELLED_SECRET.pattern(), 1), true);
  EXPECT_TRUE(labels.whole);
  EXPECT_EQ(labels.longest(), std::string_view("client-key-data").size());
  for (std::string_view label : {"api_key", "api-key", "apikey", "client_keydata", "set-cookie"}) {
    EXPECT_TRUE(labels.contains(label)) << label;
  }
  EXPECT_FALSE(labels.contains("api__key"));
}

TEST(PatternFactsTest, ReadsClassesAndCounts) {
  facts::CharClass token = facts::chars_of(R"re([A-Za-z0-9._~+/=-]{8,})re", true);
  for (char c : std::string_view("Az09._~+/=-")) EXPECT_TRUE(token.contains(c)) << c;
  for (char c : std::string_view(" @:\"")) EXPECT_FALSE(token.contains(c)) << c;
  EXPECT_TRUE(token.has_long_s());
  EXPECT_TRUE(token.has_kelvin());
  EXPECT_FALSE(token.has_other_non_ascii());

  facts::CharClass userinfo = facts::chars_of(R"re([^/\s@]+)re", false);
  for (char c : std::string_view("/@ \t\n\v\f\r")) EXPECT_FALSE(userinfo.contains(c)) << c;
  EXPECT_TRUE(userinfo.contains('a'));
  EXPECT_TRUE(userinfo.has_other_non_ascii());

  EXPECT_EQ(facts::min_chars(R"re((a|bc)d{3,}(?:e)?f*[gh]{2})re"), 1u + 3 + 2);
  EXPECT_EQ(facts::min_chars(R"re(ab)c)d)re"), 4u);  // a group closed from outside
  EXPECT_EQ(facts::part(R"re(\b(x)[a-z]*://)re", 2), "[a-z]*");
  EXPECT_EQ(facts::after_part(R"re(\b(x)[a-z]*://)re", 2), "://");
  EXPECT_EQ(facts::alternative("a|b)c|d", 1), "b");
  EXPECT_EQ(facts::alternative("ab)c|d", 1), "");
}

TEST(PatternFactsTest, ReadsTheCharactersAMatchBeginsWith) {
  struct Case {
    std::string_view fragment;
    std::string_view first;  // ASCII members, in order
    bool may_be_empty;
  };
  const Case cases[] = {
      {R"re([a-c]+x)re", "abc", false},
      {R"re(\b(?:[0-9]+/)*?(?:x|yz)/)re", "0123456789xy", false},
      {R"re(a?b|c*)re", "abc", true},
      {R"re((?:a|)b)re", "ab", false},
      {R"re(a)c)re", "a", false},
      {"", "", true},
  };
  for (const Case& c : cases) {
    facts::FirstChars first = facts::first_chars(c.fragment, false);
    std::array<char, 128> members = first.chars.ascii_members();
    std::string_view listed(members.data(), first.chars.ascii_count());
    EXPECT_EQ(listed, c.first) << c.fragment;
    EXPECT_EQ(first.may_be_empty, c.may_be_empty) << c.fragment;
  }
  // A group closed from outside may be repeated: anything may follow.
  EXPECT_EQ(facts::first_chars(R"re()c)re", false).chars.ascii_count(), 128u);
  facts::FirstChars folded = facts::first_chars("(?:s|k)", true);
  EXPECT_TRUE(folded.chars.contains('S') && folded.chars.has_long_s() && folded.chars.has_kelvin());
}

TEST(PatternFactsTest, ReadsTheRangesOfAClass) {
  facts::Ranges ranges = facts::class_ranges(R"re([\x00-\x08\x0B\u{061C}é-ë])re");
  ASSERT_FALSE(ranges.unreadable);
  ASSERT_EQ(ranges.count, 4u);
  EXPECT_EQ(ranges.first[0], 0u);
  EXPECT_EQ(ranges.last[0], 8u);
  EXPECT_EQ(ranges.first[1], 0x0Bu);
  EXPECT_EQ(ranges.first[2], 0x061Cu);
  EXPECT_EQ(ranges.first[3], 0xE9u);
  EXPECT_EQ(ranges.last[3], 0xEBu);
  EXPECT_TRUE(facts::class_ranges(R"re([^a])re").unreadable);
}

TEST(PatternFactsTest, LiteralPrefixIsWhatEveryMatchStartsWith) {
  EXPECT_EQ(facts::literal_prefix(R"re(\bdp\.(?:pt|st)\.[a-z]{4})re").view(), "dp.");
  EXPECT_EQ(facts::literal_prefix(R"re(\bgh[pousr]_)re").view(), "gh");
  EXPECT_EQ(facts::literal_prefix(R"re((a|ab)(b))re").view(), "ab");
  EXPECT_EQ(facts::literal_prefix(R"re((?i)abc)re").view(), "");
  EXPECT_EQ(facts::literal_prefix(R"re(a|b)re").view(), "");
}

}  // namespace
}  // namespace qor
