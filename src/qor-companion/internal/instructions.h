// The "instructions" text handed to the client by "initialize" and
// "server/discover": the server's fixed safety statement, then the opt-in
// memory section, then the opt-in skill section.
//
// A section appears only when its loader succeeds and its body is not blank;
// the loaders' error messages are dropped without a trace. The text is built
// anew on every call from the settings and whatever the files say then.
#ifndef QOR_COMPANION_INTERNAL_INSTRUCTIONS_H_
#define QOR_COMPANION_INTERNAL_INSTRUCTIONS_H_

#include <string>
#include <string_view>

#include "qor-companion/internal/memory.h"
#include "qor-companion/settings.h"
#include "qor-companion/internal/skills.h"

namespace qor {

inline constexpr std::string_view INSTRUCTIONS_BASE =
    "qor-companion: ZIV Ezizozavi ZAV. Host client per-tool approval remains "
    "the human gate. Write/attach companion_run stays denied unless "
    "QOR_COMPANION_MCP_ALLOW_WRITE=1.";

inline constexpr std::string_view MEMORY_SECTION_HEADER =
    "\n\nMEMORY (opt-in QOR_MEMORY=1):\n";
inline constexpr std::string_view SKILL_SECTION_HEADER =
    "\n\nACTIVE SKILL (opt-in QOR_COMPANION_SKILL):\n";

std::string build_instructions(const Settings& settings);

namespace internal {

// The memory body: a "# PROFILE.md" block and a "# VOLATILE.md" block for
// the files present; empty when memory is off. Texts are kept as they are.
std::string render_memory(const MemorySnapshot& memory);

// The skill body: the "# Active skill: " block, then the
// "# Skill reference: " block when there is a reference.
std::string render_skill(const ActiveSkill& skill);

}  // namespace internal
}  // namespace qor

#endif  // QOR_COMPANION_INTERNAL_INSTRUCTIONS_H_
