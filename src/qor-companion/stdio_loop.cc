#include "qor-companion/stdio_loop.h"

#include <string>
#include <string_view>

#include "qor-companion/internal/line_reader.h"
#include "qor-companion/internal/message.h"
#include "qor-companion/settings.h"
#include "qor-contracts/json.h"
#include "qor-platform/platform.h"
#include "qor-text/unicode_text.h"

namespace qor {
namespace {

std::string_view strip_carriage_return(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

bool answer_line(std::string_view line, std::string& buffer, const JsonFlush& write) {
  std::string_view text = trim_white_space(strip_carriage_return(line));
  if (text.empty()) return true;
  // The reader takes nothing but well-formed UTF-8, and the white space
  // trimmed off is well-formed too, so only a line it refuses needs a look.
  Expected<JsonDocument, NotJson> message = parse_json(text);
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

void serve_stdio() {
  LineReader reader(read_standard_input);
  std::string buffer;
  // Replies go straight to standard output in bounded pieces: nothing waits
  // in a buffer, so a reply is flushed before the next line is read.
  auto write = [](std::string_view bytes) { return write_standard_output(bytes).has_value(); };
  std::string_view line;
  while (reader.next(line) == LineReader::Status::LINE) {
    if (!answer_line(line, buffer, write)) return;
  }
}

}  // namespace qor
