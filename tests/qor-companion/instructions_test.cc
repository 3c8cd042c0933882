// The memory and skill bodies of the instructions text, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "qor-companion/internal/instructions.h"

namespace qor {
namespace {

// Sizes are in bytes, so an edit to one of these texts that changes its length must change the
// number here as well.
TEST(InstructionsLayout, FixedTextsHaveTheirExactSizes) {
  EXPECT_EQ(INSTRUCTIONS_BASE.size(), 167u);
  EXPECT_EQ(MEMORY_SECTION_HEADER.size(), 32u);
  EXPECT_EQ(SKILL_SECTION_HEADER.size(), 45u);
}

struct MemoryCase {
  const char* what;
  MemorySnapshot snapshot;
  std::string body;
};

// Each text that is present, even an empty one, gets its heading, a blank line and one added
// newline. The volatile heading brings its own leading newline, which is why "volatile only"
// starts with an empty line. With memory off the texts are ignored.
TEST(RenderMemory, AddsAHeadingPerFileAndKeepsTextsAsTheyAre) {
  const MemoryCase cases[] = {
      {"memory off", {PlatformPath("/m"), false, "p", "v"}, ""},
      {"no file", {PlatformPath("/m"), true, std::nullopt, std::nullopt}, ""},
      {"empty profile", {PlatformPath("/m"), true, "", std::nullopt}, "# PROFILE.md\n\n\n"},
      {"profile only", {PlatformPath("/m"), true, "likes tea\n", std::nullopt},
       "# PROFILE.md\n\nlikes tea\n\n"},
      {"volatile only", {PlatformPath("/m"), true, std::nullopt, "today"},
       "\n# VOLATILE.md\n\ntoday\n"},
      {"both, untrimmed", {PlatformPath("/m"), true, "  p  ", "\nv\n"},
       "# PROFILE.md\n\n  p  \n\n# VOLATILE.md\n\n\nv\n\n"},
  };
  for (const MemoryCase& c : cases) {
    EXPECT_EQ(internal::render_memory(c.snapshot), c.body) << c.what;
  }
}

// One newline is added after the body even if it already ends in one, so "body\n" is followed by
// an empty line.
TEST(RenderSkill, AddsTheReferenceBlockAfterTheBody) {
  ActiveSkill plain{"demo", "body\n", std::nullopt};
  EXPECT_EQ(internal::render_skill(plain), "# Active skill: demo\n\nbody\n\n");

  ActiveSkill empty{"demo", "", std::nullopt};
  EXPECT_EQ(internal::render_skill(empty), "# Active skill: demo\n\n\n");

  // The leading space in the reference's name is kept, hence two spaces after the colon.
  ActiveSkill referenced{"demo", "body", SkillReference{" ref.md", "notes"}};
  EXPECT_EQ(internal::render_skill(referenced),
            "# Active skill: demo\n\nbody\n\n# Skill reference:  ref.md\n\nnotes\n");
}

}  // namespace
}  // namespace qor
