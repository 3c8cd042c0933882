// Test helpers that read the rule tables the way the finders do, so that a
// new entry is tested without being written down again: every word a
// pattern names, in each spelling a rule may match, and the shortest text
// a pattern's elements take after its prefix words.

#ifndef QOR_TESTS_SANITIZE_TABLE_TEXTS_H_
#define QOR_TESTS_SANITIZE_TABLE_TEXTS_H_

#include <algorithm>
#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qor-sanitize/internal/folded_text.h"
#include "qor-sanitize/internal/pattern_facts.h"
#include "qor-sanitize/internal/rule.h"
#include "qor-text/unicode_text.h"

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
    if (c == 's') {
      folded += LONG_S;
    } else if (c == 'k') {
      folded += KELVIN;
    } else {
      folded += c;
    }
  }
  std::vector<std::string> all = {std::string(word), lower, upper, capitalised, folded};
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  return all;
}

// A member of a class for the `n`th character of a run: an ASCII letter or
// digit where the class has one, and a different one each time, so that a
// run reads as a token and not as filler.
inline char class_member(const facts::CharClass& chars, std::size_t n) {
  std::string members;
  for (char c = '!'; c < 0x7F; ++c) {
    if (chars.contains(c) && is_ascii_alnum(c)) members += c;
  }
  if (members.empty()) {
    for (char c = '!'; c < 0x7F; ++c) {
      if (chars.contains(c)) members += c;
    }
  }
  return members.empty() ? 'a' : members[n % members.size()];
}

// The shortest text `fragment` matches, built element by element: each
// character or class as often as its quantifier's minimum, and each group
// by its first alternative.
inline std::string shortest_text(std::string_view fragment, std::size_t* counter) {
  std::string text;
  std::string_view first = facts::alternative(fragment, 0);
  for (std::size_t i = 0; i < first.size();) {
    facts::Element e = facts::element_at(first, i);
    for (std::size_t k = 0; k < e.min; ++k) {
      if (e.kind == facts::Element::Kind::CHAR) {
        text += facts::detail::encode(e.c).view();
      } else if (e.kind == facts::Element::Kind::CLASS) {
        text += class_member(e.chars, (*counter)++);
      } else if (e.kind == facts::Element::Kind::GROUP) {
        text += shortest_text(e.inner, counter);
      }
    }
    if (e.kind == facts::Element::Kind::UNKNOWN || e.kind == facts::Element::Kind::END_OF_GROUP) {
      break;
    }
    i = e.end;
  }
  return text;
}

// The shortest body that follows each of a rule's prefix words, or none
// when its words are not read as a prefix.
inline std::string shortest_body(const Rule& rule) {
  facts::Prefix prefix = facts::prefix(rule.pattern());
  if (!prefix.rest_known) return {};
  std::size_t counter = 0;
  return shortest_text(prefix.rest, &counter);
}

// Each rule's prefix words, each followed by the shortest body and by that
// body one character short.
inline std::vector<std::string> prefixed_bodies(std::span<const Rule> rules) {
  std::vector<std::string> texts;
  for (const Rule& rule : rules) {
    facts::Prefix prefix = facts::prefix(rule.pattern());
    if (prefix.words.overflow || !prefix.rest_known) continue;
    std::string body = shortest_body(rule);
    for (std::size_t i = 0; i < prefix.words.count; ++i) {
      for (const std::string& word : spellings(prefix.words[i])) {
        texts.push_back(word + body);
        if (!body.empty()) texts.push_back(word + body.substr(0, body.size() - 1));
      }
    }
  }
  return texts;
}

}  // namespace qor::testing

#endif  // QOR_TESTS_SANITIZE_TABLE_TEXTS_H_
