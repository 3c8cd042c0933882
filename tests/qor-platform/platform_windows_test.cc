// The platform layer on Windows: what the process set-up turns off, and how
// a regular file that another program holds shut reads.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>

#include "qor-platform/platform.h"
#include "platform_path_of.h"
#include "temp_dir.h"

namespace qor {
namespace {

// A path on a drive without its medium must fail at once rather than wait
// for someone to dismiss a dialog.
TEST(PrepareProcess, TurnsTheCriticalErrorDialogsOff) {
  prepare_process();
  const UINT mode = ::GetErrorMode();
  EXPECT_EQ(mode & SEM_FAILCRITICALERRORS, UINT{SEM_FAILCRITICALERRORS});
  EXPECT_EQ(mode & SEM_NOOPENFILEERRORBOX, UINT{SEM_NOOPENFILEERRORBOX});
}

// The file's status can be had, so it is a regular file; reading it is
// refused, which is an error, as an unreadable file is on POSIX.
TEST(ReadRegularFile, AFileHeldWithoutSharingIsAnError) {
  testing::TempDir dir;
  auto path = dir.write("held", "x");
  HANDLE held = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  auto read = read_regular_file_prefix(testing::platform_path_of(path), 1);
  ::CloseHandle(held);
  EXPECT_FALSE(read.has_value());
  EXPECT_EQ(*read_regular_file_prefix(testing::platform_path_of(path), 1), "x");
}

}  // namespace
}  // namespace qor
