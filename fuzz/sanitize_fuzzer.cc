// Fuzzes `sanitize`: for every valid UTF-8 text and limit it must return
// valid UTF-8 of at most `limit` characters, without crashing, under both
// redaction profiles. Also checks
// that the candidate finders of the rules never change what a rule matches,
// by comparing each such rule with the same pattern searched plainly.
//
// Input layout: two bytes of limit (little endian), then the text. Callers
// never pass invalid UTF-8, so for such a text only the absence of crashes
// and out-of-bounds reads is checked.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "qor-sanitize/rules.h"
#include "qor-sanitize/sanitize.h"

namespace {

constexpr std::size_t VENDOR_KEY_BODY_MINIMUMS[] = {8, 8, 8, 8, 8, 8, 8, 12, 20};

struct RulePair {
  const qor::Rule& with_finder;
  qor::Rule plain;
};

RulePair RULE_PAIRS[] = {
    {qor::INVISIBLE_CHARS, {"plain", qor::INVISIBLE_CHARS.pattern()}},
    {qor::PEM_PRIVATE_KEY, {"plain", qor::PEM_PRIVATE_KEY.pattern()}},
    {qor::URL_USERINFO, {"plain", qor::URL_USERINFO.pattern()}},
    {qor::QUERY_SECRET, {"plain", qor::QUERY_SECRET.pattern()}},
    {qor::AUTH_HEADER, {"plain", qor::AUTH_HEADER.pattern()}},
    {qor::BEARER_TOKEN, {"plain", qor::BEARER_TOKEN.pattern()}},
    {qor::BASIC_CREDENTIALS, {"plain", qor::BASIC_CREDENTIALS.pattern()}},
    {qor::VENDOR_KEY, {"plain", qor::VENDOR_KEY.pattern(), nullptr, VENDOR_KEY_BODY_MINIMUMS}},
};

// The match bounds and groups of every match, in order.
std::string describe_matches(const qor::Rule& rule, std::string_view text) {
  std::string description;
  qor::RuleMatch match;
  for (std::size_t pos = 0; pos <= text.size() && rule.find(text, pos, &match);) {
    for (std::size_t i = 0; i < match.group_count(); ++i) {
      description += std::to_string(match[i].data() ? match[i].data() - text.data() : -1);
      description += ':' + std::to_string(match[i].size()) + ' ';
    }
    description += '\n';
    pos = static_cast<std::size_t>(match[0].data() - text.data()) + match[0].size();
  }
  return description;
}

// Length of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t valid_sequence_length(std::string_view text) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  auto continuation = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
  unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    if (lead == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
    if (lead == 0xED && byte(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (lead == 0xF0 && byte(1) < 0x90) return 0;   // overlong
    if (lead == 0xF4 && byte(1) >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

// Number of characters, or npos when `text` is not valid UTF-8.
std::size_t count_valid_chars(std::string_view text) {
  std::size_t chars = 0;
  while (!text.empty()) {
    std::size_t length = valid_sequence_length(text);
    if (length == 0) return std::string_view::npos;
    text.remove_prefix(length);
    ++chars;
  }
  return chars;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t limit = data[0] | static_cast<std::size_t>(data[1]) << 8;
  std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string result = qor::sanitize(text, limit);
  std::string strict_result = qor::sanitize(text, limit, qor::RedactionProfile::STRICT);
  if (count_valid_chars(text) == std::string_view::npos) return 0;

  for (const std::string& output : {result, strict_result}) {
    std::size_t output_chars = count_valid_chars(output);
    if (output_chars == std::string_view::npos || output_chars > limit) std::abort();
  }

  for (const RulePair& pair : RULE_PAIRS) {
    if (describe_matches(pair.with_finder, text) != describe_matches(pair.plain, text)) {
      std::abort();
    }
  }
  return 0;
}
