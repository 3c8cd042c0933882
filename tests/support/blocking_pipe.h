// A path that names no regular file and on which a plain open followed by a
// read would wait forever: a FIFO without a writer on POSIX, a named pipe
// (\\.\pipe\qor-test-...) on Windows whose server end this object holds
// open and never writes. The tests hand it to code that must refuse it
// without blocking. It is gone when the object goes.
#ifndef QOR_TESTS_SUPPORT_BLOCKING_PIPE_H_
#define QOR_TESTS_SUPPORT_BLOCKING_PIPE_H_

#include <filesystem>
#include <memory>

namespace qor::testing {

class BlockingPipe {
 public:
  // Throws std::runtime_error when the system refuses to make the pipe.
  BlockingPipe();
  ~BlockingPipe();
  BlockingPipe(const BlockingPipe&) = delete;
  BlockingPipe& operator=(const BlockingPipe&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  // What keeps the pipe in existence on the system the tests run on.
  struct Resource;

  std::unique_ptr<Resource> resource_;
  std::filesystem::path path_;
};

}  // namespace qor::testing

#endif  // QOR_TESTS_SUPPORT_BLOCKING_PIPE_H_
