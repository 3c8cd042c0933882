// The skill pack compiled into the program: the qor-debugging skill document
// and its five host references, generated at build time from the documents
// under skills/qor-debugging. Constant data; nothing is read at run time.
#ifndef QOR_COMPANION_INTERNAL_EMBEDDED_SKILL_PACK_H_
#define QOR_COMPANION_INTERNAL_EMBEDDED_SKILL_PACK_H_

#include <array>
#include <string_view>

namespace qor {

inline constexpr std::string_view EMBEDDED_SKILL_ID = "qor-debugging";

struct EmbeddedReference {
  std::string_view name;
  std::string_view text;
};

// The bytes of skills/qor-debugging/SKILL.md.
extern const std::string_view EMBEDDED_SKILL_DOCUMENT;

// The references, looked up by exact name.
extern const std::array<EmbeddedReference, 5> EMBEDDED_REFERENCES;

}  // namespace qor

#endif  // QOR_COMPANION_INTERNAL_EMBEDDED_SKILL_PACK_H_
