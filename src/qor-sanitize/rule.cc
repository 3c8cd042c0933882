#include "qor-sanitize/internal/rule.h"

#include <re2/re2.h>

#include <algorithm>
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

  // A part of the body, compiled on its own.
  struct Part {
    std::unique_ptr<RE2> re;
    int wanted;  // the groups to ask RE2 for, the whole match included
    bool whole_group;
  };

  Compiled(const Re2Pattern& translated, const RE2::Options& options)
      : re(translated.flags + translated.body, options),
        leading_boundary(translated.leading_word_boundary),
        trailing_boundary(translated.trailing_word_boundary),
        group_min_chars(translated.group_min_chars),
        groups(1 + group_min_chars.size()) {
    if (groups == 1) return;
    const std::string& body = translated.body;
    const std::vector<Re2Part>& read = translated.parts;
    for (std::size_t i = 0; i < read.size(); ++i) {
      std::size_t end = i + 1 < read.size() ? read[i + 1].start : body.size();
      std::string part_body = body.substr(read[i].start, end - read[i].start);
      auto part = std::make_unique<RE2>(translated.flags + part_body, options);
      // A group alone is its part's whole match, which RE2's DFA finds.
      int wanted = read[i].whole_group ? 1 : 1 + part->NumberOfCapturingGroups();
      parts.push_back({std::move(part), wanted, read[i].whole_group});
    }
  }

  bool ok() const {
    if (!re.ok() || groups > RuleMatch::MAX_GROUPS) return false;
    return std::all_of(parts.begin(), parts.end(), [](const Part& part) { return part.re->ok(); });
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

  // The match anchored at `start`. RE2 reports groups with a slower matcher
  // than its DFA, over the whole match; read part by part, a part that is a
  // group needs only its end, which the DFA finds, and the other parts'
  // groups cost that matcher over those parts alone. Leftmost-first
  // matching tries each part's choices in order and the later parts after
  // each, so when every part matches after the earlier parts' first
  // choices, that is the pattern's match, groups and all; otherwise the
  // whole pattern decides.
  std::optional<RuleMatch> match_anchored(std::string_view text, std::size_t start) const {
    if (parts.empty()) return match_pattern(text, start, RE2::ANCHOR_START);
    Pieces pieces;
    std::size_t group = 1;
    std::size_t pos = start;
    for (const Part& part : parts) {
      std::optional<std::size_t> end = part.whole_group
                                           ? match_group_part(part, text, pos, &pieces[group++])
                                           : match_part(part, text, pos, &pieces, &group);
      if (!end) {
        // Without a match of the first part there is none at all.
        if (&part == &parts.front()) return std::nullopt;
        return match_pattern(text, start, RE2::ANCHOR_START);
      }
      pos = *end;
    }
    pieces[0] = re2::StringPiece(text.data() + start, pos - start);
    return match_of(text, pieces);
  }

  // Where `part`, a group alone, ends when it matches at `pos`; the group
  // is its whole match.
  static std::optional<std::size_t> match_group_part(const Part& part, std::string_view text,
                                                     std::size_t pos, re2::StringPiece* group) {
    if (!part.re->Match(text, pos, text.size(), RE2::ANCHOR_START, group, 1)) return std::nullopt;
    return pos + group->size();
  }

  // Where `part` ends when it matches at `pos`; its groups go to `pieces`
  // from `*group` on.
  static std::optional<std::size_t> match_part(const Part& part, std::string_view text,
                                               std::size_t pos, Pieces* pieces,
                                               std::size_t* group) {
    Pieces found;
    if (!part.re->Match(text, pos, text.size(), RE2::ANCHOR_START, found.data(), part.wanted)) {
      return std::nullopt;
    }
    for (int g = 1; g < part.wanted; ++g) (*pieces)[(*group)++] = found[g];
    return pos + found[0].size();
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
  // The body's parts, each on its own; none when it is not read by parts.
  std::vector<Part> parts;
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
  const Compiled& c = searchable();
  if (c.parts.empty()) return c.match_pattern(text, pos, RE2::UNANCHORED);
  // The leftmost match is the anchored one where it starts, which the
  // parts read without RE2's slower matchers.
  re2::StringPiece whole;
  if (!c.re.Match(text, pos, text.size(), RE2::UNANCHORED, &whole, 1)) return std::nullopt;
  return c.match_anchored(text, offset_in(text, whole));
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
