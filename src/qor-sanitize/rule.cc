#include "qor-sanitize/rule.h"

#include <re2/re2.h>

#include <array>
#include <memory>
#include <stdexcept>

#include "qor-sanitize/pattern_syntax.h"
#include "qor-sanitize/unicode_sets.h"
#include "qor-sanitize/utf8.h"

namespace qor {
namespace {

// Unicode classes under case folding build large automata; below this budget
// RE2's DFA cache thrashes and it falls back to a far slower matcher.
constexpr int64_t RE2_MAX_MEM = int64_t{64} << 20;

constexpr std::size_t MAX_GROUPS = 16;

std::unique_ptr<RE2> compile_re2(const std::string& pattern, std::string_view label) {
  RE2::Options options;
  options.set_log_errors(false);
  options.set_max_mem(RE2_MAX_MEM);
  auto re = std::make_unique<RE2>(pattern, options);
  if (!re->ok() || re->NumberOfCapturingGroups() + 2 > static_cast<int>(MAX_GROUPS)) {
    throw std::logic_error(std::string(label));
  }
  return re;
}

std::string non_word_char() {
  std::string text = "(?-i:[^";
  text.append(word_char_class());
  text.append("])");
  return text;
}

bool is_word_char_at(std::string_view text, std::size_t pos) {
  return is_word_char(utf8::decode_at(text, pos));
}

bool is_word_boundary(std::string_view text, std::size_t pos) {
  bool word_before = pos > 0 && is_word_char_at(text, utf8::previous_char_start(text, pos));
  bool word_after = pos < text.size() && is_word_char_at(text, pos);
  return word_before != word_after;
}

std::size_t offset_in(std::string_view text, const char* part) {
  return static_cast<std::size_t>(part - text.data());
}

using Re2Groups = std::array<re2::StringPiece, MAX_GROUPS>;

void store_groups(const Re2Groups& groups, std::size_t count, std::vector<std::string_view>* out) {
  out->clear();
  for (std::size_t i = 0; i < count; ++i) out->emplace_back(groups[i].data(), groups[i].size());
}

}  // namespace

struct Rule::Compiled {
  // The pattern itself: every search without a leading boundary, and the
  // groups of a match once its bounds are known.
  std::unique_ptr<RE2> pattern;
  // With a leading boundary: the pattern preceded by one consumed non-word
  // character or, in the first regex only, by the start of the text. These
  // find the bounds of a match with RE2's DFA alone.
  std::unique_ptr<RE2> from_text_start;
  std::unique_ptr<RE2> after_text_start;
  bool leading_boundary = false;
  bool trailing_boundary = false;
  std::size_t pattern_groups = 0;
};

const Rule::Compiled& Rule::compiled() const {
  std::call_once(compile_once_, [this] {
    std::optional<Re2Pattern> translated = translate_pattern(pattern_);
    if (!translated) throw std::logic_error(std::string(label_));
    auto compiled = std::make_unique<Compiled>();
    compiled->leading_boundary = translated->leading_word_boundary;
    compiled->trailing_boundary = translated->trailing_word_boundary;
    const std::string& flags = translated->flags;
    const std::string& body = translated->body;
    compiled->pattern = compile_re2(flags + body, label_);
    if (compiled->leading_boundary) {
      std::string context = non_word_char();
      compiled->from_text_start =
          compile_re2(flags + "(?:^|" + context + ")(?:" + body + ")", label_);
      compiled->after_text_start = compile_re2(flags + context + "(?:" + body + ")", label_);
    }
    compiled->pattern_groups =
        static_cast<std::size_t>(compiled->pattern->NumberOfCapturingGroups());
    if (compiled->trailing_boundary && body_minimums_.size() != compiled->pattern_groups) {
      throw std::logic_error(std::string(label_));
    }
    compiled_ = compiled.release();
  });
  return *compiled_;
}

bool Rule::search(const Compiled& compiled, std::string_view text, std::size_t pos,
                  RuleMatch* match) const {
  std::size_t count = 1 + compiled.pattern_groups;
  Re2Groups groups;
  if (!compiled.leading_boundary) {
    if (!compiled.pattern->Match(text, pos, text.size(), RE2::UNANCHORED, groups.data(),
                                 static_cast<int>(count))) {
      return false;
    }
  } else {
    const RE2* re = pos == 0 ? compiled.from_text_start.get() : compiled.after_text_start.get();
    std::size_t from = pos == 0 ? 0 : utf8::previous_char_start(text, pos);
    re2::StringPiece bounds;
    if (!re->Match(text, from, text.size(), RE2::UNANCHORED, &bounds, 1)) return false;
    std::size_t start = offset_in(text, bounds.data());
    std::size_t end = start + bounds.size();
    // The match proper starts with a word character; a non-word one in
    // front of it is the consumed context.
    if (!is_word_char_at(text, start)) start += utf8::char_length_at(text, start);
    if (!compiled.pattern->Match(text, start, end, RE2::ANCHOR_BOTH, groups.data(),
                                 static_cast<int>(count))) {
      return false;
    }
  }
  store_groups(groups, count, &match->groups_);
  return true;
}

bool Rule::end_at_trailing_boundary(std::string_view text, RuleMatch* match) const {
  std::vector<std::string_view>& groups = match->groups_;
  for (std::size_t g = 1; g < groups.size(); ++g) {
    std::string_view body = groups[g];
    if (body.data() == nullptr) continue;
    std::size_t body_start = offset_in(text, body.data());
    std::size_t min_end = body_start + utf8::prefix_bytes(body, body_minimums_[g - 1]);
    for (std::size_t end = body_start + body.size(); end >= min_end;
         end = utf8::previous_char_start(text, end)) {
      if (is_word_boundary(text, end)) {
        std::size_t start = offset_in(text, groups[0].data());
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

bool Rule::match_at(const Compiled& compiled, std::string_view text, std::size_t start,
                    RuleMatch* match) const {
  if (compiled.leading_boundary && start > 0 &&
      is_word_char_at(text, utf8::previous_char_start(text, start))) {
    return false;
  }
  std::size_t count = 1 + compiled.pattern_groups;
  Re2Groups groups;
  if (!compiled.pattern->Match(text, start, text.size(), RE2::ANCHOR_START, groups.data(),
                               static_cast<int>(count))) {
    return false;
  }
  store_groups(groups, count, &match->groups_);
  return !compiled.trailing_boundary || end_at_trailing_boundary(text, match);
}

bool Rule::find(std::string_view text, std::size_t pos, RuleMatch* match) const {
  const Compiled& c = compiled();
  if (candidates_ != nullptr) {
    while (std::optional<Candidate> candidate = candidates_(text, pos)) {
      if (match_at(c, text, candidate->start, match)) return true;
      pos = candidate->resume;
    }
    return false;
  }
  while (pos <= text.size() && search(c, text, pos, match)) {
    if (!c.trailing_boundary || end_at_trailing_boundary(text, match)) return true;
    std::size_t start = offset_in(text, (*match)[0].data());
    pos = start + utf8::char_length_at(text, start);
  }
  return false;
}

bool Rule::contains(std::string_view text) const {
  RuleMatch match;
  return find(text, 0, &match);
}

bool Rule::replace_all(std::string_view text, std::string_view replacement,
                       std::string* out) const {
  return replace_all(
      text, [replacement](const RuleMatch&, std::string& o) { o.append(replacement); }, out);
}

bool Rule::replace_all(std::string_view text, const Replacer& replacer, std::string* out) const {
  RuleMatch match;
  std::size_t copied = 0;
  bool replaced = false;
  while (find(text, copied, &match)) {
    if (!replaced) {
      out->clear();
      out->reserve(text.size() + text.size() / 8);
      replaced = true;
    }
    std::size_t start = offset_in(text, match[0].data());
    out->append(text.substr(copied, start - copied));
    replacer(match, *out);
    copied = start + match[0].size();
    if (match[0].empty()) {
      if (copied == text.size()) break;
      std::size_t length = utf8::char_length_at(text, copied);
      out->append(text.substr(copied, length));
      copied += length;
    }
  }
  if (replaced) out->append(text.substr(copied));
  return replaced;
}

}  // namespace qor
