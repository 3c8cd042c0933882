// The twelve redaction passes, in their fixed order. Each pass reads the
// previous pass's output; a pass without a match leaves the text in place.

#include <optional>
#include <string>

#include "qor-sanitize/json_fields.h"
#include "qor-sanitize/rules.h"
#include "qor-sanitize/sanitize.h"
#include "qor-text/unicode_text.h"
#include "qor-sanitize/yaml_blocks.h"

namespace qor {
namespace {

// Appends `rewrite` with each "\N" replaced by the text of group N.
void append_rewrite(std::string_view rewrite, const RuleMatch& match, std::string* out) {
  for (std::size_t i = 0; i < rewrite.size(); ++i) {
    if (rewrite[i] == '\\' && i + 1 < rewrite.size() && is_ascii_digit(rewrite[i + 1])) {
      out->append(match[static_cast<std::size_t>(rewrite[++i] - '0')]);
    } else {
      out->push_back(rewrite[i]);
    }
  }
}

std::optional<std::string> run_pass(const ReplacingPass& pass, std::string_view text) {
  if (pass.rewrite.find('\\') == std::string_view::npos && !pass.keeps_block_indicator) {
    return pass.rule->replace_all(text, pass.rewrite);
  }
  return pass.rule->replace_all(text, [&pass](const RuleMatch& match, std::string* out) {
    if (pass.keeps_block_indicator && YAML_BLOCK_INDICATOR.contains(match[3])) {
      out->append(match[0]);
      return;
    }
    append_rewrite(pass.rewrite, match, out);
  });
}

// The text being redacted: the caller's text until a pass changes it, then
// the newest pass's output. The output a pass replaces is freed as soon as
// the new one is whole.
class PassChain {
 public:
  explicit PassChain(std::string_view text) : current_(text) {}

  template <typename Pass>
  void run(Pass pass) {
    if (std::optional<std::string> changed = pass(current_)) {
      latest_ = std::move(*changed);
      current_ = latest_;
    }
  }

  std::string take() {
    if (current_.data() == latest_.data()) return std::move(latest_);
    return std::string(current_);
  }

 private:
  std::string_view current_;
  std::string latest_;
};

}  // namespace

std::string redact(std::string_view text) {
  PassChain chain(text);
  chain.run([](std::string_view t) { return INVISIBLE_CHARS.replace_all(t, ""); });
  chain.run(redact_yaml_blocks);
  chain.run(redact_json_fields);
  for (const ReplacingPass& pass : REPLACING_PASSES) {
    chain.run([&pass](std::string_view t) { return run_pass(pass, t); });
  }
  return chain.take();
}

}  // namespace qor
