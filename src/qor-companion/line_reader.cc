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
    const char* data = buffer_.get();
    const void* feed = end_ == scanned_ ? nullptr : std::memchr(data + scanned_, '\n', end_ - scanned_);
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

void LineReader::reallocate(std::size_t capacity) {
  auto larger = std::make_unique_for_overwrite<char[]>(capacity);
  if (end_ > begin_) std::memcpy(larger.get(), buffer_.get() + begin_, end_ - begin_);
  buffer_ = std::move(larger);
  capacity_ = capacity;
  end_ -= begin_;
  scanned_ -= begin_;
  begin_ = 0;
}

bool LineReader::fill() {
  if (capacity_ > KEPT_CAPACITY && end_ - begin_ < KEPT_CAPACITY / 2) {
    reallocate(KEPT_CAPACITY);
  } else if (capacity_ - end_ < MIN_READ && begin_ > 0) {
    // Only the unfinished line moves, and only once per line.
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    scanned_ -= begin_;
    begin_ = 0;
  }
  if (capacity_ - end_ < MIN_READ) reallocate(std::max(capacity_ * 2, end_ + MIN_READ));
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.get() + end_, capacity_ - end_);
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
