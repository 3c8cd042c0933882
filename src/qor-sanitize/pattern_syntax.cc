#include "qor-sanitize/internal/pattern_syntax.h"

#include <algorithm>

#include "qor-sanitize/internal/pattern_facts.h"
#include "qor-text/unicode_text.h"

namespace qor {
namespace {

constexpr std::size_t NPOS = std::string_view::npos;

constexpr std::string_view BOUNDARY = "\\b";

// Removes a "\b" that opens the pattern or its first group; the group's
// parenthesis moves to `body`.
bool take_leading_boundary(std::string_view* pattern, std::string* body) {
  if (pattern->starts_with(BOUNDARY)) {
    pattern->remove_prefix(BOUNDARY.size());
    return true;
  }
  if (pattern->starts_with("(\\b")) {
    pattern->remove_prefix(1 + BOUNDARY.size());
    body->push_back('(');
    return true;
  }
  return false;
}

bool take_trailing_boundary(std::string_view* pattern) {
  if (!pattern->ends_with(BOUNDARY)) return false;
  std::size_t backslashes = 0;
  for (std::size_t i = pattern->size() - BOUNDARY.size(); i > 0 && (*pattern)[i - 1] == '\\'; --i) {
    ++backslashes;
  }
  if (backslashes % 2 != 0) return false;
  pattern->remove_suffix(BOUNDARY.size());
  return true;
}

// `pattern` with the escapes RE2 reads differently rewritten.
Expected<std::string, PatternError> rewrite_escapes(std::string_view pattern) {
  std::string out;
  bool in_class = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c != '\\') {
      if (c == '[') in_class = true;
      if (c == ']') in_class = false;
      out.push_back(c);
      continue;
    }
    if (i + 1 == pattern.size()) return PatternError{"a backslash ends the pattern", i};
    char escaped = pattern[++i];
    switch (escaped) {
      case 's':
        if (!in_class) out.push_back('[');
        out.append(WHITE_SPACE_CLASS);
        if (!in_class) out.push_back(']');
        break;
      case 'S':
        if (in_class) return PatternError{"\"\\S\" inside a class", i};
        out.append("[^").append(WHITE_SPACE_CLASS).append("]");
        break;
      case 'u':
        out.append("\\x");
        break;
      case 'b':
        return PatternError{"\"\\b\" away from the ends of the pattern", i};
      default:
        out.push_back('\\');
        out.push_back(escaped);
    }
  }
  return out;
}

// Reads the rules' dialect far enough to know the fewest characters each
// part can match: alternation, concatenation, groups (with or without
// flags), classes, escapes and the quantifiers "*", "+", "?", "{m}", "{m,}"
// and "{m,n}" (each possibly lazy). Anything else it does not know is an
// error. On the way it notes the parts of the top-level concatenation (see
// Re2Pattern::parts).
class PatternReader {
 public:
  explicit PatternReader(std::string_view pattern) : pattern_(pattern) {}

  Expected<std::vector<std::size_t>, PatternError> group_min_chars() {
    alternation();
    if (!error_ && pos_ != pattern_.size()) fail("an unopened \")\"");
    if (error_) return *error_;
    return groups_;
  }

  // Where the parts of the top level start in the pattern read, and
  // whether each is a capturing group alone; empty where the pattern is not
  // a concatenation of several (see Re2Pattern::parts).
  std::vector<Re2Part> parts() const {
    std::vector<Re2Part> merged;
    if (top_level_alternation_) return merged;
    for (std::size_t i = 0; i < top_level_.size(); ++i) {
      const Part& part = top_level_[i];
      std::size_t groups_after =
          i + 1 < top_level_.size() ? top_level_[i + 1].groups_before : groups_.size();
      bool whole_group = !part.quantified && groups_after == part.groups_before + 1 &&
                         group_opened_at_[part.groups_before] == part.start;
      if (whole_group || merged.empty() || merged.back().whole_group) {
        merged.push_back({part.start, whole_group});
      }
    }
    if (merged.size() < 2) merged.clear();
    return merged;
  }

 private:
  struct Part {
    std::size_t start = 0;
    std::size_t groups_before = 0;
    bool quantified = false;
  };

  bool at(char c) const { return pos_ < pattern_.size() && pattern_[pos_] == c; }
  bool at(std::string_view text) const { return pattern_.substr(pos_).starts_with(text); }

  // Notes the first error; every reading step returns 0 from then on.
  std::size_t fail(std::string_view reason) {
    if (!error_) error_ = PatternError{reason, pos_};
    pos_ = pattern_.size();
    return 0;
  }

  std::size_t alternation() {
    std::size_t shortest = concatenation();
    while (at('|')) {
      if (depth_ == 0) top_level_alternation_ = true;
      ++pos_;
      shortest = std::min(shortest, concatenation());
    }
    return shortest;
  }

  std::size_t concatenation() {
    std::size_t total = 0;
    while (pos_ < pattern_.size() && !at('|') && !at(')')) {
      Part part{pos_, groups_.size()};
      std::size_t atom_length = atom();
      std::size_t atom_end = pos_;
      total += atom_length * repetitions();
      if (depth_ == 0) {
        part.quantified = pos_ != atom_end;
        top_level_.push_back(part);
      }
    }
    return total;
  }

