// The redaction passes of both profiles, in their fixed order. Each pass
// reads the previous pass's output; a pass without a match leaves the text
// in place.

#include "qor-sanitize/internal/redact.h"

#include "qor-sanitize/internal/rules.h"
#include "qor-sanitize/internal/strict_rules.h"
#include "qor-sanitize/internal/yaml_blocks.h"

namespace qor {

std::string redact(std::string_view text, RedactionProfile profile) {
  PassChain chain(text);
  chain.run(INVISIBLE_PASS);
  chain.run(redact_yaml_blocks, YAML_BLOCK_INDICATORS);
  chain.run(default_passes());
  if (profile == RedactionProfile::STRICT) chain.run(strict_passes());
  return chain.take();
}

}  // namespace qor
