// Translation of rule patterns into RE2 syntax, and the facts about a
// pattern that the rule layer needs beyond what RE2 tells.
//
// The rules are written for Perl-style matching with Unicode "\s" and "\b"
// and "\u{XXXX}" code point escapes. RE2 has the same matching semantics but
// ASCII "\s" and "\b" and "\x{XXXX}" escapes. The translation rewrites "\s",
// "\S" and "\u{" directly, and lifts a "\b" at either end of the pattern out
// so that the rule layer can emulate it in linear time. A "\b" anywhere else
// has no emulation and makes the translation fail, as does a pattern whose
// structure the minimum-length reading below does not follow. The body's
// top-level parts are marked when they let a match's groups be read part
// by part (rule.h).

#ifndef QOR_SANITIZE_INTERNAL_PATTERN_SYNTAX_H_
#define QOR_SANITIZE_INTERNAL_PATTERN_SYNTAX_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "qor-base/expected.h"

namespace qor {

// One part of a body: where it starts in the body, and whether it is a
// capturing group and nothing else.
struct Re2Part {
  std::size_t start = 0;
  bool whole_group = false;
};

struct Re2Pattern {
  std::string flags;                    // the leading flag group, such as "(?i)", or empty
  std::string body;                     // the rest of the pattern, in RE2 syntax
  bool leading_word_boundary = false;   // a "\b" stood before the body
  bool trailing_word_boundary = false;  // a "\b" stood after the body
  // The fewest characters each capturing group can match, group 1 first.
  std::vector<std::size_t> group_min_chars;
  // The parts of a body that is a concatenation, for a match read part by
  // part: each capturing group at the top level, without a quantifier or
  // groups of its own, is a part, and so is each run of what stands between
  // them. Empty for a body of one part or with a top-level alternation.
  std::vector<Re2Part> parts;
};

// Why a pattern does not translate, and the byte offset where that shows.
struct PatternError {
  std::string_view reason;
  std::size_t at = 0;
};

Expected<Re2Pattern, PatternError> translate_pattern(std::string_view pattern);

}  // namespace qor

#endif  // QOR_SANITIZE_INTERNAL_PATTERN_SYNTAX_H_
