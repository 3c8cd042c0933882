// The rules of the strict redaction profile, which an operator switches on
// to remove what the default table lets through: secrets in webhook URL
// paths, vendor tokens beyond the default's nine shapes, values under
// camelCase, dotted and npm configuration key names, values paired with a
// secret-naming "name", and values after secret-naming command-line flags.
//
// Rules are grouped into passes. Each pass has one candidate finder, a fast
// scan that reports where a match of any of its rules can start; there the
// rules are tried in their order, each as an optional literal prefix and then
// a pattern anchored right after it, and the first that matches decides: its
// rewrite either appends a replacement or keeps the match as it is. Either
// way the pass goes on after the match, so matches never overlap and every
// pass is a single left-to-right scan.

#ifndef QOR_SANITIZE_STRICT_RULES_H_
#define QOR_SANITIZE_STRICT_RULES_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "qor-sanitize/strict_pattern.h"

namespace qor {

struct StrictRule {
  // Appends the replacement of the prefix and the match to `out`, or returns
  // false to keep both unchanged.
  using Rewrite = bool (*)(const StrictMatch& match, std::string& out);

  std::string_view prefix;  // literal text before the pattern, often empty
  StrictPattern pattern;
  Rewrite rewrite;
};

struct StrictCandidate {
  std::size_t start;   // where to try the rules
  std::size_t resume;  // where to look on when none of them matches
};

// Every position at or after `pos` where a rule of the pass can match must be
// reported, in increasing order, scanning only up to the candidate returned.
using StrictFinder = std::optional<StrictCandidate> (*)(std::string_view text, std::size_t pos);

struct StrictPass {
  std::string_view name;
  StrictFinder finder;
  std::span<const StrictRule> rules;
};

// The passes in the order the strict profile applies them.
std::span<const StrictPass> strict_passes();

}  // namespace qor

#endif  // QOR_SANITIZE_STRICT_RULES_H_
