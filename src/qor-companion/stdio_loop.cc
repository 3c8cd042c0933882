#include "qor-companion/stdio_loop.h"

#include <cerrno>
#include <string>
#include <string_view>

#include <unistd.h>

#include "qor-companion/line_reader.h"
#include "qor-companion/message.h"
#include "qor-companion/server_identity.h"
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

}  // namespace

void serve(int input_fd, int output_fd) {
  LineReader reader(input_fd);
  std::string reply_text;
  std::string_view line;
  while (reader.next(line) == LineReader::Status::LINE) {
    if (!is_valid_utf8(line)) return;
    std::string_view text = trim_white_space(strip_carriage_return(line));
    if (text.empty()) continue;
    std::optional<JsonValue> message = parse_json(text);
    if (!message) continue;
    std::optional<JsonValue> reply = handle_message(*message, SERVER_VERSION);
    if (!reply) continue;
    // Written straight to the descriptor in bounded pieces: nothing waits in
    // a buffer, so the reply is flushed before the next line is read.
    reply_text.clear();
    auto flush = [output_fd](std::string_view bytes) { return write_all(output_fd, bytes); };
    if (!write_json(*reply, reply_text, flush)) return;
    reply_text += '\n';
    if (!write_all(output_fd, reply_text)) return;
  }
}

void serve_stdio() { serve(STDIN_FILENO, STDOUT_FILENO); }

}  // namespace qor
