// Where the memory directory is, the tests a memory file passes (in the
// order that decides which message a file with several faults gets), and
// what a load touches.
#include "qor-companion/internal/memory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "platform_path_of.h"
#include "temp_dir.h"

namespace qor {
namespace {

using testing::platform_path_of;

constexpr RedactionProfile DEFAULT_PROFILE = RedactionProfile::DEFAULT;

using Outcome = OrError<std::optional<std::string>>;

// Each read first writes the given bytes to PROFILE.md in the test's own directory, so a case does
// not depend on the one before it.
class MemoryFileTest : public ::testing::Test {
 protected:
  Outcome read(const std::string& bytes) {
    return internal::read_memory_file(platform_path_of(dir_.write("PROFILE.md", bytes)), DEFAULT_PROFILE);
  }
  // Returns a marker instead of failing when the file is accepted, so a wrong outcome shows up in
  // the comparison message.
  std::string error(const std::string& bytes) {
    Outcome outcome = read(bytes);
    return outcome ? "(accepted)" : outcome.error().text;
  }
  // Keeps three outcomes apart: a text, nullopt for an absent file, and the marker for a refused
  // one. An empty file is a text, not an absence.
  std::optional<std::string> text(const std::string& bytes) {
    Outcome outcome = read(bytes);
    return outcome ? *outcome : "(refused)";
  }
  std::string profile_path() const { return (dir_.path() / "PROFILE.md").string(); }

  testing::TempDir dir_;
};

// Absent is a success holding nullopt, not an error; the star before each call opens only the
// outer result. A directory, a link to a missing target and an empty path count the same as a
// missing file.
TEST_F(MemoryFileTest, AnythingButARegularFileIsAbsent) {
  namespace fs = std::filesystem;
  EXPECT_EQ(*internal::read_memory_file(platform_path_of(dir_.path() / "PROFILE.md"), DEFAULT_PROFILE), std::nullopt);
  fs::create_directory(dir_.path() / "dir.md");
  EXPECT_EQ(*internal::read_memory_file(platform_path_of(dir_.path() / "dir.md"), DEFAULT_PROFILE), std::nullopt);
  fs::create_symlink(dir_.path() / "nowhere", dir_.path() / "dangling.md");
  EXPECT_EQ(*internal::read_memory_file(platform_path_of(dir_.path() / "dangling.md"), DEFAULT_PROFILE),
            std::nullopt);
  EXPECT_EQ(*internal::read_memory_file(PlatformPath(), DEFAULT_PROFILE), std::nullopt);
}

// Another process swaps PROFILE.md between a text file and a FIFO while the
// file is read again and again. Whatever the path names when it is opened
// decides, so every read finds either the text or no file. A FIFO opened
// the ordinary way would wait for a writer forever: a regression shows as a
// hang.
TEST_F(MemoryFileTest, AFileSwappedForAFifoIsNeverWaitedFor) {
  const std::filesystem::path profile = dir_.path() / "PROFILE.md";
  const std::filesystem::path text = dir_.write("text.md", "remember");
  const std::filesystem::path next = dir_.path() / "next";
  std::atomic<bool> reading = true;
  // Each new entry is made under the name "next" and then renamed over PROFILE.md. Rename replaces
  // the target in one step, so once the first swap is done a reader finds either the FIFO or the
  // text, never a gap. The lambda refers to locals, so the thread must be joined before they go.
  std::thread swapper([&] {
    for (bool fifo = true; reading; fifo = !fifo) {
      int made = fifo ? ::mkfifo(next.c_str(), 0600) : ::link(text.c_str(), next.c_str());
      if (made == 0) std::rename(next.c_str(), profile.c_str());
    }
  });
  int texts = 0, absent = 0;
  for (int i = 0; i < 20000; ++i) {
    Outcome outcome = internal::read_memory_file(platform_path_of(profile), DEFAULT_PROFILE);
    // Failures in this loop must not leave the function: an ASSERT would return while the thread
    // is still joinable, and destroying it then ends the whole process.
    if (!outcome) {
      ADD_FAILURE() << outcome.error().text;
    } else if (*outcome) {
      EXPECT_EQ(**outcome, "remember");
      ++texts;
    } else {
      // Counts the FIFO as well as reads made before the first swap, when PROFILE.md does not
      // exist yet.
      ++absent;
    }
  }
  // Must come before the join, since the swapper loops until it sees this flag cleared.
  reading = false;
  swapper.join();
  // Refused reads are in neither count, so the sum falls short if even one read returned an error.
  // How the reads split depends on timing and is not checked.
  EXPECT_EQ(texts + absent, 20000);
}

TEST_F(MemoryFileTest, LinksAreFollowed) {
  auto target = dir_.write("target.md", "linked");
  std::filesystem::create_symlink(target, dir_.path() / "link.md");
  EXPECT_EQ(*internal::read_memory_file(platform_path_of(dir_.path() / "link.md"), DEFAULT_PROFILE), "linked");
}

// Near misses of the refused payloads must pass: the word PNG, a misspelt "imag", a capital D in
// "Data:". The size limit is inclusive, so a file of exactly MEMORY_FILE_LIMIT bytes is still
// accepted.
TEST_F(MemoryFileTest, PlainTextIsAcceptedUpToTheByteLimit) {
  EXPECT_EQ(text(""), "");
  EXPECT_EQ(text("PNG is a format\n"), "PNG is a format\n");
  EXPECT_EQ(text("data:imag/png and Data:image/x\n"), "data:imag/png and Data:image/x\n");
  // Not at the start, so accepted; the sanitizer then drops the C1 control.
  EXPECT_EQ(text(" \xC2\x89PNG"), " PNG");
  EXPECT_EQ(text(std::string(MEMORY_FILE_LIMIT, 'a')), std::string(MEMORY_FILE_LIMIT, 'a'));
}

// The order is size, zero byte, UTF-8, then payload. The file of 32769 zero bytes gets the size
// message, and "\xFF\0" the binary one. A raw PNG signature starts with 0x89, which cannot begin a
// UTF-8 sequence, so it fails before the payload test; re-encoded as C2 89 it is valid UTF-8 and
// is caught there. Strings with a zero byte need an explicit length, or the constructor would stop
// at it.
TEST_F(MemoryFileTest, RefusalsComeInTheirOrder) {
  const std::string size_message = profile_path() + " exceeds 32768 bytes";
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"one byte too many", std::string(MEMORY_FILE_LIMIT + 1, 'a'), size_message},
      {"too large and binary", std::string(MEMORY_FILE_LIMIT + 1, '\0'), size_message},
      {"zero byte", std::string("a\0b", 3), "memory refuses binary files"},
      {"zero byte and not UTF-8", std::string("\xFF\0", 2), "memory refuses binary files"},
      {"not UTF-8", "caf\xE9", "memory file is not utf-8"},
      {"raw PNG signature", "\x89PNG\r\n\x1A\n", "memory file is not utf-8"},
      {"converted PNG", "\xC2\x89PNG\r\n", "memory refuses screenshot/raw binary payloads"},
      {"converted JPEG", "\xC3\xBF\xC3\x98\xC3\xBF\xC3\xA0",
       "memory refuses screenshot/raw binary payloads"},
      {"data URL in prose", "see data:image/png;base64,AAAA here",
       "memory refuses screenshot/raw binary payloads"},
  };
  for (const Case& c : cases) EXPECT_EQ(error(c.bytes), c.message) << c.what;
}

