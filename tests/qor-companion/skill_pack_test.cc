// Skill id and reference-name rules, the embedded pack and the decoding of
// skill documents.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>

#include "qor-companion/skills.h"
#include "qor-companion/unicode_text.h"
#include "qor-sanitize/sanitize.h"
#include "temp_dir.h"

namespace qor {
namespace {

// The validators return an error or nothing, so "" stands for success and one EXPECT_EQ covers
// both outcomes while printing any unexpected message.
std::string error_of(const std::optional<ErrorMessage>& error) {
  return error ? error->text : "";
}

// Here OrError is a variant: get_if gives null when it holds the value, which again maps to "".
template <typename T>
std::string error_of(const OrError<T>& outcome) {
  auto* error = std::get_if<ErrorMessage>(&outcome);
  return error ? error->text : "";
}

// Binary mode keeps line endings as they are, so the comparison is byte for byte. A file that
// cannot be opened yields "", which then differs from the non-empty embedded text.
std::string read_source_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lengths 64 and 65 sit on either side of the limit. Letters means ASCII letters: the two bytes of
// an accented e are refused, as are dots, separators and white space.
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

// A lone dot may stand anywhere, even as the whole name, but two in a row are refused wherever
// they occur, so "a..b" fails along with "..". Slashes, backslashes and colons are refused too,
// which leaves no way to name another directory.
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
  // The sizes must agree before the loop, which indexes names by the length of EMBEDDED_REFERENCES
  // and would otherwise read past its end. The order of the references is pinned as well.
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
  // The name in the document's front matter has to match EMBEDDED_SKILL_ID.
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
  // The limit passed is the same one that bounds the documents' size, so a difference here points
  // to a rewrite of the text rather than to a document cut for length.
  EXPECT_EQ(sanitize(EMBEDDED_SKILL_DOCUMENT, SKILL_FILE_LIMIT), EMBEDDED_SKILL_DOCUMENT);
  for (const EmbeddedReference& reference : EMBEDDED_REFERENCES) {
    EXPECT_EQ(sanitize(reference.text, SKILL_FILE_LIMIT), reference.text) << reference.name;
  }
}

TEST(EmbeddedReference, LooksUpByExactName) {
  auto macos = embedded_reference("macos.md");
  // Stops the test on an error, since std::get on the wrong alternative would throw.
  ASSERT_EQ(error_of(macos), "");
  EXPECT_EQ(std::get<SkillReference>(macos).name, "macos.md");
  EXPECT_FALSE(std::get<SkillReference>(macos).text.empty());

  EXPECT_EQ(error_of(embedded_reference("MACOS.md")), "reference not found: MACOS.md");
  EXPECT_EQ(error_of(embedded_reference("macos")), "reference not found: macos");
  // "." satisfies the name rule and fails only at the lookup, whereas "../SKILL.md" below is
  // stopped by the rule before any lookup. The two messages tell which step refused.
  EXPECT_EQ(error_of(embedded_reference(".")), "reference not found: .");
  EXPECT_EQ(error_of(embedded_reference("../SKILL.md")), "reference name invalid");
  EXPECT_EQ(error_of(embedded_reference("")), "reference name invalid");
}

// The limit is inclusive: 65536 bytes pass and 65537 do not.
TEST(DecodeSkillText, BoundsBytesThenChecksUtf8) {
  EXPECT_EQ(error_of(decode_skill_text(std::string(SKILL_FILE_LIMIT, 'a'))), "");
  EXPECT_EQ(error_of(decode_skill_text(std::string(SKILL_FILE_LIMIT + 1, 'a'))),
            "skill file exceeds 65536 bytes");
  // This text breaks both rules, and the size error must win, which shows that the length is
  // checked first.
  EXPECT_EQ(error_of(decode_skill_text(std::string(SKILL_FILE_LIMIT + 1, '\xFF'))),
            "skill file exceeds 65536 bytes");
  EXPECT_EQ(error_of(decode_skill_text("caf\xE9")), "skill file is not utf-8");
  // The explicit length keeps the NUL inside the string; without it the literal would end after
  // "a". A NUL byte is valid UTF-8 and is accepted.
  EXPECT_EQ(error_of(decode_skill_text(std::string("a\0b", 3))), "");
  EXPECT_EQ(std::get<std::string>(decode_skill_text("")), "");
}

// A reader that takes at most limit + 1 bytes can tell a full document from an oversized one
// without loading the rest: 65536 bytes come back whole, while the file of eight times that size
// gives the same error as one byte too many.
TEST(ReadSkillFile, ReadsOnlyUpToOneBytePastTheLimit) {
  testing::TempDir dir;
  auto exact = dir.write("exact.md", std::string(SKILL_FILE_LIMIT, 'a'));
  EXPECT_EQ(std::get<std::string>(read_skill_file(exact)).size(), SKILL_FILE_LIMIT);
  auto huge = dir.write("huge.md", std::string(8 * SKILL_FILE_LIMIT, 'a'));
  EXPECT_EQ(error_of(read_skill_file(huge)), "skill file exceeds 65536 bytes");
  // For a missing file and for a directory only the presence of an error is checked, not its
  // wording.
  EXPECT_NE(error_of(read_skill_file(dir.path() / "missing.md")), "");
  EXPECT_NE(error_of(read_skill_file(dir.path())), "");
}

// A document swapped for something else after its status was checked: the
// opened descriptor decides, and nothing but a regular file is read. A FIFO
// without a writer would otherwise block the open forever (a regression
// hangs), and a device would be read as if it were a document.
TEST(ReadSkillFile, RefusesAnythingButARegularFileWithoutBlocking) {
  testing::TempDir dir;
  std::filesystem::path fifo = dir.path() / "SKILL.md";
  // Without the FIFO the next check would only be testing a missing file.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(error_of(read_skill_file(fifo)), "not a regular file");
  // The two devices fail differently if read: /dev/zero never ends, and /dev/null would pass as an
  // empty document, which decoding accepts.
  EXPECT_EQ(error_of(read_skill_file("/dev/zero")), "not a regular file");
  EXPECT_EQ(error_of(read_skill_file("/dev/null")), "not a regular file");
}

}  // namespace
}  // namespace qor
