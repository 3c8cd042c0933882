// The platform layer: files read without ever waiting on what the path
// names, the environment, and paths.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "qor-platform/platform.h"
#include "blocking_pipe.h"
#include "environment.h"
#include "temp_dir.h"
#include "platform_path_of.h"
#include "test_system.h"

namespace qor {
namespace {

constexpr bool WINDOWS = testing::ON_WINDOWS;

// Everything read_regular_file hands over, and the outcome.
struct Pieces {
  OrError<FileRead> outcome;
  std::string bytes;
  int count = 0;
};

Pieces read_pieces(const std::filesystem::path& path) {
  Pieces pieces{FileRead::READ, "", 0};
  pieces.outcome = read_regular_file(testing::platform_path_of(path), [&pieces](std::string_view piece) {
    pieces.bytes += piece;
    ++pieces.count;
    return true;
  });
  return pieces;
}

// A FIFO or a named pipe without a writer would block a plain read forever,
// so a regression hangs; the devices never end.
TEST(ReadRegularFile, AnythingButARegularFileIsNeitherWaitedForNorRead) {
  testing::TempDir dir;
  testing::BlockingPipe pipe;
  std::vector<std::filesystem::path> others = {pipe.path(), dir.path(), dir.path() / "missing",
                                               ""};
  for (const std::string& device : testing::device_paths()) others.emplace_back(device);
  for (const auto& path : others) {
    Pieces pieces = read_pieces(path);
    ASSERT_TRUE(pieces.outcome.has_value()) << path << ": " << pieces.outcome.error().text;
    EXPECT_EQ(*(pieces.outcome), FileRead::NOT_A_REGULAR_FILE) << path;
    EXPECT_EQ(pieces.count, 0) << path;
    EXPECT_EQ(*read_regular_file_prefix(testing::platform_path_of(path), 10), std::nullopt)
        << path;
  }
}

TEST(ReadRegularFile, HandsOverTheWholeFileInOrderedPieces) {
  testing::TempDir dir;
  std::string content;
  for (int i = 0; content.size() < 300'000; ++i) content += std::to_string(i) + ' ';
  auto path = dir.write("big", content);
  Pieces pieces = read_pieces(path);
  EXPECT_EQ(*(pieces.outcome), FileRead::READ);
  EXPECT_TRUE(pieces.bytes == content);
  EXPECT_GT(pieces.count, 1);

  int calls = 0;
  auto outcome = read_regular_file(testing::platform_path_of(path), [&calls](std::string_view) { return ++calls < 2; });
  EXPECT_EQ(*(outcome), FileRead::READ);
  EXPECT_EQ(calls, 2);
}

TEST(ReadRegularFile, APrefixStopsAtTheBoundOrTheEnd) {
  testing::TempDir dir;
  auto path = testing::platform_path_of(dir.write("text", "0123456789"));
  EXPECT_EQ(*read_regular_file_prefix(path, 4), "0123");
  EXPECT_EQ(*read_regular_file_prefix(path, 10), "0123456789");
  EXPECT_EQ(*read_regular_file_prefix(path, 11), "0123456789");
  EXPECT_EQ(*read_regular_file_prefix(path, 0), "");
  EXPECT_EQ(*(read_regular_file_prefix(testing::platform_path_of(dir.write("empty", "")), 5)), "");
}

TEST(ReadRegularFile, OnlyARegularFileIsFoundWithLinksFollowed) {
  testing::TempDir dir;
  using testing::platform_path_of;
  EXPECT_EQ(*read_regular_file_prefix(platform_path_of(dir.write("file", "x")), 1), "x");
  EXPECT_EQ(*read_regular_file_prefix(platform_path_of(dir.path()), 1), std::nullopt);
  EXPECT_EQ(*read_regular_file_prefix(platform_path_of(dir.path() / "missing"), 1), std::nullopt);
  EXPECT_EQ(*read_regular_file_prefix(PlatformPath(), 1), std::nullopt);
  if (testing::can_create_symlinks()) {
    std::filesystem::create_symlink(dir.path() / "file", dir.path() / "link");
    EXPECT_EQ(*read_regular_file_prefix(platform_path_of(dir.path() / "link"), 1), "x");
  }
}

TEST(CreateDirectoryWithParents, CreatesEveryMissingParentAndAcceptsWhatExists) {
  testing::TempDir dir;
  auto nested = join_path(join_path(testing::platform_path_of(dir.path()), "a"), "b");
  EXPECT_TRUE(create_directory_with_parents(nested).has_value());
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a" / "b"));
  EXPECT_TRUE(create_directory_with_parents(nested).has_value());
  EXPECT_TRUE(create_directory_with_parents(PlatformPath()).has_value());
  auto blocked = join_path(testing::platform_path_of(dir.write("file", "x")), "sub");
  EXPECT_FALSE(create_directory_with_parents(blocked).has_value());
}

TEST(Paths, JoinUsesThePlatformSeparatorAndUtf8RoundTrips) {
  const std::string text = "dir-\xC3\xA9\xE2\x80\xA8\xF0\x9F\x98\x80";
  PlatformPath base(text);
  EXPECT_EQ(display_path(base), text);
  std::string separator(1, static_cast<char>(std::filesystem::path::preferred_separator));
  EXPECT_EQ(display_path(join_path(base, "qor")), text + separator + "qor");
  EXPECT_EQ(display_path(join_path(PlatformPath("."), ".config")), "." + separator + ".config");
  // A path that already ends where a component starts gets no second
  // separator, and an empty one none at all.
  EXPECT_EQ(display_path(join_path(PlatformPath("/"), "qor")), "/qor");
  EXPECT_EQ(display_path(join_path(PlatformPath("a/"), "qor")), "a/qor");
  EXPECT_EQ(display_path(join_path(PlatformPath(), "qor")), "qor");
}

// The text join of a setting with a fixed tail: POSIX keeps both as they
// are; Windows writes its own separator and never doubles one, which a
// verbatim ("\\?\") path would take as an empty name.
TEST(Paths, AppendJoinsAsTextInThePlatformsSpelling) {
  struct Case {
    const char* base;
    const char* posix;
    const char* windows;
  } cases[] = {
      {"/h", "/h/.ssh/config", "/h\\.ssh\\config"},
      {"/h/", "/h//.ssh/config", "/h/.ssh\\config"},
      {"", "/.ssh/config", "\\.ssh\\config"},
      {"C:", "C:/.ssh/config", "C:\\.ssh\\config"},
      {"C:\\h\\", "C:\\h\\/.ssh/config", "C:\\h\\.ssh\\config"},
      {"\\\\?\\C:\\Users\\me", "\\\\?\\C:\\Users\\me/.ssh/config",
       "\\\\?\\C:\\Users\\me\\.ssh\\config"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(append_to_path(PlatformPath(c.base), "/.ssh/config").raw(),
              WINDOWS ? c.windows : c.posix)
        << c.base;
  }
}

TEST(ReadEnvironment, ValuesInTheOrderOfTheNames) {
  testing::ScopedEnvironment environment({{"QOR_TEST_A", "1"}, {"QOR_TEST_B", ""}});
  std::array<std::string_view, 3> names = {"QOR_TEST_B", "QOR_TEST_UNSET", "QOR_TEST_A"};
  auto values = read_environment(names);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0], "");
  EXPECT_EQ(values[1], std::nullopt);
  EXPECT_EQ(values[2], "1");
}

// Windows compares variable names ignoring case and holds values as UTF-16,
// so a lone surrogate reaches the server as its WTF-8 bytes, which are no
// UTF-8; POSIX names are bytes and values what was set.
TEST(ReadEnvironment, NamesAndValuesAsThePlatformHoldsThem) {
  const std::string lone_surrogate = "a\xED\xA0\x80" "b";
  testing::ScopedEnvironment environment(
      {{"qor_test_case", "lower"}, {"QOR_TEST_SURROGATE", lone_surrogate}});
  std::array<std::string_view, 2> names = {"QOR_TEST_CASE", "QOR_TEST_SURROGATE"};
  auto values = read_environment(names);
  EXPECT_EQ(values[0], WINDOWS ? std::optional<std::string>("lower") : std::nullopt);
  EXPECT_EQ(values[1], lone_surrogate);
}

TEST(Paths, ALoneSurrogateIsShownAsTheReplacementCharacterOnWindows) {
  PlatformPath path("x\xED\xB0\x80");
  EXPECT_EQ(display_path(path), WINDOWS ? "x\xEF\xBF\xBD" : "x\xED\xB0\x80");
}

}  // namespace
}  // namespace qor
