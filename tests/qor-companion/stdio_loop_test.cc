// How one line becomes the message that is handled: framing and the lines
// that get no reply.
#include "qor-companion/stdio_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "reply_for.h"

namespace qor {
namespace {

// A line without a reply comes back as empty text, so the tests can compare plain strings in both
// cases.
std::string reply_text(std::string_view line) {
  return reply_to_line(line).value_or("");
}

TEST(ReplyToLine, TrimsTheLineEndAndWhiteSpaceBeforeParsing) {
  const std::string reply =
      R"({"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"method not found: ping"}})";
  const std::string request = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
  // U+00A0, U+3000 and U+2028 are not JSON white space, so these lines parse only if they are
  // trimmed first.
  for (const std::string& line : {request, request + "\r", " \t\xC2\xA0" + request + "  ",
                                  "\xE3\x80\x80" + request + "\xE2\x80\xA8\r"}) {
    EXPECT_EQ(reply_text(line), reply) << line;
  }
}

TEST(ReplyToLine, SomeLinesGetNoReply) {
  // These are lines that are blank once trimmed, lines that are not exactly one JSON value, and a
  // notification, which has no id to answer.
  for (const char* line : {"", "  ", "\r", "\t\r", "hello", "{} {}", "\xEF\xBB\xBF{}",
                           R"({"jsonrpc":"2.0","method":"ping"})"}) {
    EXPECT_EQ(reply_text(line), "") << line;
  }
  // A bare 5 is valid JSON but no request, so it does get an error, with a null id because there
  // is none to echo.
  EXPECT_EQ(reply_text("5"),
            R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"invalid jsonrpc"}})");
}

TEST(AnswerLine, StopsAtALineThatIsNotUtf8) {
  // C3 opens a two-byte sequence, but 28 is no continuation byte.
  const std::string bad = "\xC3\x28";
  for (const std::string& line :
       {R"({"jsonrpc":"2.0","id":"x)" + bad + R"(","method":"ping"})",
        R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"k)" + bad + R"(":1}})",
        R"({"jsonrpc":"2.0","id":"\n)" + bad + R"(","method":"ping"})", "{" + bad + "}", bad,
        " " + bad + " "}) {
    std::string buffer, written;
    // The sink accepts everything, so a false result can only come from the line itself.
    bool go_on = answer_line(line, buffer, [&written](std::string_view bytes) {
      written += bytes;
      return true;
    });
    EXPECT_FALSE(go_on) << line;
    EXPECT_EQ(written, "") << line;
  }
}

}  // namespace
}  // namespace qor
