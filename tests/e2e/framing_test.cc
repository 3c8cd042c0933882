// The stdio framing of the real binary: line ends, white space, malformed
// lines, nesting, huge lines, invalid UTF-8 and a client that goes away.
#include <gtest/gtest.h>

#include <string>

#include "server_run.h"

namespace qor::testing {
namespace {

// Each test feeds crafted standard input to the server binary and compares its standard output
// byte for byte. LIST names a method the server doesn't know, so its fixed error reply serves as a
// sign of life: sent after a bad line, it shows whether the loop is still reading. A line can be
// answered, dropped without a reply, or end the loop, and the expected output tells these three
// apart by how many replies it holds.
const std::string LIST = R"({"jsonrpc":"2.0","id":1,"method":"nope"})";
const std::string LIST_REPLY =
    R"({"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"method not found: nope"}})"
    "\n";
const std::string NOT_AN_OBJECT_REPLY =
    R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"invalid jsonrpc"}})"
    "\n";

std::string nested_array(int depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// Counts the innermost {} as one level, so the loop starts at 1: depth 3 gives {"a":{"a":{}}}. The
// depth must be at least 1, since depth - 1 becomes a string length.
std::string nested_object(int depth) {
  std::string text;
  for (int i = 1; i < depth; ++i) text += R"({"a":)";
  text += "{}";
  text += std::string(depth - 1, '}');
  return text;
}

TEST(Framing, EquivalentLinesGetTheSameReply) {
  const char* inputs[] = {
      "\n",                                 // plain line feed
      "\r\n",                               // CRLF
      "",                                   // last line without line feed
  };
  for (const char* end : inputs) {
    RunResult run = run_server(LIST + end);
    EXPECT_EQ(run.output, LIST_REPLY) << "line end " << ::testing::PrintToString(end);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "");
  }
  // The padding mixes blanks and a tab with U+00A0, U+3000 and U+2028, so trimming must cover
  // Unicode white space and not only what JSON allows between tokens.
  RunResult padded = run_server(" \t\xC2\xA0\xE3\x80\x80" + LIST + "  \xE2\x80\xA8\n");
  EXPECT_EQ(padded.output, LIST_REPLY);
}

TEST(Framing, LinesWithoutARequestAreDroppedSilently) {
  const char* dropped[] = {
      "",                                   // empty
      "   \t ",                             // blanks
      "\xEF\xBB\xBF{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"nope\"}",  // BOM
      "hello world",                        // prose
      R"({"jsonrpc":"2.0","id":1} {"jsonrpc":"2.0","id":2})",  // two objects
      R"({"jsonrpc":"2.0","id":1,"method":"nope"},)",           // trailing comma
      R"({"jsonrpc":"2.0","id":1e400,"method":"nope"})",        // out of range
      R"({"jsonrpc":"2.0","id":"\ud800","method":"nope"})",     // lone surrogate
      R"({"jsonrpc":"2.0","method":"nope"})",                   // notification
  };
  for (const char* line : dropped) {
    // Exactly one reply shows both that the first line got none and that the loop went on to the
    // next.
    RunResult run = run_server(std::string(line) + "\n" + LIST + "\n");
    EXPECT_EQ(run.output, LIST_REPLY) << line;
  }
}

TEST(Framing, ValuesThatAreNotObjectsGetInvalidRequest) {
  RunResult run = run_server("[]\n5\n\"x\"\nnull\n[1,2]\n");
  std::string expected;
  for (int i = 0; i < 5; ++i) expected += NOT_AN_OBJECT_REPLY;
  EXPECT_EQ(run.output, expected);
}

TEST(Framing, NestingIsLimitedTo127Levels) {
  // Two lines but one reply: 127 levels parse and are refused as a non-object, while 128 levels
  // count as malformed and are dropped.
  RunResult arrays = run_server(nested_array(127) + "\n" + nested_array(128) + "\n");
  EXPECT_EQ(arrays.output, NOT_AN_OBJECT_REPLY);

  std::string deep_object_reply =
      R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"invalid jsonrpc"}})"
      "\n";
  RunResult objects = run_server(nested_object(127) + "\n" + nested_object(128) + "\n");
  EXPECT_EQ(objects.output, deep_object_reply);
}

TEST(Framing, InvalidUtf8EndsTheLoop) {
  // In order: a byte UTF-8 never uses, an overlong slash, an encoded surrogate, a code point above
  // U+10FFFF and a sequence cut short.
  const char* invalid[] = {"\xFF", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                           "\xE2\x82"};
  for (const char* bytes : invalid) {
    std::string input = LIST + "\n" + R"({"jsonrpc":"2.0","id":"x)" + bytes +
                        R"(","method":"nope"})" + "\n" + LIST + "\n";
    RunResult run = run_server(input);
    // Only the request before the bad bytes is answered. The valid one after them is never
    // reached, yet the exit status stays 0.
    EXPECT_EQ(run.output, LIST_REPLY);
    EXPECT_EQ(run.exit_status, 0);
  }
}

TEST(Framing, MultiMegabyteLineIsReadWhole) {
  std::string name(8 * 1024 * 1024, 'm');
  // The short request after the 8 MiB one shows that reading resumes at the right byte.
  std::string input = R"({"jsonrpc":"2.0","id":1,"method":")" + name + "\"}\n" + LIST;
  RunResult run = run_server(input);
  EXPECT_EQ(run.output,
            R"({"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"method not found: )" +
                name + "\"}}\n" + LIST_REPLY);
}

TEST(Framing, RepliesEscapeExactly) {
  RunResult run = run_server(
      R"({"jsonrpc":"2.0","id":"\u0000\u001f\b\t\n\f\r\"\\\/\u007f\u00e9\ud83d\ude00","method":"nope"})"
      "\n");
  EXPECT_EQ(run.output,
            "{\"jsonrpc\":\"2.0\",\"id\":\"\\u0000\\u001f\\b\\t\\n\\f\\r\\\"\\\\/\x7F"
            "\xC3\xA9\xF0\x9F\x98\x80\",\"error\":{\"code\":-32601,\"message\":"
            "\"method not found: nope\"}}\n");
}

TEST(Framing, ClosedInputOrOutputEndsQuietly) {
  RunResult empty = run_server("");
  EXPECT_EQ(empty.output, "");
  EXPECT_EQ(empty.exit_status, 0);

  ChildProcess child(server_binary(), {});
  child.close_output();
  // Early writes can land in the pipe before the server notices that its output is closed, so the
  // loop goes on until a write fails, 100 lines at most.
  for (int i = 0; i < 100 && child.write(LIST + "\n"); ++i) {
  }
  child.close_input();
  EXPECT_EQ(child.read_all_errors(), "");
  EXPECT_EQ(child.wait(), 0);
}

}  // namespace
}  // namespace qor::testing
