#include "qor-sanitize/strict_redact.h"

#include "qor-sanitize/strict_rules.h"

namespace qor {
namespace {

// The first rule of the pass that matches at `start`, with its match.
const StrictRule* match_at(const StrictPass& pass, std::string_view text, std::size_t start,
                           StrictMatch* match) {
  std::string_view rest = text.substr(start);
  for (const StrictRule& rule : pass.rules) {
    if (rest.starts_with(rule.prefix) &&
        rule.pattern.match_at(text, start + rule.prefix.size(), match)) {
      return &rule;
    }
  }
  return nullptr;
}

// Returns false and leaves `out` alone when the pass changes nothing;
// otherwise `out` receives the whole new text.
bool run_pass(const StrictPass& pass, std::string_view text, std::string* out) {
  std::size_t copied = 0;
  std::size_t pos = 0;
  bool changed = false;
  std::string replacement;
  while (std::optional<StrictCandidate> candidate = pass.finder(text, pos)) {
    StrictMatch match;
    const StrictRule* rule = match_at(pass, text, candidate->start, &match);
    if (rule == nullptr) {
      pos = candidate->resume;
      continue;
    }
    pos = match.end();
    replacement.clear();
    if (!rule->rewrite(match, replacement)) continue;
    if (!changed) {
      out->clear();
      out->reserve(text.size() + text.size() / 16);
      changed = true;
    }
    out->append(text.substr(copied, candidate->start - copied)).append(replacement);
    copied = pos;
  }
  if (changed) out->append(text.substr(copied));
  return changed;
}

}  // namespace

std::string redact_strict(std::string_view text) {
  // The caller's text until a pass changes it, then the newest of two
  // buffers that the passes write in turn.
  std::string_view current = text;
  std::string latest;
  std::string spare;
  for (const StrictPass& pass : strict_passes()) {
    if (run_pass(pass, current, &spare)) {
      latest.swap(spare);
      current = latest;
    }
  }
  return current.data() == latest.data() ? std::move(latest) : std::string(current);
}

}  // namespace qor
