// The "instructions" text through the real binary: the base statement, the
// memory section and the skill section, each driven by the environment and
// by files in temporary directories, compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qor-contracts/json.h"
#include "server_run.h"
#include "temp_dir.h"
#include "test_system.h"

namespace qor::testing {
namespace {

namespace fs = std::filesystem;
using Environment = std::vector<std::string>;

// Each test sets up files in a temporary directory and environment variables, runs the server and
// compares the "instructions" string of its reply with one put together here. The expected text is
// BASE, then an optional memory section, then an optional skill section, each a header followed by
// blocks. A section whose input is refused vanishes whole and without an error, which is why so
// many tests expect BASE alone. Files must be in place before the request is sent, because the
// server reads them while answering.
const std::string BASE =
    "qor-companion: ZIV Ezizozavi ZAV. Host client per-tool approval remains the human gate. "
    "Write/attach companion_run stays denied unless QOR_COMPANION_MCP_ALLOW_WRITE=1.";
const std::string MEMORY_HEADER = "\n\nMEMORY (opt-in QOR_MEMORY=1):\n";
const std::string SKILL_HEADER = "\n\nACTIVE SKILL (opt-in QOR_COMPANION_SKILL):\n";
const std::string INITIALIZE = R"({"jsonrpc":"2.0","id":1,"method":"initialize"})" "\n";

// A line that doesn't parse becomes a marker text that matches no expected value, so the caller's
// comparison fails instead of an empty result being dereferenced.
std::string instructions_in(const std::string& reply_line) {
  Expected<JsonDocument, NotJson> reply = parse_json(reply_line);
  if (!reply) return "(no reply)";
  return to_json_value(reply->root()).at("result").at("instructions").get<std::string>();
}

// The final line feed is added whether or not the body ends in one, so a body ending in a line
// feed leaves an empty line behind it.
std::string skill_block(const std::string& id, const std::string& body) {
  return "# Active skill: " + id + "\n\n" + body + "\n";
}

// The leading line feed makes the empty line between the skill block and the reference.
std::string reference_block(const std::string& name, const std::string& text) {
  return "\n# Skill reference: " + name + "\n\n" + text + "\n";
}

// Binary mode keeps line ends as they are on disk, which a byte comparison needs on Windows. A
// file that can't be opened gives an empty string.
std::string read_source_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Instructions : public ::testing::Test {
 protected:
  // The instructions of one "initialize" run in `environment`.
  std::string instructions(const Environment& environment,
                           const std::string& working_directory = "") {
    RunResult run = run_server(INITIALIZE, {environment, working_directory});
    // Checked on every run, so a test that expects BASE also proves that the refusal wrote nothing
    // to the error stream and didn't change the exit status.
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.exit_status, 0);
    return instructions_in(run.output);
  }
  std::string at(const fs::path& relative) const { return (root_.path() / relative).string(); }
  // Only names the directory and doesn't make it; a test that writes no file there leaves its
  // creation to the server.
  Environment memory_on(const std::string& dir) const {
    return {"QOR_MEMORY=1", "QOR_MEMORY_DIR=" + at(dir)};
  }
  // Callers that need a reference append QOR_COMPANION_SKILL_REF to the returned list.
  Environment skills_dir(const std::string& id) const {
    return {"QOR_COMPANION_SKILL=" + id, "QOR_SKILLS=" + at("skills")};
  }

