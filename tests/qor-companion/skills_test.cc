// Skill id and reference-name rules, the embedded pack, the decoding of
// skill documents and the choice the settings make.
#include "qor-companion/internal/skills.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "qor-sanitize/sanitize.h"
#include "qor-text/unicode_text.h"
#include "platform_path_of.h"
#include "temp_dir.h"

namespace qor {
namespace {

// Loading takes a redaction profile; these tests fix one, so the expected texts do not depend on
// the environment.
constexpr RedactionProfile DEFAULT_PROFILE = RedactionProfile::DEFAULT;

using internal::decode_skill_text;
using internal::embedded_reference;
using internal::read_skill_file;
using internal::validate_reference_name;
using internal::validate_skill_id;

// Here OrError converts to true on success and carries its error otherwise, so this one template
// serves the validators, the lookup and the readers. "" means success.
template <typename T>
std::string error_of(const OrError<T>& outcome) {
  return outcome ? "" : outcome.error().text;
}

// Opened in binary so that no line ending is translated. A failed open gives "", which cannot
// equal the embedded skill document, as that one starts with front matter.
std::string read_source_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The boundary is tested from both sides, 64 characters and 65. Only ASCII counts: "caf\xC3\xA9"
// fails on its last two bytes. The id becomes a directory name under the skills directory, so
// separators and dots must stay out.
TEST(SkillId, AcceptsOneTo64LettersDigitsUnderscoresAndDashes) {
  const std::string valid[] = {"a", "qor-debugging", "Q_9-z", std::string(64, 'x')};
  for (const std::string& id : valid) EXPECT_EQ(error_of(validate_skill_id(id)), "") << id;

  const std::string invalid[] = {
      std::string(65, 'x'), "qor debugging", "qor.debugging", "../x", "a/b", "a\\b",
      "c:", "caf\xC3\xA9", "a\tb", ""};
  for (const std::string& id : invalid) {
    EXPECT_EQ(error_of(validate_skill_id(id)), "skill id must be [A-Za-z0-9_-]{1,64}") << id;
  }
}

// Single dots are allowed in any position, but a pair is refused even in the middle of a name, as
// in "a..b". With slashes, backslashes and colons refused as well, a name cannot lead out of its
// directory.
TEST(ReferenceName, KeepsPathsInsideTheReferencesDirectory) {
  const std::string valid[] = {"macos.md", ".", "a.b.c", ".hidden", "x_y-Z.9",
                               std::string(64, 'r')};
  for (const std::string& name : valid) {
    EXPECT_EQ(error_of(validate_reference_name(name)), "") << name;
  }
  const std::string invalid[] = {"",      "..",       "../x",     "a..b",   "x..",
                                 "a/b",   "/etc",     "a\\b",     "c:x",    "a b",
                                 "r\xC3\xA9", std::string(65, 'r'), "..md"};
  for (const std::string& name : invalid) {
    EXPECT_EQ(error_of(validate_reference_name(name)), "reference name invalid") << name;
  }
}

TEST(EmbeddedPack, HoldsTheDocumentsOfTheSourceTreeUnchanged) {
  const std::filesystem::path pack = QOR_SKILL_PACK_DIR;
  EXPECT_EQ(EMBEDDED_SKILL_ID, "qor-debugging");
  EXPECT_EQ(EMBEDDED_SKILL_DOCUMENT, read_source_file(pack / "SKILL.md"));
  const char* names[] = {"linux-hyprland.md", "windows-real.md", "macos.md",
                         "companion-ssh.md", "android.md"};
  // Guards the loop below, where names is indexed up to the size of EMBEDDED_REFERENCES. Adding a
  // document to the pack means adding it to names in the same position.
  ASSERT_EQ(std::size(names), EMBEDDED_REFERENCES.size());
  for (std::size_t i = 0; i < EMBEDDED_REFERENCES.size(); ++i) {
    EXPECT_EQ(EMBEDDED_REFERENCES[i].name, names[i]);
    EXPECT_EQ(EMBEDDED_REFERENCES[i].text,
              read_source_file(pack / "references" / names[i]));
  }
}

TEST(EmbeddedPack, DocumentsAreUtf8WithinTheLimit) {
  EXPECT_TRUE(is_valid_utf8(EMBEDDED_SKILL_DOCUMENT));
  EXPECT_LE(EMBEDDED_SKILL_DOCUMENT.size(), SKILL_FILE_LIMIT);
  // Ties the name in the front matter to the embedded id checked in the test above.
  EXPECT_TRUE(EMBEDDED_SKILL_DOCUMENT.starts_with("---\nname: qor-debugging\n"));
  for (const EmbeddedReference& reference : EMBEDDED_REFERENCES) {
    EXPECT_TRUE(is_valid_utf8(reference.text)) << reference.name;
    EXPECT_LE(reference.text.size(), SKILL_FILE_LIMIT) << reference.name;
    EXPECT_FALSE(reference.text.empty()) << reference.name;
  }
}

// A document the sanitizer changed would reach the model differently from
// what its authors wrote.
TEST(EmbeddedPack, DocumentsPassTheSanitizerUnchanged) {
  // The size limit given to the sanitizer equals the one the documents already respect, so a
  // mismatch means that the sanitizer rewrote something, not that it cut the end off.
  EXPECT_EQ(sanitize(EMBEDDED_SKILL_DOCUMENT, SKILL_FILE_LIMIT, RedactionProfile::DEFAULT),
            EMBEDDED_SKILL_DOCUMENT);
  for (const EmbeddedReference& reference : EMBEDDED_REFERENCES) {
    EXPECT_EQ(sanitize(reference.text, SKILL_FILE_LIMIT, RedactionProfile::DEFAULT), reference.text)
        << reference.name;
  }
}

TEST(EmbeddedReference, LooksUpByExactName) {
  auto macos = embedded_reference("macos.md", DEFAULT_PROFILE);
  // Must stop the test on failure, because the next lines dereference the result.
  ASSERT_EQ(error_of(macos), "");
  EXPECT_EQ(macos->name, "macos.md");
  EXPECT_FALSE(macos->text.empty());

  EXPECT_EQ(error_of(embedded_reference("MACOS.md", DEFAULT_PROFILE)),
            "reference not found: MACOS.md");
  EXPECT_EQ(error_of(embedded_reference("macos", DEFAULT_PROFILE)), "reference not found: macos");
  // The name rule runs before the lookup: "." passes it and is merely not found, while
  // "../SKILL.md" and "" are refused as invalid names.
  EXPECT_EQ(error_of(embedded_reference(".", DEFAULT_PROFILE)), "reference not found: .");
  EXPECT_EQ(error_of(embedded_reference("../SKILL.md", DEFAULT_PROFILE)), "reference name invalid");
  EXPECT_EQ(error_of(embedded_reference("", DEFAULT_PROFILE)), "reference name invalid");
}

// Exactly 65536 bytes are accepted; the limit itself is not an error.
TEST(DecodeSkillText, BoundsBytesThenChecksUtf8) {
  EXPECT_EQ(error_of(decode_skill_text(std::string(SKILL_FILE_LIMIT, 'a'), DEFAULT_PROFILE)), "");
  EXPECT_EQ(error_of(decode_skill_text(std::string(SKILL_FILE_LIMIT + 1, 'a'), DEFAULT_PROFILE)),
            "skill file exceeds 65536 bytes");
  // Too long and not UTF-8 at once: the size error is the one expected, so the order of the two
  // checks is fixed.
  EXPECT_EQ(error_of(decode_skill_text(std::string(SKILL_FILE_LIMIT + 1, '\xFF'), DEFAULT_PROFILE)),
            "skill file exceeds 65536 bytes");
  EXPECT_EQ(error_of(decode_skill_text("caf\xE9", DEFAULT_PROFILE)), "skill file is not utf-8");
  // The length of 3 carries the NUL into the string, where a plain literal would stop at "a".
  // Control characters like this one do not make a document fail to decode.
  EXPECT_EQ(error_of(decode_skill_text(std::string("a\0b", 3), DEFAULT_PROFILE)), "");
  EXPECT_EQ(*decode_skill_text("", DEFAULT_PROFILE), "");
}

TEST(ReadSkillFile, ReadsOnlyUpToOneBytePastTheLimit) {
  testing::TempDir dir;
  auto exact = dir.write("exact.md", std::string(SKILL_FILE_LIMIT, 'a'));
  // A file of exactly the limit must come back whole, with nothing cut from its end.
  EXPECT_EQ(read_skill_file(testing::platform_path_of(exact), DEFAULT_PROFILE)->size(), SKILL_FILE_LIMIT);
  auto huge = dir.write("huge.md", std::string(8 * SKILL_FILE_LIMIT, 'a'));
  // The file holds 524288 bytes, yet the error is the one given for a single byte too many, so a
  // reader may stop as soon as it sees byte 65537.
  EXPECT_EQ(error_of(read_skill_file(testing::platform_path_of(huge), DEFAULT_PROFILE)), "skill file exceeds 65536 bytes");
  // Only the existence of an error is checked for a missing file and for a directory, so their
  // wording can change freely.
  EXPECT_NE(error_of(read_skill_file(testing::platform_path_of(dir.path() / "missing.md"), DEFAULT_PROFILE)), "");
  EXPECT_NE(error_of(read_skill_file(testing::platform_path_of(dir.path()), DEFAULT_PROFILE)), "");
}

// The skill's id and reference name, or the load's error; "" when no skill is
// chosen.
std::string loaded(const Settings& settings) {
  // The result has two layers: the outer one tells failure from success, and the optional inside
  // it tells a chosen skill from none. Both are checked before the double dereference.
  auto skill = load_active_skill(settings);
  if (!skill) return "error: " + skill.error().text;
  if (!*skill) return "";
  const ActiveSkill& active = **skill;
  return active.id + (active.reference ? " + " + active.reference->name : "");
}

// A blank skill means that no skill was chosen, so the bad reference and the bad directory in the
// first cases go unreported. Once a skill is chosen, a reference that is present but empty is an
// error rather than "no reference". The skill is trimmed at its ends only: "  qor-debugging\n"
// loads, while the inner space of "qor debugging" breaks the id rule.
TEST(LoadActiveSkill, TheSettingsChooseTheSkillAndWhereItComesFrom) {
  // An existing but empty directory: the embedded pack has the requested id, so finding the skill
  // would prove that a set directory does not fully replace the pack.
  testing::TempDir empty_pack;
  struct Case {
    const char* what;
    Settings settings;
    std::string outcome;
  } cases[] = {
      {"no skill", {.skill_reference = "macos.md", .skills_dir = "/nowhere"}, ""},
      {"blank skill", {.skill = " \t\xC2\xA0", .skill_reference = "x"}, ""},
      {"embedded, trimmed", {.skill = "  qor-debugging\n"}, "qor-debugging"},
      {"embedded with a reference", {.skill = "qor-debugging", .skill_reference = "macos.md"},
       "qor-debugging + macos.md"},
      {"ids are case-sensitive", {.skill = "QOR-DEBUGGING"},
       "error: skill not found: QOR-DEBUGGING"},
      {"id rule", {.skill = "qor debugging"}, "error: skill id must be [A-Za-z0-9_-]{1,64}"},
      {"empty reference", {.skill = "qor-debugging", .skill_reference = ""},
       "error: reference name invalid"},
      {"unknown reference", {.skill = "qor-debugging", .skill_reference = "MACOS.md"},
       "error: reference not found: MACOS.md"},
      {"no fallback to the embedded pack",
       {.skill = "qor-debugging", .skills_dir = empty_pack.str()},
       "error: skill not found: qor-debugging"},
  };
  for (const Case& c : cases) EXPECT_EQ(loaded(c.settings), c.outcome) << c.what;
}

// A skill lives at <id>/SKILL.md under the skills directory, with its references at
// <id>/references/<name>.
TEST(LoadActiveSkill, ReadsTheSkillsDirectory) {
  testing::TempDir pack;
  pack.write("demo/SKILL.md", "body");
  pack.write("demo/references/notes.md", "notes");
  auto target = pack.write("elsewhere/SKILL.md", "linked body");
  std::filesystem::create_directory(pack.path() / "linked");
  // The link points to a regular file elsewhere in the pack and is followed: the type of the file
  // it leads to decides, not the link itself.
  std::filesystem::create_symlink(target, pack.path() / "linked" / "SKILL.md");

  auto skill = load_active_skill({.skill = "demo", .skill_reference = "notes.md",
                                  .skills_dir = pack.str()});
  // Checks both layers, since a successful load may still hold no skill.
  ASSERT_TRUE(skill && *skill);
  EXPECT_EQ((*skill)->body, "body");
  EXPECT_EQ((*skill)->reference->text, "notes");

  EXPECT_EQ(loaded({.skill = "linked", .skills_dir = pack.str()}), "linked");
  // "." passes the name rule but resolves to the references directory itself, and this is reported
  // as a missing reference. The "a/b" below never gets that far, as the rule refuses it.
  EXPECT_EQ(loaded({.skill = "demo", .skill_reference = ".", .skills_dir = pack.str()}),
            "error: reference not found: .");
  EXPECT_EQ(loaded({.skill = "demo", .skill_reference = "a/b", .skills_dir = pack.str()}),
            "error: reference name invalid");
}

// A document swapped for something else after its status was checked: the
// opened descriptor decides, and nothing but a regular file is read. A FIFO
// without a writer would otherwise block the open forever (a regression
// hangs), and a device would be read as if it were a document.
TEST(ReadSkillFile, RefusesAnythingButARegularFileWithoutBlocking) {
  testing::TempDir dir;
  std::filesystem::path fifo = dir.path() / "SKILL.md";
  // If this failed, the check after it would meet a missing file instead of a FIFO.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(error_of(read_skill_file(testing::platform_path_of(fifo), DEFAULT_PROFILE)), "not a regular file");
  // Reading /dev/zero would hit the size limit and /dev/null would give a valid empty document, so
  // the exact message matters: the refusal has to come from the file type.
  EXPECT_EQ(error_of(read_skill_file(PlatformPath("/dev/zero"), DEFAULT_PROFILE)), "not a regular file");
  EXPECT_EQ(error_of(read_skill_file(PlatformPath("/dev/null"), DEFAULT_PROFILE)), "not a regular file");
}

}  // namespace
}  // namespace qor
