#include "qor-companion/stdio_loop.h"

#include <cerrno>
#include <string>
#include <string_view>

#include <unistd.h>

#include "qor-companion/line_reader.h"
#include "qor-companion/message.h"
#include "qor-companion/settings.h"
#include "qor-contracts/json.h"
#include "qor-sanitize/unicode_text.h"

namespace qor {
namespace {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string_view strip_carriage_return(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

void serve(int input_fd, int output_fd) {
  LineReader reader(input_fd);
  std::string buffer;
  // Replies go straight to the descriptor in bounded pieces: nothing waits
  // in a buffer, so a reply is flushed before the next line is read.
  auto write = [output_fd](std::string_view bytes) { return write_all(output_fd, bytes); };
  std::string_view line;
  while (reader.next(line) == LineReader::Status::LINE) {
    if (!answer_line(line, buffer, write)) return;
  }
}

}  // namespace

bool answer_line(std::string_view line, std::string& buffer, const JsonFlush& write) {
  std::string_view text = trim_white_space(strip_carriage_return(line));
  if (text.empty()) return true;
  // The reader takes nothing but well-formed UTF-8, and the white space
  // trimmed off is well-formed too, so only a line it refuses needs a look.
  std::optional<JsonDocument> message = parse_json(text);
  if (!message) return is_valid_utf8(line);
  std::optional<RpcReply> reply = handle_message(message->root(), read_settings());
  if (!reply) return true;
  buffer.clear();
  if (!write_reply(*reply, buffer, write)) return false;
  buffer += '\n';
  bool written = write(buffer);
  buffer.clear();
  return written;
}

std::optional<std::string> reply_to_line(std::string_view line) {
  std::string whole, buffer;
  answer_line(line, buffer, [&whole](std::string_view bytes) {
    whole += bytes;
    return true;
  });
  if (whole.empty()) return std::nullopt;
  whole.pop_back();
  return whole;
}

void serve_stdio() { serve(STDIN_FILENO, STDOUT_FILENO); }

}  // namespace qor
