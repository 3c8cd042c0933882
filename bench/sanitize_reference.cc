#include "sanitize_reference.h"

#include <re2/re2.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "qor-sanitize/pattern_syntax.h"
#include "qor-sanitize/rules.h"

namespace qor::bench {
namespace {

struct ReferencePass {
  const Rule& rule;
  std::string_view rewrite;
  std::string_view mode;  // extra flags: the YAML header is matched per line
};

// A rule's replacement, or for one with a rewrite of its own the
// replacement that its rewrite gives most matches.
std::string_view plain_rewrite(const Rule& rule) {
  if (&rule == &JSON_STRING_FIELD) return "\\1\\2\"[REDACTED]\"";
  if (&rule == &LABELLED_SECRET || &rule == &ENV_SECRET) return "\\1\\2[REDACTED]";
  return rule.replacement();
}

std::vector<ReferencePass> passes() {
  std::vector<ReferencePass> all = {
      {INVISIBLE_CHARS, "", ""},
      {YAML_BLOCK_HEADER, "\\0", "(?m)"},
  };
  for (const Pass& pass : default_passes()) {
    for (const Rule& rule : pass.rules()) all.push_back({rule, plain_rewrite(rule), ""});
  }
  return all;
}

// The rule in RE2 syntax with RE2's own (ASCII) word boundaries.
std::string plain_re2_pattern(const ReferencePass& pass) {
  Expected<Re2Pattern, PatternError> translated = translate_pattern(pass.rule.pattern());
  if (!translated) throw std::logic_error(std::string(pass.rule.label()));
  std::string pattern = std::string(pass.mode) + translated->flags;
  if (translated->leading_word_boundary) pattern += "\\b";
  pattern += translated->body;
  if (translated->trailing_word_boundary) pattern += "\\b";
  return pattern;
}

const std::vector<std::unique_ptr<RE2>>& programs() {
  static const std::vector<std::unique_ptr<RE2>> compiled = [] {
    std::vector<std::unique_ptr<RE2>> result;
    RE2::Options options;
    options.set_log_errors(false);
    options.set_max_mem(int64_t{64} << 20);  // as much as the sanitizer's rules get
    for (const ReferencePass& pass : passes()) {
      result.push_back(std::make_unique<RE2>(plain_re2_pattern(pass), options));
      if (!result.back()->ok()) throw std::logic_error(std::string(pass.rule.label()));
    }
    return result;
  }();
  return compiled;
}

}  // namespace

void prepare_reference() { programs(); }

std::string reference_redact(std::string_view text) {
  std::string result(text);
  static const std::vector<ReferencePass> all = passes();
  for (std::size_t i = 0; i < all.size(); ++i) {
    RE2::GlobalReplace(&result, *programs()[i], all[i].rewrite);
  }
  return result;
}

}  // namespace qor::bench