  std::size_t atom() {
    char c = pattern_[pos_];
    if (c == '(') return group();
    if (c == '[') return skip_class();
    if (c == '\\') return escape();
    if (c == '^' || c == '$') return ++pos_, 0;
    if (c == '*' || c == '+' || c == '?' || c == '{') return fail("a quantifier without an atom");
    pos_ += utf8::char_length_at(pattern_, pos_);
    return 1;
  }

  std::size_t group() {
    ++pos_;
    std::optional<std::size_t> index;
    if (at("?:")) {
      pos_ += 2;
    } else if (at('?')) {
      // Flags for the group alone, such as "(?i:".
      std::size_t colon = pattern_.find_first_not_of("imsU", pos_ + 1);
      if (colon == NPOS || pattern_[colon] != ':') return fail("an unknown group syntax");
      pos_ = colon + 1;
    } else {
      index = groups_.size();
      groups_.push_back(0);
      group_opened_at_.push_back(pos_ - 1);
    }
    ++depth_;
    std::size_t length = alternation();
    --depth_;
    if (!at(')')) return fail("an unclosed group");
    ++pos_;
    if (index) groups_[*index] = length;
    return length;
  }

  std::size_t skip_class() {
    std::size_t i = pos_ + 1;
    if (i < pattern_.size() && pattern_[i] == '^') ++i;
    if (i < pattern_.size() && pattern_[i] == ']') ++i;
    for (; i < pattern_.size() && pattern_[i] != ']'; ++i) {
      if (pattern_[i] == '\\') ++i;
    }
    if (i >= pattern_.size()) return fail("an unclosed class");
    pos_ = i + 1;
    return 1;
  }

  std::size_t escape() {
    if (pos_ + 1 >= pattern_.size()) return fail("a backslash ends the pattern");
    char escaped = pattern_[pos_ + 1];
    pos_ += 2;
    if (escaped == 'b') return 0;
    if (escaped == 'u' || escaped == 'x') {
      if (!at('{')) {
        if (escaped == 'u' || pos_ + 2 > pattern_.size()) return fail("a short code point");
        pos_ += 2;
        return 1;
      }
      std::size_t close = pattern_.find('}', pos_);
      if (close == NPOS) return fail("an unclosed code point");
      pos_ = close + 1;
    }
    return 1;
  }

  // The decimal number at the reading position, which must be there.
  std::size_t number() {
    std::size_t end = pattern_.find_first_not_of("0123456789", pos_);
    if (end == NPOS || end == pos_) return fail("a count without digits");
    std::size_t value = 0;
    for (; pos_ < end; ++pos_) value = value * 10 + static_cast<std::size_t>(pattern_[pos_] - '0');
    return value;
  }

  // The least number of times the quantifier after an atom repeats it.
  std::size_t repetitions() {
    std::size_t times = 1;
    if (at('*') || at('?')) {
      times = 0;
      ++pos_;
    } else if (at('+')) {
      ++pos_;
    } else if (at('{')) {
      ++pos_;
      times = number();
      std::size_t close = pattern_.find('}', pos_);
      if (close == NPOS) return fail("an unclosed count");
      pos_ = close + 1;
    } else {
      return times;
    }
    if (at('?')) ++pos_;
    return times;
  }

  std::string_view pattern_;
  std::size_t pos_ = 0;
  std::optional<PatternError> error_;
  std::vector<std::size_t> groups_;
  std::vector<std::size_t> group_opened_at_;  // where each capturing group opened
  std::size_t depth_ = 0;
  bool top_level_alternation_ = false;
  std::vector<Part> top_level_;
};

}  // namespace

Expected<Re2Pattern, PatternError> translate_pattern(std::string_view pattern) {
  Re2Pattern result;
  result.flags = pattern_facts::flags(pattern);
  pattern.remove_prefix(result.flags.size());
  std::string inner;  // the pattern between the boundaries
  result.leading_word_boundary = take_leading_boundary(&pattern, &inner);
  result.trailing_word_boundary = take_trailing_boundary(&pattern);
  inner.append(pattern);
  PatternReader reader(inner);
  Expected<std::vector<std::size_t>, PatternError> groups = reader.group_min_chars();
  if (!groups) return groups.error();
  result.group_min_chars = std::move(*groups);
  // Each part stands outside any class, so the parts translate on their own.
  std::vector<Re2Part> parts = reader.parts();
  for (std::size_t i = 0; i < std::max<std::size_t>(parts.size(), 1); ++i) {
    std::size_t from = parts.empty() ? 0 : parts[i].start;
    std::size_t to = i + 1 < parts.size() ? parts[i + 1].start : inner.size();
    Expected<std::string, PatternError> part =
        rewrite_escapes(std::string_view(inner).substr(from, to - from));
    if (!part) return part.error();
    if (!parts.empty()) result.parts.push_back({result.body.size(), parts[i].whole_group});
    result.body += *part;
  }
  return result;
}

}  // namespace qor