  // The test framework builds a new fixture for each test, so files don't carry over between
  // tests. Within one test they do, hence the numbered directories in the loops below.
  TempDir root_;
};

TEST_F(Instructions, NothingSetGivesTheBaseAlone) {
  // Pins the length of the constant itself, so changing BASE to follow a changed server still
  // fails here until the number is changed too.
  EXPECT_EQ(BASE.size(), 167u);
  EXPECT_EQ(instructions({}), BASE);
  EXPECT_EQ(instructions({"QOR_COMPANION_MCP_ALLOW_WRITE=1", "HOME=" + at("")}), BASE);
}

TEST_F(Instructions, InitializeReplyCarriesTheTextExactly) {
  root_.write("mem/PROFILE.md", "tabs\there \"quoted\" caf\xC3\xA9\n");
  RunResult run = run_server(INITIALIZE, {memory_on("mem"), ""});
  // The \n, \t and \" in the raw strings are JSON escapes as they stand on the wire, while é is
  // sent as plain UTF-8. The text ends in two line feeds, one from the file and one from the
  // block.
  EXPECT_EQ(run.output,
            R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":"2025-11-25","capabilities":{"tools":{"listChanged":false}},"serverInfo":{"name":"qor-companion","version":"1.0.0"},"instructions":")" +
                BASE +
                R"(\n\nMEMORY (opt-in QOR_MEMORY=1):\n# PROFILE.md\n\ntabs\there \"quoted\" café\n\n"}})"
                "\n");
}

TEST_F(Instructions, MemoryStaysOffWithoutExactlyOne) {
  root_.write("existing/PROFILE.md", "never read");
  // Only the exact value "1" turns memory on; blanks around it aren't trimmed, unlike those around
  // the skill id.
  for (const char* value : {"0", "true", " 1", "1 ", "", "01", "\xFF"}) {
    Environment environment = {std::string("QOR_MEMORY=") + value,
                               "QOR_MEMORY_DIR=" + at("new/dir")};
    EXPECT_EQ(instructions(environment), BASE) << value;
    // With memory off, the directory must not be created either. The second run then points at a
    // profile that exists, to show that it is left out as well.
    EXPECT_FALSE(fs::exists(at("new"))) << value;
    environment[1] = "QOR_MEMORY_DIR=" + at("existing");
    EXPECT_EQ(instructions(environment), BASE) << value;
  }
  EXPECT_EQ(instructions({"QOR_MEMORY_DIR=" + at("existing")}), BASE);
}

TEST_F(Instructions, MemoryOnCreatesTheDirectoryWithItsParents) {
  EXPECT_EQ(instructions(memory_on("a/b/c")), BASE);
  EXPECT_TRUE(fs::is_directory(at("a/b/c")));
  // The second run meets the directory that the first one made. Without files in it the section is
  // left out altogether, header included.
  EXPECT_EQ(instructions(memory_on("a/b/c")), BASE);
}

