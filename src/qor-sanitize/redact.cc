// The twelve redaction passes, in their fixed order. Each pass reads the
// previous pass's output; a pass without a match leaves the text in place.

#include <string>

#include "qor-sanitize/json_fields.h"
#include "qor-sanitize/rules.h"
#include "qor-sanitize/sanitize.h"
#include "qor-sanitize/yaml_blocks.h"

namespace qor {
namespace {

constexpr std::string_view REDACTED = "[REDACTED]";

void keep_unless_block_indicator(const RuleMatch& match, std::string& out) {
  if (YAML_BLOCK_INDICATOR.contains(match[3])) {
    out.append(match[0]);
    return;
  }
  out.append(match[1]).append(match[2]).append(REDACTED);
}

// The text being redacted: the caller's text until a pass changes it, then
// the newest of two buffers that the passes write in turn.
class PassChain {
 public:
  explicit PassChain(std::string_view text) : current_(text) {}

  template <typename Pass>
  void run(Pass pass) {
    if (pass(current_, &spare_)) {
      latest_.swap(spare_);
      current_ = latest_;
    }
  }

  void replace(const Rule& rule, std::string_view replacement) {
    run([&](std::string_view text, std::string* out) {
      return rule.replace_all(text, replacement, out);
    });
  }

  void replace(const Rule& rule, const Replacer& replacer) {
    run([&](std::string_view text, std::string* out) {
      return rule.replace_all(text, replacer, out);
    });
  }

  std::string take() {
    if (current_.data() == latest_.data()) return std::move(latest_);
    return std::string(current_);
  }

 private:
  std::string_view current_;
  std::string latest_;
  std::string spare_;
};

}  // namespace

std::string redact(std::string_view text) {
  PassChain chain(text);
  chain.replace(INVISIBLE_CHARS, "");
  chain.run(redact_yaml_blocks);
  chain.run(redact_json_fields);
  chain.replace(PEM_PRIVATE_KEY, "[REDACTED PRIVATE KEY]");
  chain.replace(URL_USERINFO, [](const RuleMatch& m, std::string& out) {
    out.append(m[1]).append(REDACTED).append(m[3]);
  });
  chain.replace(QUERY_SECRET,
                [](const RuleMatch& m, std::string& out) { out.append(m[1]).append(REDACTED); });
  auto keep_name_and_separator = [](const RuleMatch& m, std::string& out) {
    out.append(m[1]).append(m[2]).append(REDACTED);
  };
  chain.replace(AUTH_HEADER, keep_name_and_separator);
  chain.replace(BEARER_TOKEN, keep_name_and_separator);
  chain.replace(BASIC_CREDENTIALS, keep_name_and_separator);
  chain.replace(LABELLED_SECRET, keep_unless_block_indicator);
  chain.replace(ENV_SECRET, keep_unless_block_indicator);
  chain.replace(VENDOR_KEY, REDACTED);
  return chain.take();
}

}  // namespace qor
