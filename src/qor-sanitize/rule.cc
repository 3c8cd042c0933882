#include "qor-sanitize/internal/rule.h"

#include <re2/re2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "qor-sanitize/internal/pattern_syntax.h"
#include "qor-text/unicode_text.h"

namespace qor {
namespace {

// Room for the DFA's state cache on texts that visit many states (several
// scripts at once); below it RE2 starts over and over and finally falls
// back to a far slower matcher. Memory is only taken as states are built.
constexpr int64_t RE2_MAX_MEM = int64_t{64} << 20;

[[noreturn]] void abort_with_label(std::string_view label, std::string_view reason) {
  std::fprintf(stderr, "qor-sanitize: rule \"%.*s\": %.*s\n", static_cast<int>(label.size()),
               label.data(), static_cast<int>(reason.size()), reason.data());
  std::abort();
}

std::size_t offset_in(std::string_view text, std::string_view part) {
  return static_cast<std::size_t>(part.data() - text.data());
}

// Moves the end of `groups` back to the last word boundary within the body
// group that ends the match, keeping at least `min_chars` of it; false when
// there is none.
bool end_at_trailing_boundary(std::string_view text, const std::vector<std::size_t>& min_chars,
                              std::span<std::string_view> groups) {
  for (std::size_t g = 1; g < groups.size(); ++g) {
    std::string_view body = groups[g];
    if (body.data() == nullptr) continue;
    std::size_t body_start = offset_in(text, body);
    std::size_t min_end = body_start + utf8::prefix_bytes(body, min_chars[g - 1]);
    for (std::size_t end = body_start + body.size(); end >= min_end;
         end = utf8::previous_char_start(text, end)) {
      if (is_word_boundary(text, end)) {
        std::size_t start = offset_in(text, groups[0]);
        groups[0] = text.substr(start, end - start);
        groups[g] = text.substr(body_start, end - body_start);
        return true;
      }
      if (end == min_end) break;
    }
    return false;
  }
  return false;
}

// Appends `replacement` with each "\N" replaced by the text of group N.
void append_replacement(std::string_view replacement, const RuleMatch& match, std::string* out) {
  for (std::size_t i = 0; i < replacement.size(); ++i) {
    if (replacement[i] == '\\' && i + 1 < replacement.size() &&
        is_ascii_digit(replacement[i + 1])) {
      out->append(match[static_cast<std::size_t>(replacement[++i] - '0')]);
    } else {
      out->push_back(replacement[i]);
    }
  }
}

}  // namespace

struct Rule::Compiled {
  using Pieces = std::array<re2::StringPiece, RuleMatch::MAX_GROUPS>;

  Compiled(const Re2Pattern& translated, const RE2::Options& options)
      : re(translated.flags + translated.body, options),
        leading_boundary(translated.leading_word_boundary),
        trailing_boundary(translated.trailing_word_boundary),
        group_min_chars(translated.group_min_chars),
        groups(1 + group_min_chars.size()) {
    if (translated.tail_start == std::string::npos || groups == 1) return;
    const std::string& body = translated.body;
    head = std::make_unique<RE2>(translated.flags + body.substr(0, translated.tail_start), options);
    tail = std::make_unique<RE2>(translated.flags + body.substr(translated.tail_start), options);
  }

  bool ok() const {
    if (!re.ok() || groups > RuleMatch::MAX_GROUPS) return false;
    return head == nullptr || (head->ok() && tail->ok());
  }

  // RE2's match of [pos, end of text).
  std::optional<RuleMatch> match_pattern(std::string_view text, std::size_t pos,
                                         RE2::Anchor anchor) const {
    Pieces pieces;
    if (!re.Match(text, pos, text.size(), anchor, pieces.data(), static_cast<int>(groups))) {
      return std::nullopt;
    }
    return match_of(text, pieces);
  }

