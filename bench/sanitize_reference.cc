/*
 * Redacts text with plain RE2 programs built from the sanitizer's own rules. Each pass is
 * translated into one pattern and one rewrite, compiled once per profile and kept for the life of
 * the process. Redaction then runs the programs in order over a single string, so each sees what
 * the earlier ones left.
 */
#include "sanitize_reference.h"

#include <re2/re2.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "qor-sanitize/internal/pattern_syntax.h"
#include "qor-sanitize/internal/rules.h"
#include "qor-sanitize/internal/strict_rules.h"

namespace qor::bench {
namespace {

struct ReferencePass {
  std::string pattern;  // RE2 syntax
  std::string rewrite;
};

// A rule in RE2 syntax with RE2's own (ASCII) word boundaries, its flags
// holding for it alone.
std::string re2_syntax(const Rule& rule) {
  Expected<Re2Pattern, PatternError> translated = translate_pattern(rule.pattern());
  // A rule that cannot be translated stops the run, rather than being left out and making the
  // reference look cheaper.
  if (!translated) std::abort();
  std::string pattern = translated->leading_word_boundary ? "\\b" : "";
  pattern += translated->body;
  if (translated->trailing_word_boundary) pattern += "\\b";
  if (translated->flags.empty()) return pattern;
  // "(?i)" becomes "(?i:...)".
  std::string flags = translated->flags.substr(0, translated->flags.size() - 1);
  // Flags "(?i)" with a leading boundary and body "ab" give "(?i:\bab)". The added group does not
  // capture, so the rule's own group numbers hold.
  return flags + ":" + pattern + ")";
}

// A rule's replacement, or for one with a rewrite of its own the
// replacement that its rewrite gives most matches.
std::string plain_rewrite(const Rule& rule) {
  // Rules are recognised by address, so a copy of one would miss these cases.
  if (&rule == &JSON_STRING_FIELD) return "\\1\\2\"[REDACTED]\"";
  if (&rule == &LABELLED_SECRET || &rule == &ENV_SECRET) return "\\1\\2[REDACTED]";
  // For INVISIBLE_CHARS an empty replacement is kept, which deletes the matches.
  if (rule.replacement().empty() && &rule != &INVISIBLE_CHARS) return "[REDACTED]";
  return std::string(rule.replacement());
}

// A lone rule keeps its own rewrite. Several rules share one program and so one rewrite, and
// joining them also shifts group numbers, so "\1" would no longer fit each rule.
ReferencePass reference_pass(const Pass& pass) {
  if (pass.rules().size() == 1) {
    return {re2_syntax(pass.rules()[0]), plain_rewrite(pass.rules()[0])};
  }
  std::string alternation;
  for (const Rule& rule : pass.rules()) {
    if (!alternation.empty()) alternation += "|";
    alternation += "(?:" + re2_syntax(rule) + ")";
  }
  return {alternation, "[REDACTED]"};
}

std::vector<ReferencePass> passes(RedactionProfile profile) {
  std::vector<ReferencePass> all = {
      reference_pass(INVISIBLE_PASS),
      {"(?m)" + re2_syntax(YAML_BLOCK_HEADER), "\\0"},
  };
  for (const Pass& pass : default_passes()) all.push_back(reference_pass(pass));
  if (profile == RedactionProfile::STRICT) {
    for (const Pass& pass : strict_passes()) all.push_back(reference_pass(pass));
  }
  return all;
}

// RE2 objects cannot be copied, so each is held by pointer to let the vector grow.
struct Program {
  std::unique_ptr<RE2> re;
  std::string rewrite;
};

std::vector<Program> compile(RedactionProfile profile) {
  RE2::Options options;
  options.set_log_errors(false);
  options.set_max_mem(int64_t{64} << 20);  // as much as the sanitizer's rules get
  std::vector<Program> programs;
  for (ReferencePass& pass : passes(profile)) {
    programs.push_back({std::make_unique<RE2>(pass.pattern, options), std::move(pass.rewrite)});
    if (!programs.back().re->ok()) std::abort();
  }
  return programs;
}

// The first call compiles both profiles, whichever is asked for; later calls only pick one.
const std::vector<Program>& programs(RedactionProfile profile) {
  static const std::vector<Program> by_default = compile(RedactionProfile::DEFAULT);
  static const std::vector<Program> strict = compile(RedactionProfile::STRICT);
  return profile == RedactionProfile::STRICT ? strict : by_default;
}

}  // namespace

void prepare_reference() {
  programs(RedactionProfile::DEFAULT);
  programs(RedactionProfile::STRICT);
}

std::string reference_redact(std::string_view text, RedactionProfile profile) {
  std::string result(text);
  for (const Program& program : programs(profile)) {
    RE2::GlobalReplace(&result, *program.re, program.rewrite);
  }
  return result;
}

}  // namespace qor::bench
