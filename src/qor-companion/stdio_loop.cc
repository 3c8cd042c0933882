#include "qor-companion/stdio_loop.h"

#include <cerrno>
#include <string>
#include <string_view>

#include <unistd.h>

#include "qor-companion/line_reader.h"
#include "qor-companion/message.h"
#include "qor-companion/server_identity.h"
#include "qor-companion/unicode_text.h"
#include "qor-contracts/json.h"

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

}  // namespace

bool answer_line(std::string_view line, std::string& buffer, const JsonFlush& flush) {
  std::string_view text = trim_white_space(strip_carriage_return(line));
  if (text.empty()) return true;
  std::optional<JsonValue> message = parse_json(text);
  if (!message) return true;
  std::optional<JsonValue> reply = handle_message(*message, SERVER_VERSION);
  if (!reply) return true;
  buffer.clear();
  if (!write_json(*reply, buffer, flush)) return false;
  buffer += '\n';
  return flush(buffer);
}

void serve(int input_fd, int output_fd) {
  LineReader reader(input_fd);
  std::string reply_text;
  std::string_view line;
  // Replies go straight to the descriptor in bounded pieces: nothing waits
  // in a buffer, so a reply is flushed before the next line is read.
  const JsonFlush write_out = [output_fd](std::string_view bytes) {
    return write_all(output_fd, bytes);
  };
  while (reader.next(line) == LineReader::Status::LINE) {
    if (!is_valid_utf8(line)) return;
    if (!answer_line(line, reply_text, write_out)) return;
  }
}

void serve_stdio() { serve(STDIN_FILENO, STDOUT_FILENO); }

}  // namespace qor
