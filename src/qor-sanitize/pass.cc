#include "qor-sanitize/internal/pass.h"

#include <algorithm>

#include "qor-text/unicode_text.h"

namespace qor {

std::optional<PassMatch> Pass::find(std::string_view text, std::size_t pos) const {
  while (std::optional<Candidate> candidate = finder_->next(text, pos)) {
    switch (candidate->kind) {
      case Candidate::Kind::CERTAIN:
        return PassMatch{&rules_[0], rules_[0].certain_match(text, candidate->start,
                                                             candidate->resume)};
      case Candidate::Kind::SEARCH:
        if (std::optional<RuleMatch> match = rules_[0].search(text, candidate->start)) {
          return PassMatch{&rules_[0], *match};
        }
        return std::nullopt;
      case Candidate::Kind::ANCHORED:
        if (starts_at_ != nullptr && !candidate->start_checked &&
            !starts_at_(text, candidate->start)) {
          pos = candidate->resume;
          continue;
        }
        std::size_t first = candidate->first_rule;
        std::size_t last = std::min(candidate->last_rule, rules_.size() - 1);
        for (const Rule& rule : rules_.subspan(first, last + 1 - first)) {
          if (!rule.may_start_at(text, candidate->start)) continue;
          if (std::optional<RuleMatch> match = rule.match_at(text, candidate->start)) {
            return PassMatch{&rule, *match};
          }
        }
        pos = candidate->resume;
    }
  }
  return std::nullopt;
}

std::optional<std::string> Pass::apply(std::string_view text) const {
  std::optional<PassMatch> found = find(text, 0);
  // Most texts give most passes nothing to do.
  if (!found) return std::nullopt;
  std::optional<std::string> out;
  std::string replacement;
  std::size_t copied = 0;
  while (found) {
    const RuleMatch& match = found->match;
    replacement.clear();
    found->rule->rewrite(match, &replacement);
    if (replacement != match[0]) {
      if (!out) {
        out.emplace();
        out->reserve(text.size() + text.size() / 8);
      }
      out->append(text, copied, match.start() - copied).append(replacement);
      copied = match.end();
    }
    std::size_t pos = match.end();
    // An empty match lets the next one start one character further on.
    if (match[0].empty()) pos += pos < text.size() ? utf8::char_length_at(text, pos) : 1;
    found = pos <= text.size() ? find(text, pos) : std::nullopt;
  }
  if (out) out->append(text, copied);
  return out;
}

std::string PassChain::take() {
  if (current_.data() == latest_.data()) return std::move(latest_);
  return std::string(current_);
}

void PassChain::keep(std::optional<std::string> changed) {
  if (!changed) return;
  latest_ = std::move(*changed);
  current_ = latest_;
  held_.reset();
  changed_ = true;
}

namespace {

std::optional<Candidate> every_position(std::string_view text, std::size_t pos) {
  if (pos > text.size()) return std::nullopt;
  return Candidate{pos, pos + (pos < text.size() ? utf8::char_length_at(text, pos) : 1)};
}

}  // namespace

namespace internal {

constinit const CandidateFinder EVERY_POSITION{every_position};

}  // namespace internal

}  // namespace qor
