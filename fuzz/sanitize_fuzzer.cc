// Fuzzes `sanitize`: for every valid UTF-8 text and limit it must return
// valid UTF-8 of at most `limit` characters, without crashing, under both
// redaction profiles. Also checks that the candidate finders of both
// profiles never change what a pass matches, by comparing each pass with the
// same rules tried at every position (and by finding none in a text without
// a finder's anchors), and that a head redacted alone is the head of the
// whole redaction.
//
// Input layout: two bytes of limit (little endian), then the text. Callers
// never pass invalid UTF-8, so for such a text only the absence of crashes
// and out-of-bounds reads is checked.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qor-sanitize/internal/head_redaction.h"
#include "qor-sanitize/internal/pass.h"
#include "qor-sanitize/internal/redact.h"
#include "qor-sanitize/internal/rules.h"
#include "qor-sanitize/sanitize.h"
#include "qor-sanitize/internal/strict_rules.h"
#include "qor-text/unicode_text.h"

namespace {

// Each pass of both profiles beside the same rules tried at every position.
struct PassPairs {
  PassPairs() {
    add(qor::INVISIBLE_PASS);
    for (const qor::Pass& pass : qor::default_passes()) add(pass);
    for (const qor::Pass& pass : qor::strict_passes()) add(pass);
  }
  void add(const qor::Pass& pass) {
    with_finders.push_back(&pass);
    plain.emplace_back("plain", qor::internal::EVERY_POSITION, pass.rules(), pass.start_check());
  }
  std::vector<const qor::Pass*> with_finders;
  std::vector<qor::Pass> plain;
};

// The rule, match bounds and groups of every match, in order.
std::string describe_matches(const qor::Pass& pass, std::string_view text) {
  std::string description;
  for (std::size_t pos = 0; pos <= text.size();) {
    std::optional<qor::PassMatch> found = pass.find(text, pos);
    if (!found) break;
    const qor::RuleMatch& match = found->match;
    description.append(found->rule->label()).append(" ");
    for (std::size_t i = 0; i < match.group_count(); ++i) {
      std::string_view group = match[i];
      description += std::to_string(group.data() ? group.data() - text.data() : -1);
      description += ':' + std::to_string(group.size()) + ' ';
    }
    description += '\n';
    pos = match.end();
    if (match[0].empty()) pos += pos < text.size() ? qor::utf8::char_length_at(text, pos) : 1;
  }
  return description;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t limit = data[0] | static_cast<std::size_t>(data[1]) << 8;
  std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string result = qor::sanitize(text, limit, qor::RedactionProfile::DEFAULT);
  std::string strict_result = qor::sanitize(text, limit, qor::RedactionProfile::STRICT);
  if (!qor::is_valid_utf8(text)) return 0;
  for (const std::string& output : {result, strict_result}) {
    if (!qor::is_valid_utf8(output) || qor::utf8::count_chars(output) > limit) std::abort();
  }

  // Small heads, so that short inputs offer cuts.
  for (qor::RedactionProfile profile : {qor::RedactionProfile::DEFAULT, qor::RedactionProfile::STRICT}) {
    if (std::optional<std::string> head = qor::redact_head(text, limit % 32 + 1, profile)) {
      if (!qor::redact(text, profile).starts_with(*head)) std::abort();
    }
  }

  static const PassPairs* pairs = new PassPairs;
  qor::HeldBytes held(text);
  for (std::size_t i = 0; i < pairs->with_finders.size(); ++i) {
    std::string plain_matches = describe_matches(pairs->plain[i], text);
    if (describe_matches(*pairs->with_finders[i], text) != plain_matches) std::abort();
    if (!pairs->with_finders[i]->may_match(held) && !plain_matches.empty()) std::abort();
  }
  return 0;
}