// The memory directory wins, then the configuration home plus qor/memory, then the home plus
// .config/qor/memory, with "." standing in for an unset home. Set but empty still counts as set:
// an empty configuration home gives the relative "qor/memory" and does not fall back to /h.
TEST(MemoryDir, TakesTheFirstSetBaseAsItIs) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    Settings settings;
    std::string dir;
  } cases[] = {
      {"nothing set", {}, (fs::path(".") / ".config" / "qor" / "memory").string()},
      {"home", {.home = "/h"}, "/h/.config/qor/memory"},
      {"configuration home before home", {.home = "/h", .xdg_config_home = "/x"},
       "/x/qor/memory"},
      {"empty configuration home", {.home = "/h", .xdg_config_home = ""}, "qor/memory"},
      {"relative configuration home", {.xdg_config_home = "x"}, "x/qor/memory"},
      {"memory directory unchanged", {.home = "/h", .memory_dir = "/m", .xdg_config_home = "/x"},
       "/m"},
      {"empty memory directory", {.home = "/h", .memory_dir = ""}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(internal::memory_dir(c.settings).raw(), c.dir) << c.what;
}

TEST(LoadMemory, OffTouchesNothing) {
  testing::TempDir dir;
  const std::string memory = (dir.path() / "a" / "memory").string();
  // Opt-in is left at its default, which is off. The snapshot still reports the directory, but
  // neither it nor its parent "a" is created.
  auto off = load_memory({.memory_dir = memory});
  ASSERT_TRUE(off);
  EXPECT_FALSE(off->enabled);
  EXPECT_EQ(off->dir.raw(), memory);
  EXPECT_FALSE(off->profile);
  EXPECT_FALSE(std::filesystem::exists(memory));
}

TEST(LoadMemory, OnCreatesTheDirectoryAndReadsBothFiles) {
  testing::TempDir dir;
  const std::filesystem::path memory = dir.path() / "a" / "memory";
  // Neither "a" nor "memory" exists yet, so the load has to create the parent too. Missing files
  // in the new directory leave both texts unset and are no error.
  auto empty = load_memory({.memory_opt_in = true, .memory_dir = memory.string()});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->enabled);
  EXPECT_TRUE(std::filesystem::is_directory(memory));
  EXPECT_FALSE(empty->profile);
  EXPECT_FALSE(empty->volatile_text);

  dir.write("a/memory/VOLATILE.md", "today");
  // A second load finds the directory in place and must succeed just the same, now with one text
  // of the two.
  auto volatile_only = load_memory({.memory_opt_in = true, .memory_dir = memory.string()});
  ASSERT_TRUE(volatile_only);
  EXPECT_FALSE(volatile_only->profile);
  EXPECT_EQ(volatile_only->volatile_text, "today");
}

// There is no partial result: the valid VOLATILE.md is not delivered when PROFILE.md is refused.
TEST(LoadMemory, OneRefusedFileOrAnUncreatableDirectoryFailsTheLoad) {
  testing::TempDir dir;
  dir.write("m/PROFILE.md", std::string("a\0b", 3));
  dir.write("m/VOLATILE.md", "fine");
  auto refused = load_memory({.memory_opt_in = true, .memory_dir = (dir.path() / "m").string()});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "memory refuses binary files");

  // A path below a regular file can never become a directory, so creation fails whatever the
  // user's permissions. Only a non-empty message is required, not its wording.
  auto file = dir.write("file", "x");
  auto blocked = load_memory({.memory_opt_in = true, .memory_dir = (file / "memory").string()});
  ASSERT_FALSE(blocked);
  EXPECT_NE(blocked.error().text, "");
}

}  // namespace
}  // namespace qor
