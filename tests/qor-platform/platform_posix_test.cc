// The environment scan on POSIX, over entries that setenv cannot make: a
// name given twice, and an entry without "=".
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "qor-platform/platform.h"
#include "temp_dir.h"
#include "platform_path_of.h"

extern char** environ;

namespace qor {
namespace {

// Makes `entries` the whole environment of the process for the life of one
// object.
class ScopedEnviron {
 public:
  explicit ScopedEnviron(std::vector<std::string> entries) : entries_(std::move(entries)) {
    for (std::string& entry : entries_) pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);
    environ = pointers_.data();
  }
  ~ScopedEnviron() { environ = saved_; }
  ScopedEnviron(const ScopedEnviron&) = delete;
  ScopedEnviron& operator=(const ScopedEnviron&) = delete;

 private:
  char** saved_ = environ;
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

TEST(ReadEnvironment, MatchesWholeNamesAndTakesTheFirstEntryOfEach) {
  ScopedEnviron environment({
      "",
      "QOR_TEST_LONGER=long",
      "QOR_TEST_EQUALS==a=b",
      "QOR_TEST_TWICE=first",
      "QOR_TEST_TWICE=second",
      "QOR_TEST_BARE",
      "QOR_TEST_BARE=after the bare entry",
      "QOR_TEST_EMPTY=",
      "XQOR_TEST_SHIFTED=shifted",
  });
  struct Case {
    std::string_view name;
    std::optional<std::string> value;
  };
  const std::array<Case, 8> cases = {{
      {"QOR_TEST_LONG", std::nullopt},
      {"QOR_TEST_LONGER_STILL", std::nullopt},
      {"QOR_TEST_LONGER", "long"},
      {"QOR_TEST_EQUALS", "=a=b"},
      {"QOR_TEST_TWICE", "first"},
      {"QOR_TEST_BARE", "after the bare entry"},
      {"QOR_TEST_EMPTY", ""},
      {"QOR_TEST_SHIFTED", std::nullopt},
  }};
  std::vector<std::string_view> names;
  for (const Case& c : cases) names.push_back(c.name);
  auto values = read_environment(names);
  ASSERT_EQ(values.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(values[i], cases[i].value) << cases[i].name;
  }
}

// Whatever keeps a path's status from being had makes it no file to read,
// as a missing file is; a regular file that then cannot be opened is an
// error, which the loaders report.
TEST(ReadRegularFile, AStatusThatCannotBeHadIsNoFileAndAnUnopenableFileAnError) {
  testing::TempDir dir;
  using testing::platform_path_of;
  std::filesystem::create_symlink("loop", dir.path() / "loop");
  const std::string too_long = dir.str() + "/" + std::string(5000, 'n');
  for (const PlatformPath& path : {platform_path_of(dir.path() / "loop"), PlatformPath(too_long),
                                   platform_path_of(dir.path() / "loop" / "below")}) {
    auto read = read_regular_file_prefix(path, 1);
    ASSERT_TRUE(read.has_value()) << path.raw() << ": " << read.error().text;
    EXPECT_EQ(*read, std::nullopt) << path.raw();
  }
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  auto locked = dir.write("locked", "x");
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  EXPECT_EQ(read_regular_file_prefix(platform_path_of(locked), 1).error().text,
            "Permission denied");
  auto hidden = dir.write("closed/file", "x");
  ASSERT_EQ(::chmod((dir.path() / "closed").c_str(), 0), 0);
  EXPECT_EQ(*read_regular_file_prefix(platform_path_of(hidden), 1), std::nullopt);
  ::chmod((dir.path() / "closed").c_str(), 0700);
}

}  // namespace
}  // namespace qor
