// Runs request lines through message handling and the loop's line handling,
// and returns the compact reply, or "" when there is none.
#ifndef QOR_TESTS_QOR_COMPANION_REPLY_FOR_H_
#define QOR_TESTS_QOR_COMPANION_REPLY_FOR_H_

#include <optional>
#include <string>
#include <string_view>

#include "qor-companion/internal/message.h"
#include "qor-companion/settings.h"
#include "qor-companion/stdio_loop.h"
#include "qor-contracts/json.h"
#include "reply_text.h"

namespace qor {

// The reply to a parsable request line with no setting given.
inline std::string reply_for(std::string_view line) {
  Expected<JsonDocument, NotJson> message = parse_json(line);
  std::optional<RpcReply> reply = handle_message(message->root(), Settings{});
  return reply ? testing::reply_text(*reply) : "";
}

// The reply that answer_line writes for any line, whole and without its line
// feed, or nothing.
inline std::optional<std::string> reply_to_line(std::string_view line) {
  std::string whole, buffer;
  answer_line(line, buffer, [&whole](std::string_view bytes) {
    whole += bytes;
    return true;
  });
  if (whole.empty()) return std::nullopt;
  whole.pop_back();
  return whole;
}

}  // namespace qor

#endif  // QOR_TESTS_QOR_COMPANION_REPLY_FOR_H_
