// The translation into RE2 syntax and what it reads from a pattern: the
// word boundaries at its ends and the fewest characters each group can
// match, which the trailing boundary relies on.

#include "qor-sanitize/internal/pattern_syntax.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "qor-sanitize/internal/rules.h"
#include "qor-text/unicode_text.h"

namespace qor {
namespace {

using Minimums = std::vector<std::size_t>;

Minimums group_min_chars(std::string_view pattern) {
  Expected<Re2Pattern, PatternError> translated = translate_pattern(pattern);
  return translated ? translated->group_min_chars : Minimums{999};
}

TEST(PatternSyntaxTest, ReadsTheFewestCharactersOfEachGroup) {
  struct Case {
    std::string_view pattern;
    Minimums minimums;
  };
  const Case cases[] = {
      {R"re((a)(bc)(d*)(e+)(f?)(g{3})(h{2,})(i{0,5}))re", {1, 2, 0, 1, 0, 3, 2, 0}},
      {R"re((ab|c)(?:x|yz)((d)|ef))re", {1, 1, 1}},
      {R"re(([^"\\\r\n]{2,}?)(\u{061C}\x0B\s.))re", {2, 4}},
      {R"re((?i)\b(\u{00E9}t\u{00E9})\b)re", {3}},
      {R"re(((a)(b)?)c)re", {1, 1, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(group_min_chars(c.pattern), c.minimums) << c.pattern;
}

// The bodies of the vendor key rules: what the trailing boundary may
// shorten each down to.
TEST(PatternSyntaxTest, VendorKeyBodyMinimumsComeFromThePattern) {
  Minimums minimums;
  for (const Rule& rule : VENDOR_KEYS) {
    Minimums own = group_min_chars(rule.pattern());
    ASSERT_EQ(own.size(), 1u) << rule.label();
    minimums.push_back(own[0]);
  }
  EXPECT_EQ(minimums, (Minimums{8, 8, 8, 8, 8, 8, 8, 12, 20}));
}

TEST(PatternSyntaxTest, LiftsBoundariesAtTheEndsOnly) {
  Expected<Re2Pattern, PatternError> both = translate_pattern(R"re((?i)\b(ab)\s+c\b)re");
  ASSERT_TRUE(both);
  EXPECT_EQ(both->flags, "(?i)");
  EXPECT_TRUE(both->leading_word_boundary);
  EXPECT_TRUE(both->trailing_word_boundary);
  EXPECT_EQ(both->body, "(ab)[" + std::string(WHITE_SPACE_CLASS) + "]+c");
  EXPECT_FALSE(translate_pattern(R"re(a\bb)re"));
  EXPECT_FALSE(translate_pattern(R"re(a{2)re"));
  EXPECT_FALSE(translate_pattern(R"re((a)re"));
}

// The body's parts, a group alone in brackets; "" without parts.
std::string parts_of(std::string_view pattern) {
  Expected<Re2Pattern, PatternError> translated = translate_pattern(pattern);
  if (!translated) return "untranslatable";
  std::string shown;
  const std::vector<Re2Part>& parts = translated->parts;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::size_t end = i + 1 < parts.size() ? parts[i + 1].start : translated->body.size();
    std::string text = translated->body.substr(parts[i].start, end - parts[i].start);
    if (!shown.empty()) shown += " ";
    shown += parts[i].whole_group ? "[" + text + "]" : text;
  }
  return shown;
}

TEST(PatternSyntaxTest, MarksPartsOnlyWhereTheirEndsTellTheirGroups) {
  struct Case {
    std::string_view pattern;
    std::string parts;
  };
  const std::string white_space = "[" + std::string(WHITE_SPACE_CLASS) + "]";
  const Case cases[] = {
      {R"re((a)(b))re", "[(a)] [(b)]"},
      {R"re((a)[^x]*)re", "[(a)] [^x]*"},
      {R"re((a)(?:b|c))re", "[(a)] (?:b|c)"},
      {R"re((?i)\b(a)(b\s)\b)re", "[(a)] [(b" + white_space + ")]"},
      {R"re(^(a)$)re", "^ [(a)] $"},
      {R"re(ab(c)d\.e(f))re", "ab [(c)] d\\.e [(f)]"},
      {R"re((a)(b)*)re", "[(a)] (b)*"},  // a repeated group reports its last round
      {R"re((a)(b)?)re", "[(a)] (b)?"},
      {R"re((a)(?:(b)))re", "[(a)] (?:(b))"},  // the group is not the whole part
      {R"re((a)((b)c))re", "[(a)] ((b)c)"},    // a group inside the part
      {R"re((a)|(b))re", ""},
      {R"re((ab))re", ""},
      {R"re(\b(a))re", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(parts_of(c.pattern), c.parts) << c.pattern;
}

TEST(PatternSyntaxTest, LabelledSecretsIsReadByItsThreeGroups) {
  std::string parts = parts_of(LABELLED_SECRET.pattern());
  EXPECT_TRUE(parts.starts_with("[(password|")) << parts;
  EXPECT_TRUE(parts.ends_with(R"re(] [("[^"\r\n]*"|'[^'\r\n]*'|[^)re" +
                              std::string(WHITE_SPACE_CLASS) + ",;]+)]"))
      << parts;
  std::string white_space = "[" + std::string(WHITE_SPACE_CLASS) + "]";
  EXPECT_NE(parts.find(")] [(" + white_space + "*[=:]" + white_space + "*)] [("), std::string::npos)
      << parts;
}

}  // namespace
}  // namespace qor
