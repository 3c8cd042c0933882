// The operator's active skill: one skill document, with at most one of its
// reference documents, chosen through the environment and handed to the
// instructions text.
//
// QOR_COMPANION_SKILL names the skill (trimmed; unset or blank means no
// skill) and QOR_COMPANION_SKILL_REF one of its references (untrimmed). The
// documents come from the embedded pack, or, when QOR_SKILLS is present with
// any value at all, only from that skills directory:
//   <QOR_SKILLS>/<id>/SKILL.md and <QOR_SKILLS>/<id>/references/<name>.
// The id and reference-name rules admit no separator and no parent step, so
// every path stays inside the skills directory. Each document must be valid
// UTF-8 of at most SKILL_FILE_LIMIT bytes and is sanitized to that many
// characters. A failure in the reference fails the whole skill; its message
// is a test aid only, as the instructions text drops it. The documents are
// read anew at every call.
#ifndef QOR_COMPANION_INTERNAL_SKILLS_H_
#define QOR_COMPANION_INTERNAL_SKILLS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "qor-companion/internal/embedded_skill_pack.h"
#include "qor-base/or_error.h"
#include "qor-companion/settings.h"
#include "qor-platform/platform.h"

namespace qor {

inline constexpr std::size_t SKILL_FILE_LIMIT = 65536;

struct SkillReference {
  std::string name;  // as the operator gave it
  std::string text;  // sanitized
};

struct ActiveSkill {
  std::string id;    // trimmed
  std::string body;  // sanitized SKILL.md
  std::optional<SkillReference> reference;
};

// Nothing when no skill is chosen.
OrError<std::optional<ActiveSkill>> load_active_skill(const Settings& settings);

namespace internal {

// Both fail with the rule's error when it is broken.
OrError<void> validate_skill_id(std::string_view id);
OrError<void> validate_reference_name(std::string_view name);

// A reference of the embedded pack, by exact name.
OrError<SkillReference> embedded_reference(
    std::string_view name, RedactionProfile profile);

// Reads at most SKILL_FILE_LIMIT + 1 bytes of the file and decodes them.
// Anything but a regular file is refused, and never waited for.
OrError<std::string> read_skill_file(const PlatformPath& path,
                                     RedactionProfile profile);

// The sanitized text of one document's bytes.
OrError<std::string> decode_skill_text(std::string_view bytes,
                                       RedactionProfile profile);

}  // namespace internal
}  // namespace qor

#endif  // QOR_COMPANION_INTERNAL_SKILLS_H_
