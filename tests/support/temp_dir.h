// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes: the HOME, memory, skills and SSH
// configuration directories of the tests.
#ifndef QOR_TESTS_SUPPORT_TEMP_DIR_H_
#define QOR_TESTS_SUPPORT_TEMP_DIR_H_

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fresh_seed.h"

namespace qor::testing {

class TempDir {
 public:
  // A name is taken only by the call that creates its directory, so
  // processes that pick the same random name never share a directory.
  TempDir() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::mt19937_64 random(fresh_seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::filesystem::path candidate = base / ("qor-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) {
        std::filesystem::permissions(candidate, std::filesystem::perms::owner_all);
        path_ = candidate;
        return;
      }
    }
    throw std::runtime_error("no fresh temporary directory");
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

  // Writes `bytes` to `relative`, creating its parent directories; returns
  // the file's full path.
  std::filesystem::path write(const std::filesystem::path& relative,
                              std::string_view bytes) const {
    std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
    return file;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace qor::testing

#endif  // QOR_TESTS_SUPPORT_TEMP_DIR_H_
