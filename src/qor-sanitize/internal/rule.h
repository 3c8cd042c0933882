// A redaction rule: a labelled pattern and what replaces its matches. The
// pattern is compiled onto RE2 the first time a text offers it a place to
// match, then shared read-only by every thread for the life of the process.
// Rules are constants of both redaction profiles; passes (pass.h) run them.
//
// Matching follows the rules' own semantics: leftmost-first alternation,
// greedy and lazy quantifiers, Unicode "\s", simple case folding under
// "(?i)", "^" and "$" at the ends of the text only, and a Unicode "\b" at
// either end of a pattern. Within a pass a rule is matched anchored, at the
// places its pass's finder points to, with RE2's forward program alone. A
// leading "\b" is checked at the start; a trailing "\b" moves the match end
// back to the last boundary within the body group that ends the match, but
// not below the fewest characters that group can match, which is read from
// the pattern. Rules without either can also search a text with RE2
// directly.
//
// An anchored match of a pattern of several parts (pattern_syntax.h) is
// read part by part: a part that is a group from RE2's DFA alone, another
// part's groups from a match of that part, falling back on the whole
// pattern where a part fails after the earlier ones; the groups are RE2's
// own, and a match does not cost RE2's slower matchers over its length.
//
// Failures: a built-in pattern that does not translate or compile is a
// programming error; its first use aborts the process with the rule's label.
// Everything else has a value: no match is std::nullopt or false.

#ifndef QOR_SANITIZE_INTERNAL_RULE_H_
#define QOR_SANITIZE_INTERNAL_RULE_H_

#include <array>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "qor-base/lifetime_bound.h"
#include "qor-sanitize/internal/pattern_facts.h"

namespace qor {

// The groups of one match; group 0 is the whole match. A group that took no
// part in the match is empty with a null data pointer.
class RuleMatch {
 public:
  // The whole match and the nine groups a replacement can name: a pass
  // copies a match a few times on its way, and each group it holds costs.
  static constexpr std::size_t MAX_GROUPS = 10;

  std::string_view operator[](std::size_t group) const { return groups_[group]; }
  std::size_t group_count() const { return count_; }
  // The whole text the match was found in, and the match's offsets in it.
  std::string_view text() const { return text_; }
  std::size_t start() const { return static_cast<std::size_t>(groups_[0].data() - text_.data()); }
  std::size_t end() const { return start() + groups_[0].size(); }

 private:
  friend class Rule;
  std::string_view text_;
  std::array<std::string_view, MAX_GROUPS> groups_;
  std::size_t count_ = 0;
};

// Appends what replaces `match` to `out`: the match itself to leave it as it
// is.
using Rewrite = void (*)(const RuleMatch& match, std::string* out);

class Rule {
 public:
  // A rule that only classifies: it has no replacement.
  constexpr Rule(std::string_view label, std::string_view pattern)
      : Rule(label, pattern, std::string_view(), nullptr) {}
  // Matches are replaced by `replacement`, in which "\1" to "\9" stand for
  // the text of the match's groups.
  constexpr Rule(std::string_view label, std::string_view pattern, std::string_view replacement)
      : Rule(label, pattern, replacement, nullptr) {}
  // Matches are replaced by what `rewrite` appends.
  constexpr Rule(std::string_view label, std::string_view pattern, Rewrite rewrite)
      : Rule(label, pattern, std::string_view(), rewrite) {}
  Rule(const Rule&) = delete;
  Rule& operator=(const Rule&) = delete;

  constexpr std::string_view label() const { return label_; }
  constexpr std::string_view pattern() const { return pattern_; }
  // The replacement text, empty for a rule with a rewrite of its own.
  constexpr std::string_view replacement() const { return replacement_; }
  // The bytes every match starts with, read from the pattern; often none.
  constexpr std::string_view literal_prefix() const { return literal_prefix_.view(); }

  // Whether a match may start at `start` as far as the byte there tells:
  // a pass asks it of each of its rules at each candidate, so it stays
  // inline and cheap.
  bool may_start_at(std::string_view text, std::size_t start) const {
    return first_.may_be_empty || (start < text.size() && first_.chars.may_begin_with(text[start]));
  }

  // The match that starts at byte offset `start`.
  std::optional<RuleMatch> match_at(std::string_view text QOR_LIFETIME_BOUND,
                                    std::size_t start) const;

  // The leftmost match at or after `pos` by RE2's own search, for a rule
  // without a "\b" at its ends, which only an anchored match can check.
  std::optional<RuleMatch> search(std::string_view text QOR_LIFETIME_BOUND,
                                  std::size_t pos = 0) const;

  // Whether `text` contains a match anywhere, by search.
  bool contains(std::string_view text) const;

  // The match [start, end) that a candidate finder has checked itself, of a
  // pattern without groups.
  RuleMatch certain_match(std::string_view text QOR_LIFETIME_BOUND, std::size_t start,
                          std::size_t end) const;

  // Appends the replacement of `match`, a match of this rule, to `out`.
  void rewrite(const RuleMatch& match, std::string* out) const;

 private:
  struct Compiled;

  constexpr Rule(std::string_view label, std::string_view pattern, std::string_view replacement,
                 Rewrite rewrite)
      : label_(label),
        pattern_(pattern),
        replacement_(replacement),
        rewrite_(rewrite),
        literal_prefix_(pattern_facts::literal_prefix(pattern)),
        first_(pattern_facts::first_chars(pattern_facts::body(pattern),
                                          pattern_facts::folds_case(pattern))) {}

  const Compiled& compiled() const;
  // The compiled rule, which must be able to search.
  const Compiled& searchable() const;

  std::string_view label_;
  std::string_view pattern_;
  std::string_view replacement_;
  Rewrite rewrite_;
  // What every match starts with, checked before the pattern is compiled.
  pattern_facts::Literal literal_prefix_;
  // The characters a match begins with, checked before RE2 runs.
  pattern_facts::FirstChars first_;
  mutable std::once_flag compile_once_;
  mutable const Compiled* compiled_ = nullptr;
};

}  // namespace qor

#endif  // QOR_SANITIZE_INTERNAL_RULE_H_
