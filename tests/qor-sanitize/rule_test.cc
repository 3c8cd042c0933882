// A rule reads the groups of an anchored match part by part when its
// pattern is a concatenation of parts: each part's own match, from where the
// last one ended. That must give the very groups RE2 reports for the whole
// pattern, also where an earlier part's first choice, one part back or
// more, leaves a later one nothing to match and another choice does. Each
// pattern is held, at every start in many texts, anchored and searching,
// against RE2 searching it.

#include "qor-sanitize/internal/rule.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <optional>
#include <string>
#include <vector>

#include "qor-sanitize/internal/pass.h"
#include "qor-sanitize/internal/pattern_syntax.h"

namespace qor {
namespace {

// Every pattern has parts; the comments say what an earlier part's first
// choice does to a later one.
const Rule RULES[] = {
    {"alternative", "(a|ab)(b)"},          // "a" first
    {"greedy", "(a*)(a)"},                 // eats the tail
    {"lazy", "(a*?)(ab)"},                 // takes too little
    {"repeated group", "((?:a|b)*)(b+)"},  // eats the tail
    {"last iteration", "(a|b)*(b)"},       // eats the tail
    {"optional head", "(:)?(a|ab)(b)"},    // "a" first
    {"empty tail", "(a+)(b?)"},
    {"plain tail", "(\\s*)(:+)[^:]*"},
    {"alternatives in the tail", "(a)(?:b|ab)"},
    {"end of text", "(a|ab)(b*)$"},
    {"folded", "(?i)(A|AB)(B)"},
    {"three groups", "(a|ab)(b|ba)(a)"},     // "a", then "b", first
    {"plain parts between", "a(b*):(b|ab)"},  // eats the last part
    {"groups within a part", "(a)((b)|ab)(b)"},
    {"repeated part", "(a)(b)*(b)"},         // eats the last part
    {"two parts back", "(a|ab)(b)(:)"},      // "a" first, then the first "b"
    {"plain part back", "(a|ab)b*(:)"},       // "a" first, then all of "b*"
};

// Each group as "offset:text", or "-" when it took no part.
using Groups = std::vector<std::string>;

std::string group_text(std::string_view text, const char* data, std::size_t size) {
  if (data == nullptr) return "-";
  return std::to_string(data - text.data()) + ":" + std::string(data, size);
}

Groups groups_of(std::string_view text, const std::optional<RuleMatch>& match) {
  Groups groups;
  for (std::size_t i = 0; match && i < match->group_count(); ++i) {
    groups.push_back(group_text(text, (*match)[i].data(), (*match)[i].size()));
  }
  return groups;
}

Groups found_by_rule(const Rule& rule, std::string_view text, std::size_t pos) {
  Pass pass("every position", internal::EVERY_POSITION, std::span(&rule, 1));
  std::optional<PassMatch> found = pass.find(text, pos);
  return groups_of(text, found ? std::optional(found->match) : std::nullopt);
}

Groups found_by_search(const Rule& rule, std::string_view text, std::size_t pos) {
  return groups_of(text, rule.search(text, pos));
}

Groups found_by_re2(const RE2& re, std::string_view text, std::size_t pos) {
  std::vector<re2::StringPiece> pieces(1 + static_cast<std::size_t>(re.NumberOfCapturingGroups()));
  Groups groups;
  if (re.Match(text, pos, text.size(), RE2::UNANCHORED, pieces.data(),
               static_cast<int>(pieces.size()))) {
    for (const re2::StringPiece& piece : pieces) {
      groups.push_back(group_text(text, piece.data(), piece.size()));
    }
  }
  return groups;
}

// Every text of up to six characters over a small alphabet.
std::vector<std::string> all_short_texts() {
  static constexpr std::string_view ALPHABET = "ab: ";
  std::vector<std::string> texts = {""};
  for (std::size_t begin = 0, length = 0; length < 6; ++length) {
    std::size_t end = texts.size();
    for (std::size_t i = begin; i < end; ++i) {
      for (char c : ALPHABET) texts.push_back(texts[i] + c);
    }
    begin = end;
  }
  return texts;
}

TEST(RuleTest, GroupsReadPartByPartAreRe2sOwn) {
  std::vector<std::string> texts = all_short_texts();
  for (const Rule& rule : RULES) {
    Expected<Re2Pattern, PatternError> translated = translate_pattern(rule.pattern());
    ASSERT_TRUE(translated && !translated->parts.empty()) << rule.label();
    RE2 re(translated->flags + translated->body);
    for (const std::string& text : texts) {
      for (std::size_t pos = 0; pos <= text.size(); ++pos) {
        Groups expected = found_by_re2(re, text, pos);
        ASSERT_EQ(found_by_rule(rule, text, pos), expected)
            << rule.label() << " on \"" << text << "\" from " << pos;
        ASSERT_EQ(found_by_search(rule, text, pos), expected)
            << rule.label() << " searched in \"" << text << "\" from " << pos;
      }
    }
  }
}

}  // namespace
}  // namespace qor
