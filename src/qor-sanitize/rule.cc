#include "qor-sanitize/rule.h"

#include <re2/re2.h>

#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "qor-sanitize/pattern_syntax.h"
#include "qor-text/unicode_text.h"

namespace qor {
namespace {

// Room for the DFA's state cache on texts that visit many states (several
// scripts at once); below it RE2 starts over and over and finally falls
// back to a far slower matcher. Memory is only taken as states are built.
constexpr int64_t RE2_MAX_MEM = int64_t{64} << 20;

bool is_word_char_at(std::string_view text, std::size_t pos) {
  return pos < text.size() && is_word_char(utf8::decode_at(text, pos));
}

bool is_word_boundary(std::string_view text, std::size_t pos) {
  bool word_before = pos > 0 && is_word_char_at(text, utf8::previous_char_start(text, pos));
  return word_before != is_word_char_at(text, pos);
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

}  // namespace

struct Rule::Compiled {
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

  // RE2's match of [pos, end of text) into `match`.
  bool match_pattern(std::string_view text, std::size_t pos, RE2::Anchor anchor,
                     RuleMatch* match) const {
    std::array<re2::StringPiece, RuleMatch::MAX_GROUPS> pieces;
    if (!re.Match(text, pos, text.size(), anchor, pieces.data(), static_cast<int>(groups))) {
      return false;
    }
    set_groups(pieces, match);
    return true;
  }

  // The match anchored at `start`. RE2 reports the groups of a long match
  // with its slowest matcher, over the whole match; with a tail, the head's
  // groups come from its own short match and the tail needs only its end,
  // which RE2's DFA finds. Leftmost-first matching tries the head's choices
  // in order and the tail after each, so when the tail matches after the
  // head's first choice, that is the pattern's match, groups and all;
  // otherwise the whole pattern decides.
  bool match_anchored(std::string_view text, std::size_t start, RuleMatch* match) const {
    if (head == nullptr) return match_pattern(text, start, RE2::ANCHOR_START, match);
    std::array<re2::StringPiece, RuleMatch::MAX_GROUPS> pieces;
    int head_groups = 1 + head->NumberOfCapturingGroups();
    if (!head->Match(text, start, text.size(), RE2::ANCHOR_START, pieces.data(), head_groups)) {
      return false;
    }
    std::size_t tail_start = start + pieces[0].size();
    re2::StringPiece tail_match;
    if (!tail->Match(text, tail_start, text.size(), RE2::ANCHOR_START, &tail_match, 1)) {
      return match_pattern(text, start, RE2::ANCHOR_START, match);
    }
    pieces[0] = re2::StringPiece(text.data() + start, tail_start - start + tail_match.size());
    if (tail->NumberOfCapturingGroups() != 0) pieces[head_groups] = tail_match;
    set_groups(pieces, match);
    return true;
  }

  void set_groups(const std::array<re2::StringPiece, RuleMatch::MAX_GROUPS>& pieces,
                  RuleMatch* match) const {
    for (std::size_t i = 0; i < groups; ++i) {
      match->groups_[i] = std::string_view(pieces[i].data(), pieces[i].size());
    }
    match->count_ = groups;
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
    std::optional<Re2Pattern> translated = translate_pattern(pattern_);
    bool boundary = translated && (translated->leading_word_boundary ||
                                   translated->trailing_word_boundary);
    if (!translated || (boundary && candidates_ == nullptr)) {
      throw std::logic_error(std::string(label_));
    }
    RE2::Options options;
    options.set_log_errors(false);
    options.set_max_mem(RE2_MAX_MEM);
    auto compiled = std::make_unique<Compiled>(*translated, options);
    if (!compiled->ok()) {
      throw std::logic_error(std::string(label_));
    }
    compiled_ = compiled.release();
  });
  return *compiled_;
}

std::optional<RuleMatch> Rule::match_at(std::string_view text, std::size_t start) const {
  const Compiled& c = compiled();
  if (c.leading_boundary && !is_word_boundary(text, start)) return std::nullopt;
  RuleMatch match;
  if (!c.match_anchored(text, start, &match)) return std::nullopt;
  if (c.trailing_boundary &&
      !end_at_trailing_boundary(text, c.group_min_chars,
                                std::span(match.groups_.data(), match.count_))) {
    return std::nullopt;
  }
  return match;
}

std::optional<RuleMatch> Rule::search(std::string_view text, std::size_t pos) const {
  RuleMatch match;
  if (!compiled().match_pattern(text, pos, RE2::UNANCHORED, &match)) return std::nullopt;
  return match;
}

std::optional<RuleMatch> Rule::find(std::string_view text, std::size_t pos) const {
  if (candidates_ == nullptr) return search(text, pos);
  while (std::optional<Candidate> candidate = candidates_(text, pos)) {
    switch (candidate->kind) {
      case Candidate::Kind::CERTAIN: {
        RuleMatch match;
        match.groups_[0] = text.substr(candidate->start, candidate->resume - candidate->start);
        match.count_ = 1;
        return match;
      }
      case Candidate::Kind::SEARCH:
        return search(text, candidate->start);
      case Candidate::Kind::ANCHORED:
        if (std::optional<RuleMatch> match = match_at(text, candidate->start)) return match;
        pos = candidate->resume;
    }
  }
  return std::nullopt;
}

bool Rule::contains(std::string_view text) const {
  if (candidates_ != nullptr) return find(text).has_value();
  return compiled().re.Match(text, 0, text.size(), RE2::UNANCHORED, nullptr, 0);
}

std::optional<std::string> Rule::replace_all(std::string_view text,
                                              std::string_view replacement) const {
  return replace_all(text, [replacement](const RuleMatch&, std::string* out) {
    out->append(replacement);
  });
}

std::optional<std::string> Rule::replace_all(std::string_view text,
                                              const Replacer& replacer) const {
  std::optional<std::string> out;
  std::size_t copied = 0;
  while (std::optional<RuleMatch> match = find(text, copied)) {
    if (!out) {
      out.emplace();
      out->reserve(text.size() + text.size() / 8);
    }
    std::size_t start = offset_in(text, (*match)[0]);
    out->append(text, copied, start - copied);
    replacer(*match, &*out);
    copied = start + (*match)[0].size();
    if ((*match)[0].empty()) {
      if (copied == text.size()) break;
      std::size_t length = utf8::char_length_at(text, copied);
      out->append(text, copied, length);
      copied += length;
    }
  }
  if (out) out->append(text, copied);
  return out;
}

}  // namespace qor
