// Test helpers that read the rule tables the way the finders do, so that a
// new entry is tested without being written down again: every word a
// pattern names, in each spelling a rule may match, and its prefix words
// with the shortest bodies that follow them.

#ifndef QOR_TESTS_SANITIZE_TABLE_TEXTS_H_
#define QOR_TESTS_SANITIZE_TABLE_TEXTS_H_

#include <algorithm>
#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qor-sanitize/internal/pattern_facts.h"
#include "qor-sanitize/internal/rule.h"
#include "qor-sanitize/internal/strict_rules.h"
#include "qor-text/unicode_text.h"
#include "token_maker.h"

namespace qor::testing {

namespace facts = pattern_facts;

// Every word a rule's pattern names: the words its matches begin with, and
// those of each group, capturing or not, that is a finite set of words.
inline std::set<std::string> pattern_words(const Rule& rule) {
  std::string_view pattern = rule.pattern();
  bool fold = facts::folds_case(pattern);
  std::set<std::string> found;
  auto add = [&found](const facts::Words& words) {
    if (words.overflow) return;
    for (std::size_t i = 0; i < words.count; ++i) {
      if (!words[i].empty()) found.emplace(words[i]);
    }
  };
  add(facts::prefix(pattern).words);
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern[i] == '\\') {
      i += 2;
    } else if (pattern[i] == '[') {
      i = facts::detail::class_end(pattern, i);
    } else {
      if (pattern[i] == '(') {
        facts::Element group = facts::element_at(pattern, i);
        if (group.kind == facts::Element::Kind::GROUP) {
          add(facts::words(group.inner, fold || group.folds));
        }
      }
      ++i;
    }
  }
  return found;
}

// The spellings a finder must know of `word`: as written, in lower and
// upper case, capitalised, and with each folding letter in place of every
// "s" or "k", which "(?i)" matches too.
inline std::vector<std::string> spellings(std::string_view word) {
  std::string lower(word);
  std::string upper(word);
  for (char& c : lower) c = static_cast<char>(ascii_lower(c));
  for (char& c : upper) c = is_ascii_lower(c) ? static_cast<char>(c - 'a' + 'A') : c;
  std::string capitalised = lower;
  if (!capitalised.empty()) capitalised[0] = upper[0];
  std::string folded;
  for (char c : lower) {
    std::string_view folding = folding_letter_of(c);
    if (folding.empty()) {
      folded += c;
    } else {
      folded += folding;
    }
  }
  std::vector<std::string> all = {std::string(word), lower, upper, capitalised, folded};
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  return all;
}

// Each rule's prefix words in every spelling, each followed by a body of
// the fewest characters and by that body one character short.
inline std::vector<std::string> prefixed_bodies(std::span<const Rule> rules, TokenMaker& maker) {
  std::vector<std::string> texts;
  for (const Rule& rule : rules) {
    facts::Prefix prefix = facts::prefix(rule.pattern());
    if (prefix.words.overflow || !prefix.rest_known) continue;
    std::string body = maker.from_pattern(prefix.rest, TokenMaker::Length::LEAST);
    for (std::size_t i = 0; i < prefix.words.count; ++i) {
      for (const std::string& word : spellings(prefix.words[i])) {
        texts.push_back(word + body);
        if (!body.empty()) texts.push_back(word + body.substr(0, body.size() - 1));
      }
    }
  }
  return texts;
}

// One prefix of a token rule and the bodies drawn for it.
struct TokenFormat {
  std::string_view label;
  std::string prefix;
  std::string least;   // a body of the fewest characters the rule takes
  std::string longer;  // a body of a length drawn at random
};

// Every prefix word of the strict profile's token rules, the one table of
// its token formats.
inline std::vector<TokenFormat> strict_token_formats() {
  TokenMaker maker;
  std::vector<TokenFormat> formats;
  for (const Pass& pass : strict_passes()) {
    if (!pass.name().starts_with("vendor tokens")) continue;
    for (const Rule& rule : pass.rules()) {
      facts::Prefix prefix = facts::prefix(rule.pattern());
      for (std::size_t i = 0; i < prefix.words.count; ++i) {
        formats.push_back({rule.label(), std::string(prefix.words[i]),
                           maker.from_pattern(prefix.rest, TokenMaker::Length::LEAST),
                           maker.from_pattern(prefix.rest, TokenMaker::Length::ANY)});
      }
    }
  }
  return formats;
}

}  // namespace qor::testing

#endif  // QOR_TESTS_SANITIZE_TABLE_TEXTS_H_
