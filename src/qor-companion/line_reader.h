// Splits a byte stream into lines at each line feed.
//
// A line is returned without its line feed; the last line of the stream may
// lack one. There is no length limit: the buffer grows geometrically, so a
// line costs about its own size in memory, and every byte is scanned for the
// line feed once.
#ifndef QOR_COMPANION_LINE_READER_H_
#define QOR_COMPANION_LINE_READER_H_

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "qor-base/or_error.h"

namespace qor {

class LineReader {
 public:
  enum class Status { LINE, END, READ_ERROR };

  // Reads the next bytes of the stream into the buffer, at most its size:
  // how many were read, zero at the end of the stream.
  using Source = std::function<OrError<std::size_t>(std::span<char> buffer)>;

  explicit LineReader(Source source) : source_(std::move(source)) {}

  // On LINE, `line` views the next line; it stays valid until the next call.
  Status next(std::string_view& line);

 private:
  // Makes room after the buffered bytes and reads into it; false when the
  // read fails.
  bool fill();

  // Gives the buffer `capacity` bytes, keeping what it holds; false when
  // there is no memory for it.
  bool resize(std::size_t capacity);

  struct Free {
    void operator()(char* p) const { std::free(p); }
  };

  Source source_;
  // Grown with realloc, which can extend it in place or remap its pages
  // instead of copying them; bytes past end_ are never initialised, so room
  // a huge line reserves but does not fill costs no memory.
  std::unique_ptr<char, Free> buffer_;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;    // first byte not yet returned
  std::size_t end_ = 0;      // one past the last byte read
  std::size_t scanned_ = 0;  // bytes before this hold no line feed
  bool at_end_ = false;
};

}  // namespace qor

#endif  // QOR_COMPANION_LINE_READER_H_
