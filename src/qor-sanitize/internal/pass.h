// A redaction pass: rules and the candidate finder that tells them where a
// match can start, so that RE2 only runs, anchored, at those places instead
// of crossing the whole text once per rule. Both redaction profiles are
// lists of passes; each pass reads the previous pass's output.
//
// At each candidate the pass tries its rules in their order; the first that
// matches decides, and its rewrite (rule.h) replaces the match or leaves it
// as it is. Either way the pass goes on after the match, so matches never
// overlap and a pass is one left-to-right scan.
//
// A finder must never miss: every position at or after `pos` where a rule
// of its pass has a match must be returned as a candidate start, or lie in
// a span that a failed candidate lets the search skip (up to its `resume`).
// Candidates come in increasing order. Each call scans forward from `pos`
// to the candidate it returns, or a few bytes past it, and looks back only
// over what belongs to that candidate (the white space and the name before
// a separator), so that a whole pass stays linear. A finder may report more
// than the rules match: RE2 decides.
//
// Two kinds of candidate, for passes of one rule, say more. A certain one is
// a whole match, [start, resume), of a pattern without groups, checked by
// the finder itself. A search one says only that no match starts before
// `start`: the rule searches from there, for a pattern without "\b" at its
// ends whose starts a finder cannot point at in linear time.

#ifndef QOR_SANITIZE_INTERNAL_PASS_H_
#define QOR_SANITIZE_INTERNAL_PASS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "qor-base/lifetime_bound.h"
#include "qor-sanitize/internal/rule.h"
#include "qor-text/unicode_text.h"

namespace qor {

struct Candidate {
  enum class Kind { ANCHORED, CERTAIN, SEARCH };

  std::size_t start;   // where to try an anchored match
  std::size_t resume;  // where to look on when no rule matches there
  Kind kind = Kind::ANCHORED;
  // The pass's rules outside [first_rule, last_rule] have no match at
  // `start`: a finder that knows which rules it found there says so, and a
  // pass of many rules tries only those.
  std::size_t first_rule = 0;
  std::size_t last_rule = SIZE_MAX;
  // Whether the finder has applied the pass's start check at `start`,
  // which the pass then need not do again.
  bool start_checked = false;
};

// A pass's finder, and the bytes it looks for first when every match of
// the pass holds one of them: a text without any has no candidate, and the
// pass need not run over it.
struct CandidateFinder {
  std::optional<Candidate> (*next)(std::string_view text, std::size_t pos);
  const ByteSet* anchors = nullptr;  // none: any text may hold a match
};

// Whether a match may start at byte offset `pos` of `text`: what a pass
// knows of the text before a match beyond a "\b", which a pattern cannot
// look back at.
using StartCheck = bool (*)(std::string_view text, std::size_t pos);

// A match of one of a pass's rules.
struct PassMatch {
  const Rule* rule;
  RuleMatch match;
};

class Pass {
 public:
  // When `starts_at` is given, a match of the rules starts only where it
  // holds.
  constexpr Pass(std::string_view name, const CandidateFinder& finder QOR_LIFETIME_BOUND,
                 std::span<const Rule> rules, StartCheck starts_at = nullptr)
      : name_(name), finder_(&finder), rules_(rules), starts_at_(starts_at) {}

  std::string_view name() const { return name_; }
  const CandidateFinder& finder() const { return *finder_; }
  std::span<const Rule> rules() const { return rules_; }
  StartCheck start_check() const { return starts_at_; }

  // False when a text holding `held` cannot hold a match.
  bool may_match(const HeldBytes& held) const {
    return finder_->anchors == nullptr || held.any_of(*finder_->anchors);
  }

  // The first match that starts at or after `pos`.
  std::optional<PassMatch> find(std::string_view text QOR_LIFETIME_BOUND, std::size_t pos) const;

  // Rewrites every match, left to right. Returns the new text, or nullopt
  // when no rewrite changes anything and the text stays as it is.
  std::optional<std::string> apply(std::string_view text) const;

 private:
  std::string_view name_;
  const CandidateFinder* finder_;
  std::span<const Rule> rules_;
  StartCheck starts_at_;
};

// Runs `passes` in order over `text`, each on the previous one's output.
// The caller's text is read until a pass changes it, and every output is
// freed as soon as the next one is whole.
class PassChain {
 public:
  explicit PassChain(std::string_view text QOR_LIFETIME_BOUND) : current_(text) {}

  void run(const Pass& pass) {
    if (may_hold(pass.finder().anchors)) keep(pass.apply(current_));
  }
  void run(std::span<const Pass> passes) {
    for (const Pass& pass : passes) run(pass);
  }
  // A pass of its own kind, whose matches each hold one of `anchors`: the
  // new text, or nullopt when nothing changes.
  void run(std::optional<std::string> (*pass)(std::string_view text), const ByteSet& anchors) {
    if (may_hold(&anchors)) keep(pass(current_));
  }

  std::string take();

 private:
  // Over a short text a pass costs more to start than to scan, so one look
  // at the bytes it holds spares the passes whose anchors it lacks. A long
  // text is looked at once, as it came: the look costs about one pass's
  // scan, and spares every pass whose anchors the text lacks as long as no
  // pass changes it. A text that secrets or markup changed holds nearly
  // every anchor, and another look would cost a scan per change.
  static constexpr std::size_t SHORT_TEXT = 1024;

  // False when the text holds none of `anchors` (none: any text may match).
  bool may_hold(const ByteSet* anchors) {
    if (anchors == nullptr) return true;
    if (!held_) {
      if (changed_ && current_.size() > SHORT_TEXT) return true;
      held_.emplace(current_);
    }
    return held_->any_of(*anchors);
  }
  void keep(std::optional<std::string> changed);

  std::string_view current_;
  std::string latest_;
  std::optional<HeldBytes> held_;  // of current_, once looked at
  bool changed_ = false;           // whether a pass has changed the text
};

namespace internal {

// Every character start and the end of the text: the finder that cannot
// miss, against which the tests hold the others.
extern const CandidateFinder EVERY_POSITION;

}  // namespace internal

}  // namespace qor

#endif  // QOR_SANITIZE_INTERNAL_PASS_H_
