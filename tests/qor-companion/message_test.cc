/*
 * Feeds single JSON-RPC messages through reply_for, which parses the line, hands its root to
 * handle_message with default settings and returns the reply as compact text. Tables pair messages
 * with the exact text expected back, so key order, spacing and escaping are pinned along with the
 * meaning. The cases follow the order of the checks: the protocol version first, then whether an
 * id is present, then the method.
 */
#include <gtest/gtest.h>

#include "reply_for.h"

namespace qor {
namespace {

// The version must be the string "2.0": the number 2.0, "2" and "2.0 " all fail. A message without
// an id still gets an error here, with id null, because the version is judged before a missing id
// can make it a notification.
TEST(Message, ValidatesJsonRpcBeforeAnythingElse) {
  struct Case {
    const char* message;
    const char* reply;
  } cases[] = {
      {"[1,2]", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"invalid jsonrpc"}})"},
      {R"("x")", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"invalid jsonrpc"}})"},
      {R"({"id":"a","method":"tools/list"})",
       R"({"jsonrpc":"2.0","id":"a","error":{"code":-32600,"message":"invalid jsonrpc"}})"},
      {R"({"jsonrpc":"1.0","method":"x"})",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"invalid jsonrpc"}})"},
      {R"({"jsonrpc":2.0,"id":[1]})",
       R"({"jsonrpc":"2.0","id":[1],"error":{"code":-32600,"message":"invalid jsonrpc"}})"},
      {R"({"jsonrpc":"2","id":1})",
       R"({"jsonrpc":"2.0","id":1,"error":{"code":-32600,"message":"invalid jsonrpc"}})"},
      {R"({"jsonrpc":"2.0 ","id":1})",
       R"({"jsonrpc":"2.0","id":1,"error":{"code":-32600,"message":"invalid jsonrpc"}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(reply_for(c.message), c.reply) << c.message;
}

// A missing id alone silences the reply: the last message has no method either, yet draws no
// "method not found".
TEST(Message, NotificationsGetNoReplyWhateverTheMethod) {
  for (const char* message : {R"({"jsonrpc":"2.0","method":"tools/list","params":{}})",
                              R"({"jsonrpc":"2.0","method":"initialize"})",
                              R"({"jsonrpc":"2.0"})"}) {
    EXPECT_EQ(reply_for(message), "") << message;
  }
}

TEST(Message, EchoesTheIdAndTheMethodExactly) {
  struct Case {
    const char* message;
    const char* reply;
  } cases[] = {
      {R"({"jsonrpc":"2.0","id":null,"method":"nope"})",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32601,"message":"method not found: nope"}})"},
      {R"({"jsonrpc":"2.0","id":{"k":[1]},"method":"nope"})",
       R"({"jsonrpc":"2.0","id":{"k":[1]},"error":{"code":-32601,"message":"method not found: nope"}})"},
      {R"({"jsonrpc":"2.0","id":5})",
       R"({"jsonrpc":"2.0","id":5,"error":{"code":-32601,"message":"method not found: "}})"},
      {R"({"jsonrpc":"2.0","id":5,"method":42})",
       R"({"jsonrpc":"2.0","id":5,"error":{"code":-32601,"message":"method not found: "}})"},
      {R"({"jsonrpc":"2.0","id":1.0,"method":"Initialize"})",
       R"({"jsonrpc":"2.0","id":1.0,"error":{"code":-32601,"message":"method not found: Initialize"}})"},
      {R"({"jsonrpc":"2.0","id":"\u00e9 x","method":" tools/list"})",
       "{\"jsonrpc\":\"2.0\",\"id\":\"\xC3\xA9 x\",\"error\":{\"code\":-32601,\"message\":\"method not found:  tools/list\"}}"},
      {R"({"jsonrpc":"2.0","id":3,"method":"ping","result":{},"error":{}})",
       R"({"jsonrpc":"2.0","id":3,"error":{"code":-32601,"message":"method not found: ping"}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(reply_for(c.message), c.reply) << c.message;
}

}  // namespace
}  // namespace qor
