#include "qor-companion/line_reader.h"

#include <algorithm>
#include <cstring>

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
    const void* feed =
        end_ == scanned_ ? nullptr : std::memchr(data + scanned_, '\n', end_ - scanned_);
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

bool LineReader::resize(std::size_t capacity) {
  char* resized = static_cast<char*>(std::realloc(buffer_.get(), capacity));
  if (resized == nullptr) return false;
  static_cast<void>(buffer_.release());  // realloc has moved or kept it
  buffer_.reset(resized);
  capacity_ = capacity;
  return true;
}

bool LineReader::fill() {
  if (begin_ > 0 && (capacity_ - end_ < MIN_READ || capacity_ > KEPT_CAPACITY)) {
    // Only the unfinished line moves, and only once per line.
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    scanned_ -= begin_;
    begin_ = 0;
  }
  if (capacity_ > KEPT_CAPACITY && end_ < KEPT_CAPACITY / 2 && !resize(KEPT_CAPACITY)) {
    return false;
  }
  if (capacity_ - end_ < MIN_READ && !resize(std::max(capacity_ * 2, end_ + MIN_READ))) {
    return false;
  }
  OrError<std::size_t> read = source_(std::span(buffer_.get() + end_, capacity_ - end_));
  if (!read) return false;
  end_ += *read;
  at_end_ = *read == 0;
  return true;
}

}  // namespace qor
