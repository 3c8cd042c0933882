#include "qor-companion/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace qor {
namespace {

constexpr std::size_t MIN_READ = 64 * 1024;
// A buffer grown past this for one huge line is given back once that line
// is done, so that a single request does not pin its size for good.
constexpr std::size_t KEPT_CAPACITY = 1024 * 1024;

}  // namespace

LineReader::Status LineReader::next(std::string_view& line) {
  for (;;) {
    const char* data = buffer_.data();
    const void* feed = std::memchr(data + scanned_, '\n', end_ - scanned_);
    if (feed != nullptr) {
      std::size_t at = static_cast<const char*>(feed) - data;
      line = std::string_view(data + begin_, at - begin_);
      begin_ = scanned_ = at + 1;
      return Status::LINE;
    }
    scanned_ = end_;
    if (at_end_) {
      if (begin_ == end_) return Status::END;
      line = std::string_view(data + begin_, end_ - begin_);
      begin_ = scanned_ = end_;
      return Status::LINE;
    }
    if (!fill()) return Status::READ_ERROR;
  }
}

bool LineReader::fill() {
  if (begin_ > 0) {
    // Only the unfinished line moves, and only once per line.
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    scanned_ -= begin_;
    begin_ = 0;
  }
  if (buffer_.size() > KEPT_CAPACITY && end_ < KEPT_CAPACITY / 2) {
    buffer_.resize(KEPT_CAPACITY);
    buffer_.shrink_to_fit();
  }
  if (buffer_.size() - end_ < MIN_READ) {
    buffer_.resize(std::max(buffer_.size() * 2, end_ + MIN_READ));
  }
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (n > 0) {
      end_ += static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) {
      at_end_ = true;
      return true;
    }
    if (errno != EINTR) return false;
  }
}

}  // namespace qor
