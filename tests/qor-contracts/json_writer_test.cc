/*
 * Checks the JSON writer by parsing text and writing the value back, and by writing values built
 * in code. Fixed pairs of input and output pin the exact spelling of numbers and escapes. One
 * special byte sequence is then moved through a longer string, and output handed over in pieces is
 * compared with the text returned whole.
 */
#include "qor-contracts/json.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

// Text that does not parse yields a marker that is not JSON, so the comparison fails with a
// readable value.
std::string round_trip(std::string_view text) {
  auto document = parse_json(text);
  return document ? write_json(document->root()) : "<unparsable>";
}

TEST(JsonWriter, WritesCompactlyAndKeepsValuesExact) {
  struct Case {
    const char* input;
    const char* output;
  } cases[] = {
      {R"( { "b" : [ 1 , 2 ] , "a" : { } } )", R"({"b":[1,2],"a":{}})"},
      {R"({"k":1,"j":2,"k":3})", R"({"k":3,"j":2})"},  // duplicate keeps its place
      {"18446744073709551615", "18446744073709551615"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"18446744073709551616", "1.8446744073709552e19"},
      {"1.0", "1.0"},
      {"1E2", "100.0"},
      {"-0.0", "-0.0"},
      {"0.1", "0.1"},
      {"123.456", "123.456"},
      {"1e300", "1e300"},
      {"1.5e-7", "1.5e-7"},
      {"5e-324", "5e-324"},
      {"1e-400", "0.0"},
      {R"("\u0000\u001F\b\t\n\f\r\"\\\/\u007f\u00e9")",
       "\"\\u0000\\u001f\\b\\t\\n\\f\\r\\\"\\\\/\x7F\xC3\xA9\""},
      {R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\""},
      {"true", "true"},
      {"null", "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(round_trip(c.input), c.output) << c.input;
}

// Strings are scanned sixteen bytes at a time, both ways: every byte that
// needs an escape, and non-ASCII bytes that need none, must be seen wherever
// they fall against the chunks.
TEST(JsonWriter, EscapesEveryByteWhereverItFalls) {
  const struct {
    std::string_view raw;
    std::string_view written;
  } bytes[] = {{std::string_view("\0", 1), "\\u0000"}, {"\x1F", "\\u001f"}, {"\"", "\\\""},
               {"\\", "\\\\"}, {"\n", "\\n"}, {"\x7F", "\x7F"}, {"\xC3\xA9", "\xC3\xA9"}};
  for (const auto& b : bytes) {
    // The padding adds up to 40, so the bytes meet each offset of a sixteen-byte chunk; at 15 the
    // two-byte \xC3\xA9 lies across a boundary.
    for (std::size_t at = 0; at <= 40; ++at) {
      std::string before(at, 'a'), after(40 - at, 'b');
      JsonValue value = before + std::string(b.raw) + after;
      EXPECT_EQ(write_json(value), "\"" + before + std::string(b.written) + after + "\"") << at;
      EXPECT_EQ(round_trip(write_json(value)), write_json(value)) << at;
    }
  }
}

TEST(JsonWriter, StreamedOutputEqualsTheWholeText) {
  JsonValue value = JsonValue::object();
  value["big"] = std::string(200000, 'x') + "\n\"" + std::string(70000, 'y');
  value["list"] = JsonValue::array({1, 2.5, "z", nullptr});
  std::string whole = write_json(value);

  std::string streamed, buffer;
  int flushes = 0;
  auto collect = [&](std::string_view bytes) {
    EXPECT_LE(bytes.size(), 64u * 1024);
    streamed += bytes;
    ++flushes;
    return true;
  };
  EXPECT_TRUE(write_json(value, buffer, collect));
  // What is left in buffer on return was not passed to collect, so the caller has to add it.
  EXPECT_EQ(streamed + buffer, whole);
  // The text exceeds 270,000 bytes; three pieces of 65,536 would leave over 73,000 in buffer, more
  // than one full piece.
  EXPECT_GT(flushes, 3);

  // The tail of the first call is still in buffer.
  buffer.clear();
  EXPECT_FALSE(write_json(value, buffer, [](std::string_view) { return false; }));
}

}  // namespace
}  // namespace qor