  // The match anchored at `start`. RE2 reports the groups of a long match
  // with its slowest matcher, over the whole match; with a tail, the head's
  // groups come from its own short match and the tail needs only its end,
  // which RE2's DFA finds. Leftmost-first matching tries the head's choices
  // in order and the tail after each, so when the tail matches after the
  // head's first choice, that is the pattern's match, groups and all;
  // otherwise the whole pattern decides.
  std::optional<RuleMatch> match_anchored(std::string_view text, std::size_t start) const {
    if (head == nullptr) return match_pattern(text, start, RE2::ANCHOR_START);
    Pieces pieces;
    int head_groups = 1 + head->NumberOfCapturingGroups();
    if (!head->Match(text, start, text.size(), RE2::ANCHOR_START, pieces.data(), head_groups)) {
      return std::nullopt;
    }
    std::size_t tail_start = start + pieces[0].size();
    re2::StringPiece tail_match;
    if (!tail->Match(text, tail_start, text.size(), RE2::ANCHOR_START, &tail_match, 1)) {
      return match_pattern(text, start, RE2::ANCHOR_START);
    }
    pieces[0] = re2::StringPiece(text.data() + start, tail_start - start + tail_match.size());
    if (tail->NumberOfCapturingGroups() != 0) pieces[head_groups] = tail_match;
    return match_of(text, pieces);
  }

  RuleMatch match_of(std::string_view text, const Pieces& pieces) const {
    RuleMatch match;
    match.text_ = text;
    for (std::size_t i = 0; i < groups; ++i) {
      match.groups_[i] = std::string_view(pieces[i].data(), pieces[i].size());
    }
    match.count_ = groups;
    return match;
  }

  RE2 re;
  bool leading_boundary;
  bool trailing_boundary;
  std::vector<std::size_t> group_min_chars;
  std::size_t groups;
  // The pattern cut before its tail, and the tail alone; null without a tail.
  std::unique_ptr<RE2> head;
  std::unique_ptr<RE2> tail;
};

const Rule::Compiled& Rule::compiled() const {
  std::call_once(compile_once_, [this] {
    Expected<Re2Pattern, PatternError> translated = translate_pattern(pattern_);
    if (!translated) abort_with_label(label_, translated.error().reason);
    RE2::Options options;
    options.set_log_errors(false);
    options.set_max_mem(RE2_MAX_MEM);
    auto compiled = std::make_unique<Compiled>(*translated, options);
    if (!compiled->ok()) abort_with_label(label_, "RE2 does not compile it");
    compiled_ = compiled.release();
  });
  return *compiled_;
}

std::optional<RuleMatch> Rule::match_at(std::string_view text, std::size_t start) const {
  if (!text.substr(start).starts_with(literal_prefix_.view())) return std::nullopt;
  const Compiled& c = compiled();
  if (c.leading_boundary && !is_word_boundary(text, start)) return std::nullopt;
  std::optional<RuleMatch> match = c.match_anchored(text, start);
  if (match && c.trailing_boundary &&
      !end_at_trailing_boundary(text, c.group_min_chars,
                                std::span(match->groups_.data(), match->count_))) {
    return std::nullopt;
  }
  return match;
}

const Rule::Compiled& Rule::searchable() const {
  const Compiled& c = compiled();
  if (c.leading_boundary || c.trailing_boundary) {
    abort_with_label(label_, "a search cannot check the word boundaries at its ends");
  }
  return c;
}

std::optional<RuleMatch> Rule::search(std::string_view text, std::size_t pos) const {
  return searchable().match_pattern(text, pos, RE2::UNANCHORED);
}

bool Rule::contains(std::string_view text) const {
  return searchable().re.Match(text, 0, text.size(), RE2::UNANCHORED, nullptr, 0);
}

RuleMatch Rule::certain_match(std::string_view text, std::size_t start, std::size_t end) const {
  RuleMatch match;
  match.text_ = text;
  match.groups_[0] = text.substr(start, end - start);
  match.count_ = 1;
  return match;
}

void Rule::rewrite(const RuleMatch& match, std::string* out) const {
  if (rewrite_ != nullptr) {
    rewrite_(match, out);
  } else {
    append_replacement(replacement_, match, out);
  }
}

}  // namespace qor
