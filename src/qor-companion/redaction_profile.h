// The redaction profile the operator chose: QOR_SANITIZE_STRICT set to "1"
// adds the strict rules to the default ones. Read at every use, like every
// other setting.
#ifndef QOR_COMPANION_REDACTION_PROFILE_H_
#define QOR_COMPANION_REDACTION_PROFILE_H_

#include "qor-companion/platform.h"
#include "qor-sanitize/sanitize.h"

namespace qor {

inline RedactionProfile redaction_profile() {
  return env_text("QOR_SANITIZE_STRICT") == "1" ? RedactionProfile::STRICT
                                                : RedactionProfile::DEFAULT;
}

}  // namespace qor

#endif  // QOR_COMPANION_REDACTION_PROFILE_H_