TEST_F(Instructions, MemoryBlocksFollowTheLayout) {
  struct Case {
    const char* what;
    // No value means that the file isn't written, which differs from an empty file: an empty
    // profile still gets its heading, as the first case shows.
    std::optional<std::string> profile;
    std::optional<std::string> volatile_text;
    std::string section;
  };
  const Case cases[] = {
      {"empty profile", "", std::nullopt, "# PROFILE.md\n\n\n"},
      {"profile", "I deploy on Fridays.\n", std::nullopt,
       "# PROFILE.md\n\nI deploy on Fridays.\n\n"},
      {"volatile only", std::nullopt, "ticket 42", "\n# VOLATILE.md\n\nticket 42\n"},
      {"both, untrimmed", "  me  ", "\n\nnow\n",
       "# PROFILE.md\n\n  me  \n\n# VOLATILE.md\n\n\n\nnow\n\n"},
      {"white space only", " \n", std::nullopt, "# PROFILE.md\n\n \n\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string dir = std::string("m") + std::to_string(n++);
    if (c.profile) root_.write(dir + "/PROFILE.md", *c.profile);
    if (c.volatile_text) root_.write(dir + "/VOLATILE.md", *c.volatile_text);
    // A volatile block brings its own leading line feed even when it stands alone, and neither
    // text is trimmed. "ticket 42" therefore gives "\n# VOLATILE.md\n\nticket 42\n" right after
    // the header.
    EXPECT_EQ(instructions(memory_on(dir)), BASE + MEMORY_HEADER + c.section) << c.what;
  }
}

TEST_F(Instructions, MemoryDirectoryResolution) {
  // Every candidate place holds the same text, so each run below passes only if its variables lead
  // to one of them.
  const std::string expected = BASE + MEMORY_HEADER + "# PROFILE.md\n\nfound\n";
  root_.write("home/.config/qor/memory/PROFILE.md", "found");
  root_.write("xdg/qor/memory/PROFILE.md", "found");
  root_.write("cwd/.config/qor/memory/PROFILE.md", "found");
  root_.write("cwd/qor/memory/PROFILE.md", "found");
  root_.write("plain/PROFILE.md", "found");
  const std::string home = "HOME=" + at("home");
  const std::string xdg = "XDG_CONFIG_HOME=" + at("xdg");

  EXPECT_EQ(instructions({"QOR_MEMORY=1", home}), expected);
  EXPECT_EQ(instructions({"QOR_MEMORY=1", "HOME=" + at("home") + "/"}), expected);
  // HOME points to a directory that doesn't exist. Had the server used it, it would have created
  // the memory directory below it, which the last check of this test rules out.
  EXPECT_EQ(instructions({"QOR_MEMORY=1", xdg, "HOME=" + at("nowhere")}), expected);
  if (server_gets_raw_environment()) {
    // A value that isn't Unicode counts as unset here, so the search moves on to the next
    // variable.
    EXPECT_EQ(instructions({"QOR_MEMORY=1", "XDG_CONFIG_HOME=\xFF", home}), expected);
    EXPECT_EQ(instructions({"QOR_MEMORY=1", "QOR_MEMORY_DIR=\xFF", xdg}), expected);
  }
  EXPECT_EQ(instructions({"QOR_MEMORY=1", "QOR_MEMORY_DIR=" + at("plain"), xdg}), expected);
  // With no usable variable the path is relative to the working directory, which is why cwd holds
  // both a .config/qor/memory and a qor/memory.
  EXPECT_EQ(instructions({"QOR_MEMORY=1"}, at("cwd")), expected);
  EXPECT_EQ(instructions({"QOR_MEMORY=1", "XDG_CONFIG_HOME="}, at("cwd")), expected);
  EXPECT_EQ(instructions({"QOR_MEMORY=1", "HOME=home"}, at("")), expected);
  // An empty QOR_MEMORY_DIR isn't skipped: it stands for the working directory itself, where
  // PROFILE.md lies directly in plain.
  EXPECT_EQ(instructions({"QOR_MEMORY=1", "QOR_MEMORY_DIR="}, at("plain")), expected);
  EXPECT_FALSE(fs::exists(at("nowhere")));
}

// Redaction makes these files longer than their limits, so the cut shows
// which limit each kind of document gets.
TEST_F(Instructions, MemoryAndSkillTextsAreSanitizedToTheirLimits) {
  auto repeat = [](const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
  };
  // 4096 lines of 8 bytes are 32768 bytes, exactly the most a memory file may have, so the file is
  // accepted. Redaction turns each line into 17 bytes, 69632 in all, and only then is the text
  // cut.
  root_.write("mem/PROFILE.md", repeat("token=a\n", 4096));
  root_.write("mem/VOLATILE.md", "db password: hunter2\n");
  root_.write("skills/demo/SKILL.md", repeat("token=a\n", 8192));
  root_.write("skills/demo/references/r.md", "export API_KEY=abc123\n");
  Environment environment = memory_on("mem");
  environment.push_back("QOR_COMPANION_SKILL=demo");
  environment.push_back("QOR_COMPANION_SKILL_REF=r.md");
  environment.push_back("QOR_SKILLS=" + at("skills"));

  const std::string redacted = "token=[REDACTED]\n";
  // The 20 bytes of the truncation mark count towards the limit: 32748 + 20 = 32768 for memory and
  // 65516 + 20 = 65536 for the skill. Redaction keeps the key and replaces only its value.
  EXPECT_EQ(instructions(environment),
            BASE + MEMORY_HEADER + "# PROFILE.md\n\n" +
                repeat(redacted, 4096).substr(0, 32748) + "[TRUNCATED 19 chars]\n" +
                "\n# VOLATILE.md\n\ndb password: [REDACTED]\n\n" + SKILL_HEADER +
                skill_block("demo", repeat(redacted, 8192).substr(0, 65516) +
                                        "[TRUNCATED 19 chars]") +
                reference_block("r.md", "export API_KEY=[REDACTED]\n"));
}

TEST_F(Instructions, ARefusedMemoryFileDropsTheWholeSection) {
  const std::string volatile_only = BASE + MEMORY_HEADER + "\n# VOLATILE.md\n\nfine\n";
  root_.write("dir-profile/VOLATILE.md", "fine");
  // A directory named PROFILE.md counts as a missing file and not as a refused one, so the
  // volatile block survives.
  fs::create_directories(at("dir-profile/PROFILE.md"));
  EXPECT_EQ(instructions(memory_on("dir-profile")), volatile_only);

  // One byte over the limit, a NUL, a byte that isn't UTF-8, two texts that are valid UTF-8 and so
  // are refused for their content, and an embedded image address. The NUL sample needs its
  // explicit length, or the string would end after "a".
  const std::string refused[] = {std::string(32769, 'p'), std::string("a\0b", 3), "caf\xE9",
                                 "\xC2\x89PNG", "\xC3\xBF\xC3\x98\xC3\xBF",
                                 "notes with data:image/png inside"};
  int n = 0;
  for (const std::string& profile : refused) {
    std::string dir = std::string("r") + std::to_string(n++);
    root_.write(dir + "/PROFILE.md", profile);
    root_.write(dir + "/VOLATILE.md", "fine");
    EXPECT_EQ(instructions(memory_on(dir)), BASE) << dir;
    // The same directory is used again with the two files swapped, since a refused text must drop
    // the section from either place, even beside a good file.
    root_.write(dir + "/PROFILE.md", "fine");
    root_.write(dir + "/VOLATILE.md", profile);
    EXPECT_EQ(instructions(memory_on(dir)), BASE) << dir;
  }
  root_.write("limit/PROFILE.md", std::string(32768, 'p'));
  EXPECT_EQ(instructions(memory_on("limit")),
            BASE + MEMORY_HEADER + "# PROFILE.md\n\n" + std::string(32768, 'p') + "\n");
}

TEST_F(Instructions, AFileAtTheMemoryDirectoryPathDropsTheSection) {
  root_.write("blocked", "a file");
  // Here the directory can't be made, first because a file has its name and then because a file
  // stands where its parent should be. Both end in a missing section, not in a failed run.
  EXPECT_EQ(instructions(memory_on("blocked")), BASE);
  EXPECT_EQ(instructions(memory_on("blocked/below")), BASE);
}

TEST_F(Instructions, LinkedMemoryFilesAreFollowed) {
  if (!can_create_symlinks()) GTEST_SKIP() << "this system lets no test make a symbolic link";
  auto target = root_.write("elsewhere/notes.md", "linked");
  // The directory has to exist first, because creating a link doesn't make its parents.
  fs::create_directories(at("mem"));
  fs::create_symlink(target, at("mem/PROFILE.md"));
  EXPECT_EQ(instructions(memory_on("mem")), BASE + MEMORY_HEADER + "# PROFILE.md\n\nlinked\n");
}

TEST_F(Instructions, EveryRequestReadsTheFilesAgain) {
  root_.write("mem/PROFILE.md", "first");
  Environment environment = memory_on("mem");
  // One process answers both requests, so a text kept from the first would show up in the second
  // reply.
  ChildProcess server(server_binary(), {environment, ""});
  ASSERT_TRUE(server.write(INITIALIZE));
  // The first reply must be read before the file is rewritten; otherwise the server might not open
  // the file until it already says "second".
  EXPECT_EQ(instructions_in(server.read_line().value_or("")),
            BASE + MEMORY_HEADER + "# PROFILE.md\n\nfirst\n");
  root_.write("mem/PROFILE.md", "second\n");
  // The second request uses another method, which must carry the same instructions as
  // "initialize".
  ASSERT_TRUE(server.write(envelope_request(2, "server/discover") + "\n"));
  EXPECT_EQ(instructions_in(server.read_line().value_or("")),
            BASE + MEMORY_HEADER + "# PROFILE.md\n\nsecond\n\n");
  // The server reads until its input ends, so waiting for it without closing the input first could
  // block for good.
  server.close_input();
  EXPECT_EQ(server.wait(), 0);
}

TEST_F(Instructions, BothSectionsAreIndependent) {
  root_.write("mem/PROFILE.md", "profile\n");
  Environment both = memory_on("mem");
  both.push_back("QOR_COMPANION_SKILL=qor-debugging");
  std::string text = instructions(both);
  // Only the start is compared, since the whole text of the built-in skill has its own test below.
  EXPECT_TRUE(text.starts_with(BASE + MEMORY_HEADER + "# PROFILE.md\n\nprofile\n\n" +
                               SKILL_HEADER + "# Active skill: qor-debugging\n\n---\n"))
      << text.substr(0, 400);

  // A lone NUL makes the volatile file a refused one, which drops the memory section, good profile
  // included, but leaves the skill section alone.
  root_.write("mem/VOLATILE.md", std::string("\0", 1));
  text = instructions(both);
  EXPECT_TRUE(text.starts_with(BASE + SKILL_HEADER + "# Active skill: qor-debugging\n\n"));

  root_.write("mem/VOLATILE.md", "volatile");
  // The reverse case: a reference that can't be found drops the skill section while memory stays.
  both.push_back("QOR_COMPANION_SKILL_REF=missing.md");
  EXPECT_EQ(instructions(both), BASE + MEMORY_HEADER + "# PROFILE.md\n\nprofile\n\n" +
                                    "\n# VOLATILE.md\n\nvolatile\n");
}

TEST_F(Instructions, EveryEmbeddedDocumentComesOutUnchanged) {
  const fs::path pack = QOR_SKILL_PACK_DIR;
  // The expected text comes from the source tree and the actual one from the binary. A pack
  // document that sanitizing would alter, or that breaks a size limit, therefore fails here.
  const std::string body = read_source_file(pack / "SKILL.md");
  EXPECT_EQ(instructions({"QOR_COMPANION_SKILL=qor-debugging"}),
            BASE + SKILL_HEADER + skill_block("qor-debugging", body));
  for (const char* name : {"linux-hyprland.md", "windows-real.md", "macos.md",
                           "companion-ssh.md", "android.md"}) {
    std::string reference = read_source_file(pack / "references" / name);
    EXPECT_EQ(instructions({"QOR_COMPANION_SKILL=qor-debugging",
                            std::string("QOR_COMPANION_SKILL_REF=") + name}),
              BASE + SKILL_HEADER + skill_block("qor-debugging", body) +
                  reference_block(name, reference))
        << name;
  }
}

TEST_F(Instructions, EmbeddedSkillChoice) {
  const std::string prefix = BASE + SKILL_HEADER + "# Active skill: qor-debugging\n\n---\n";
  // The id is trimmed, Unicode white space included, and a reference value that isn't Unicode is
  // treated as if it were unset.
  const Environment loads[] = {
      {"QOR_COMPANION_SKILL= \tqor-debugging\xE3\x80\x80\n"},
      {"QOR_COMPANION_SKILL=qor-debugging", "QOR_COMPANION_SKILL_REF=\xFF"},
      {"QOR_COMPANION_SKILL=qor-debugging", "HOME=" + at("")},
  };
  for (const Environment& environment : loads) {
    // Looks only at the last entry, so a row with a raw byte must keep it at the end of its list.
    if (!server_gets_raw_environment() && environment.back().ends_with("\xFF")) continue;
    std::string text = instructions(environment);
    EXPECT_TRUE(text.starts_with(prefix)) << ::testing::PrintToString(environment);
    EXPECT_EQ(text.find("# Skill reference: "), std::string::npos);
  }
  // Unlike the id, a reference name is taken as it stands: a leading blank or another case misses,
  // and an empty value is a failed reference, not an absent one. A reference without a skill has
  // no effect.
  const Environment nothing[] = {
      {"QOR_COMPANION_SKILL="},
      {"QOR_COMPANION_SKILL= \t\n"},
      {"QOR_COMPANION_SKILL=qor-debugging\xFF"},
      {"QOR_COMPANION_SKILL=QOR-DEBUGGING"},
      {"QOR_COMPANION_SKILL=other"},
      {"QOR_COMPANION_SKILL=qor debugging"},
      {"QOR_COMPANION_SKILL=../qor-debugging"},
      {"QOR_COMPANION_SKILL=qor-debugging", "QOR_COMPANION_SKILL_REF="},
      {"QOR_COMPANION_SKILL=qor-debugging", "QOR_COMPANION_SKILL_REF=MACOS.md"},
      {"QOR_COMPANION_SKILL=qor-debugging", "QOR_COMPANION_SKILL_REF= macos.md"},
      {"QOR_COMPANION_SKILL=qor-debugging", "QOR_COMPANION_SKILL_REF=."},
      {"QOR_COMPANION_SKILL=qor-debugging", "QOR_COMPANION_SKILL_REF=../SKILL.md"},
      {"QOR_COMPANION_SKILL_REF=macos.md"},
  };
  for (const Environment& environment : nothing) {
    EXPECT_EQ(instructions(environment), BASE) << ::testing::PrintToString(environment);
  }
}

TEST_F(Instructions, SkillsDirectoryReplacesThePack) {
  root_.write("skills/demo/SKILL.md", "---\nname: demo\n---\nDo things.\n");
  root_.write("skills/demo/references/host.md", "Host notes.");
  root_.write("skills/demo/references/.hidden", "hidden");
  const std::string demo =
      BASE + SKILL_HEADER + skill_block("demo", "---\nname: demo\n---\nDo things.\n");

  EXPECT_EQ(instructions(skills_dir("demo")), demo);
  // The heading shows the trimmed id, so the result equals that of the plain id.
  EXPECT_EQ(instructions(skills_dir(" demo ")), demo);
  Environment with_reference = skills_dir("demo");
  with_reference.push_back("QOR_COMPANION_SKILL_REF=host.md");
  EXPECT_EQ(instructions(with_reference), demo + reference_block("host.md", "Host notes."));
  // Overwrites the entry appended above, so the run has a single reference. A name that starts
  // with a dot is allowed, although "." itself is not.
  with_reference.back() = "QOR_COMPANION_SKILL_REF=.hidden";
  EXPECT_EQ(instructions(with_reference), demo + reference_block(".hidden", "hidden"));

  // Once QOR_SKILLS is set, the built-in pack is no fallback for an id that the directory lacks.
  EXPECT_EQ(instructions(skills_dir("qor-debugging")), BASE);
  // Windows file names ignore case; POSIX ones do not.
  EXPECT_EQ(instructions(skills_dir("Demo")),
            ON_WINDOWS ? BASE + SKILL_HEADER +
                             skill_block("Demo", "---\nname: demo\n---\nDo things.\n")
                       : BASE);
}

TEST_F(Instructions, AnyQorSkillsValueMeansDirectoryMode) {
  root_.write("skills/demo/SKILL.md", "relative");
  // Even an empty value switches to directory mode and then means the working directory, so the
  // built-in skill in the next check isn't found.
  EXPECT_EQ(instructions({"QOR_COMPANION_SKILL=demo", "QOR_SKILLS="}, at("skills")),
            BASE + SKILL_HEADER + skill_block("demo", "relative"));
  EXPECT_EQ(instructions({"QOR_COMPANION_SKILL=qor-debugging", "QOR_SKILLS="}, at("skills")),
            BASE);
  EXPECT_EQ(instructions({"QOR_COMPANION_SKILL=qor-debugging", "QOR_SKILLS=\xFF"}), BASE);
}

TEST_F(Instructions, AQorSkillsValueThatIsNotUnicodeNamesItsDirectory) {
  if (!server_gets_raw_environment()) GTEST_SKIP() << "this server gets the environment as UTF-8";
  // The literal is split because a hex escape takes every hex digit that follows, and the "d" of
  // "dir" is one.
  const fs::path odd = path_of_value("odd\xFF" "dir");
  std::error_code refused;
  fs::create_directories(root_.path() / odd, refused);
  // Only Windows may skip here; on other systems a refused name fails the test at the next line.
  if (ON_WINDOWS && refused) GTEST_SKIP() << "this file system takes only Unicode names";
  ASSERT_FALSE(refused) << refused.message();
  root_.write(odd / "demo/SKILL.md", "raw bytes");
  EXPECT_EQ(instructions({"QOR_COMPANION_SKILL=demo", "QOR_SKILLS=" + at("odd\xFF" "dir")}),
            BASE + SKILL_HEADER + skill_block("demo", "raw bytes"));
}

TEST_F(Instructions, SkillDocumentLimits) {
  // 65536 bytes pass whole and without a truncation mark, and one byte more drops the section.
  // This limit on the file itself is twice that of a memory file.
  const std::string largest(65536, 's');
  root_.write("skills/large/SKILL.md", largest);
  EXPECT_EQ(instructions(skills_dir("large")), BASE + SKILL_HEADER + skill_block("large", largest));
  root_.write("skills/huge/SKILL.md", largest + "s");
  EXPECT_EQ(instructions(skills_dir("huge")), BASE);
  root_.write("skills/latin1/SKILL.md", "caf\xE9");
  EXPECT_EQ(instructions(skills_dir("latin1")), BASE);
  fs::create_directories(at("skills/folder/SKILL.md"));
  EXPECT_EQ(instructions(skills_dir("folder")), BASE);

  // The length 12 is 6 + 1 + 5, which keeps the NUL inside the string. A skill document with a NUL
  // is accepted, whereas a memory file with one is refused; the check leaves open what follows
  // "before".
  root_.write("skills/zero/SKILL.md", std::string("before\0after", 12));
  EXPECT_TRUE(instructions(skills_dir("zero")).starts_with(BASE + SKILL_HEADER +
                                                           "# Active skill: zero\n\nbefore"));
}

TEST_F(Instructions, LinkedSkillDocumentsAreFollowed) {
  if (!can_create_symlinks()) GTEST_SKIP() << "this system lets no test make a symbolic link";
  auto target = root_.write("elsewhere/doc.md", "linked skill");
  fs::create_directories(at("skills/linked"));
  fs::create_symlink(target, at("skills/linked/SKILL.md"));
  EXPECT_EQ(instructions(skills_dir("linked")),
            BASE + SKILL_HEADER + skill_block("linked", "linked skill"));
}

TEST_F(Instructions, AFailingReferenceDropsTheWholeSkill) {
  root_.write("skills/demo/SKILL.md", "body");
  root_.write("skills/demo/references/big.md", std::string(65537, 'r'));
  root_.write("skills/demo/references/latin1.md", "caf\xE9");
  // This file and inside.md really exist, so the names with a slash fail because of the name and
  // not for want of a file.
  root_.write("skills/demo/references/sub/inner.md", "inner");
  root_.write("skills/demo/inside.md", "outside the references");
  fs::create_directories(at("skills/demo/references/folder.md"));
  const std::string names[] = {"big.md",       "latin1.md",    "missing.md",
                               "folder.md",    ".",            "sub/inner.md",
                               "../inside.md", "",             std::string(65, 'r')};
  for (const std::string& name : names) {
    Environment environment = skills_dir("demo");
    environment.push_back("QOR_COMPANION_SKILL_REF=" + name);
    // The skill itself is good in every run, so BASE alone shows that a failed reference takes the
    // skill block with it instead of leaving it without its reference.
    EXPECT_EQ(instructions(environment), BASE) << name;
  }
}

}  // namespace
}  // namespace qor::testing
