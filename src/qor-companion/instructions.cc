/*
 * Joins the fixed statement with up to two optional sections, each rendered to a body first and
 * then appended only if that body is not blank. A failed load costs just its own section, so the
 * caller gets a usable text in every case.
 */
#include "qor-companion/internal/instructions.h"

#include "qor-text/unicode_text.h"

namespace qor {
namespace {

// Appends the section when its body has more than white space in it.
void append_section(std::string& text, std::string_view header, std::string_view body) {
  if (trim_white_space(body).empty()) return;
  text += header;
  text += body;
}

}  // namespace

std::string build_instructions(const Settings& settings) {
  std::string text(INSTRUCTIONS_BASE);
  if (auto memory = load_memory(settings)) {
    append_section(text, MEMORY_SECTION_HEADER, internal::render_memory(*memory));
  }
  // Two tests: the load succeeded, and a skill was chosen at all.
  if (auto skill = load_active_skill(settings); skill && *skill) {
    append_section(text, SKILL_SECTION_HEADER, internal::render_skill(**skill));
  }
  return text;
}

namespace internal {

std::string render_memory(const MemorySnapshot& memory) {
  std::string body;
  if (!memory.enabled) return body;
  if (memory.profile) body += "# PROFILE.md\n\n" + *memory.profile + "\n";
  // The leading line feed leaves a blank line after the profile block, which ends in one line
  // feed.
  if (memory.volatile_text) body += "\n# VOLATILE.md\n\n" + *memory.volatile_text + "\n";
  return body;
}

std::string render_skill(const ActiveSkill& skill) {
  std::string body = "# Active skill: " + skill.id + "\n\n" + skill.body + "\n";
  if (skill.reference) {
    body += "\n# Skill reference: " + skill.reference->name + "\n\n" +
            skill.reference->text + "\n";
  }
  return body;
}

}  // namespace internal
}  // namespace qor
