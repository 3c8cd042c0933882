#include <sys/stat.h>

#include <stdexcept>

#include "blocking_pipe.h"
#include "temp_dir.h"

namespace qor::testing {

struct BlockingPipe::Resource {
  TempDir directory;
};

BlockingPipe::BlockingPipe()
    : resource_(std::make_unique<Resource>()), path_(resource_->directory.path() / "fifo") {
  if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
}

BlockingPipe::~BlockingPipe() = default;

}  // namespace qor::testing
