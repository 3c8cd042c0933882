// A redaction rule: a labelled pattern, compiled on first use onto RE2 and
// then shared read-only by every thread for the life of the process.
//
// Matching follows the rules' own semantics: leftmost-first alternation,
// greedy and lazy quantifiers, Unicode "\s", simple case folding under
// "(?i)", "^" and "$" at the ends of the text only, and a Unicode "\b" at
// either end of a pattern. Every search is linear in the length of the text:
// a leading "\b" is matched as one consumed context character in front of
// the match (the search starts one character before the resume point), and
// a trailing "\b" moves the match end back to the last boundary within the
// run the pattern matched, which needs a minimum body length per group (see
// the constructor). A rule with a candidate finder skips the search: it
// tries anchored matches only where the finder points (candidates.h).
//
// A built-in pattern that does not compile is a programming error: the
// first use of the rule throws std::logic_error carrying the rule's label.

#ifndef QOR_SANITIZE_RULE_H_
#define QOR_SANITIZE_RULE_H_

#include <cstddef>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qor-sanitize/candidates.h"

namespace qor {

// The groups of one match; group 0 is the whole match. A group that took no
// part in the match is empty with a null data pointer.
class RuleMatch {
 public:
  std::string_view operator[](std::size_t group) const { return groups_[group]; }
  std::size_t group_count() const { return groups_.size(); }

 private:
  friend class Rule;
  std::vector<std::string_view> groups_;
};

// Appends the replacement for one match to `out`.
using Replacer = std::function<void(const RuleMatch& match, std::string& out)>;

class Rule {
 public:
  // `candidates`, when given, must report every place a match can start.
  // `body_minimums` is only for a pattern that ends in "\b": each of its
  // groups is an alternative's body, which the trailing boundary may shorten
  // down to the given number of characters but not below.
  constexpr Rule(std::string_view label, std::string_view pattern,
                 CandidateFinder candidates = nullptr,
                 std::span<const std::size_t> body_minimums = {})
      : label_(label), pattern_(pattern), candidates_(candidates), body_minimums_(body_minimums) {}
  Rule(const Rule&) = delete;
  Rule& operator=(const Rule&) = delete;

  std::string_view label() const { return label_; }
  std::string_view pattern() const { return pattern_; }

  // Finds the leftmost match that starts at or after byte offset `pos`.
  bool find(std::string_view text, std::size_t pos, RuleMatch* match) const;

  // Whether `text` contains a match anywhere.
  bool contains(std::string_view text) const;

  // Replaces every match, left to right, never overlapping. Returns false
  // and leaves `out` alone when there is no match; otherwise `out` receives
  // the whole new text.
  bool replace_all(std::string_view text, std::string_view replacement, std::string* out) const;
  bool replace_all(std::string_view text, const Replacer& replacer, std::string* out) const;

 private:
  struct Compiled;
  const Compiled& compiled() const;
  bool search(const Compiled& compiled, std::string_view text, std::size_t pos,
              RuleMatch* match) const;
  bool match_at(const Compiled& compiled, std::string_view text, std::size_t start,
                RuleMatch* match) const;
  bool end_at_trailing_boundary(std::string_view text, RuleMatch* match) const;

  std::string_view label_;
  std::string_view pattern_;
  CandidateFinder candidates_;
  std::span<const std::size_t> body_minimums_;
  mutable std::once_flag compile_once_;
  mutable const Compiled* compiled_ = nullptr;
};

}  // namespace qor

#endif  // QOR_SANITIZE_RULE_H_
