// Fuzzes `sanitize`: for every valid UTF-8 text and limit it must return
// valid UTF-8 of at most `limit` characters, without crashing, under both
// redaction profiles. Also checks
// that the candidate finders of the rules never change what a rule matches,
// by comparing each such rule with the same pattern tried at every position,
// and that a head redacted alone is the head of the whole redaction.
//
// Input layout: two bytes of limit (little endian), then the text. Callers
// never pass invalid UTF-8, so for such a text only the absence of crashes
// and out-of-bounds reads is checked.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qor-sanitize/head_redaction.h"
#include "qor-sanitize/rules.h"
#include "qor-sanitize/sanitize.h"
#include "qor-text/unicode_text.h"

namespace {

// Each rule with a candidate finder beside the same pattern tried at every
// position. Built once and never freed, like the rules themselves.
struct RulePairs {
  RulePairs() : with_finders(qor::internal::rules_with_finders()) {
    for (const qor::Rule* rule : with_finders) {
      plain.emplace_back("plain", rule->pattern(), qor::internal::every_position);
    }
  }
  std::vector<const qor::Rule*> with_finders;
  std::deque<qor::Rule> plain;
};

// The match bounds and groups of every match, in order.
std::string describe_matches(const qor::Rule& rule, std::string_view text) {
  std::string description;
  std::size_t pos = 0;
  while (std::optional<qor::RuleMatch> match = rule.find(text, pos)) {
    for (std::size_t i = 0; i < match->group_count(); ++i) {
      std::string_view group = (*match)[i];
      description += std::to_string(group.data() ? group.data() - text.data() : -1);
      description += ':' + std::to_string(group.size()) + ' ';
    }
    description += '\n';
    pos = static_cast<std::size_t>((*match)[0].data() - text.data()) + (*match)[0].size();
  }
  return description;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t limit = data[0] | static_cast<std::size_t>(data[1]) << 8;
  std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string result = qor::sanitize(text, limit);
  std::string strict_result = qor::sanitize(text, limit, qor::RedactionProfile::STRICT);
  if (!qor::is_valid_utf8(text)) return 0;
  for (const std::string& output : {result, strict_result}) {
    if (!qor::is_valid_utf8(output) || qor::utf8::count_chars(output) > limit) std::abort();
  }

  // Small heads, so that short inputs offer cuts.
  if (std::optional<std::string> head = qor::redact_head(text, limit % 32 + 1)) {
    if (!qor::redact(text).starts_with(*head)) std::abort();
  }

  static const RulePairs* pairs = new RulePairs;
  for (std::size_t i = 0; i < pairs->with_finders.size(); ++i) {
    if (describe_matches(*pairs->with_finders[i], text) !=
        describe_matches(pairs->plain[i], text)) {
      std::abort();
    }
  }
  return 0;
}
