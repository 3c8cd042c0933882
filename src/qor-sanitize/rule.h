// A redaction rule: a labelled pattern, compiled onto RE2 the first time a
// text offers it a place to match, then shared read-only by every thread for
// the life of the process.
//
// Matching follows the rules' own semantics: leftmost-first alternation,
// greedy and lazy quantifiers, Unicode "\s", simple case folding under
// "(?i)", "^" and "$" at the ends of the text only, and a Unicode "\b" at
// either end of a pattern. A rule with a candidate finder (candidates.h)
// runs RE2 only anchored, at the places the finder points to, with the
// forward program alone; a text in which the finder finds nothing never
// compiles the rule. A leading "\b" is checked at the candidate; a trailing
// "\b" moves the match end back to the last boundary within the body group
// that ends the match, but not below the fewest characters that group can
// match, which is read from the pattern. Both need a finder. A rule without
// a finder searches the text with RE2 directly.
//
// An anchored match of a pattern with a tail (pattern_syntax.h) takes the
// groups before the tail from a match of the rest alone and only the end of
// the tail from RE2's DFA, falling back on the whole pattern where the tail
// fails; the groups are RE2's own, and a long match no longer costs RE2's
// slowest matcher over its whole length.
//
// Failures: a built-in pattern that does not translate or compile is a
// programming error, and its first use throws std::logic_error carrying the
// rule's label. Everything else has a value: no match is std::nullopt or
// false. Outputs are return values.

#ifndef QOR_SANITIZE_RULE_H_
#define QOR_SANITIZE_RULE_H_

#include <array>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "qor-sanitize/candidates.h"

namespace qor {

// The groups of one match; group 0 is the whole match. A group that took no
// part in the match is empty with a null data pointer.
class RuleMatch {
 public:
  static constexpr std::size_t MAX_GROUPS = 16;

  std::string_view operator[](std::size_t group) const { return groups_[group]; }
  std::size_t group_count() const { return count_; }

 private:
  friend class Rule;
  std::array<std::string_view, MAX_GROUPS> groups_;
  std::size_t count_ = 0;
};

// Appends the replacement for one match to `out`.
using Replacer = std::function<void(const RuleMatch& match, std::string* out)>;

class Rule {
 public:
  // `candidates`, when given, must report every place a match can start.
  constexpr Rule(std::string_view label, std::string_view pattern,
                 CandidateFinder candidates = nullptr)
      : label_(label), pattern_(pattern), candidates_(candidates) {}
  Rule(const Rule&) = delete;
  Rule& operator=(const Rule&) = delete;

  std::string_view label() const { return label_; }
  std::string_view pattern() const { return pattern_; }
  CandidateFinder candidates() const { return candidates_; }

  // The leftmost match that starts at or after byte offset `pos`.
  std::optional<RuleMatch> find(std::string_view text, std::size_t pos = 0) const;

  // Whether `text` contains a match anywhere.
  bool contains(std::string_view text) const;

  // Replaces every match, left to right, never overlapping. Returns the new
  // text, or nullopt when there is no match and the text stays as it is.
  std::optional<std::string> replace_all(std::string_view text,
                                         std::string_view replacement) const;
  std::optional<std::string> replace_all(std::string_view text, const Replacer& replacer) const;

 private:
  struct Compiled;
  const Compiled& compiled() const;
  std::optional<RuleMatch> match_at(std::string_view text, std::size_t start) const;
  std::optional<RuleMatch> search(std::string_view text, std::size_t pos) const;

  std::string_view label_;
  std::string_view pattern_;
  CandidateFinder candidates_;
  mutable std::once_flag compile_once_;
  mutable const Compiled* compiled_ = nullptr;
};

}  // namespace qor

#endif  // QOR_SANITIZE_RULE_H_
