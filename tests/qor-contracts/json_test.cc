/*
 * Checks JSON parsing and writing through the text that comes out. Most cases parse a text, write
 * it again and compare the exact bytes, which fixes number formats, escapes and the order of
 * members. Others write a built value, whole or in pieces through a sink, and compare the two
 * results. The rest cover what must be refused: bad syntax, numbers out of range, lone surrogates
 * and nesting that is too deep.
 */
#include "qor-contracts/json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace qor {
namespace {

// The marker is not valid JSON, so a failed parse can never pass for real output.
std::string round_trip(std::string_view text) {
  auto document = parse_json(text);
  return document ? write_json(document->root()) : "<unparsable>";
}

TEST(Json, WritesCompactlyAndKeepsValuesExact) {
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
TEST(Json, EscapesEveryByteWhereverItFalls) {
  const struct {
    std::string_view raw;
    std::string_view written;
  } bytes[] = {{std::string_view("\0", 1), "\\u0000"}, {"\x1F", "\\u001f"}, {"\"", "\\\""},
               {"\\", "\\\\"}, {"\n", "\\n"}, {"\x7F", "\x7F"}, {"\xC3\xA9", "\xC3\xA9"}};
  for (const auto& b : bytes) {
    // The filler always totals 40 bytes, so the tested byte moves across the chunk limits at 16
    // and 32 and into the shorter remainder.
    for (std::size_t at = 0; at <= 40; ++at) {
      std::string before(at, 'a'), after(40 - at, 'b');
      JsonValue value = before + std::string(b.raw) + after;
      EXPECT_EQ(write_json(value), "\"" + before + std::string(b.written) + after + "\"") << at;
      // This is the way back: the reader must decode the escape at the same offset for the text to
      // come out unchanged.
      EXPECT_EQ(round_trip(write_json(value)), write_json(value)) << at;
    }
  }
}

TEST(Json, StreamedOutputEqualsTheWholeText) {
  JsonValue value = JsonValue::object();
  // The string is far longer than one 64 KiB piece, and its escapes fall in the middle, with plain
  // runs on both sides.
  value["big"] = std::string(200000, 'x') + "\n\"" + std::string(70000, 'y');
  value["list"] = JsonValue::array({1, 2.5, "z", nullptr});
  std::string whole = write_json(value);

  std::string streamed, buffer;
  int flushes = 0;
  auto collect = [&](std::string_view bytes) {
    // No piece handed to the sink may exceed 65,536 bytes.
    EXPECT_LE(bytes.size(), 64u * 1024);
    streamed += bytes;
    ++flushes;
    return true;
  };
  EXPECT_TRUE(write_json(value, buffer, collect));
  // The writer leaves its last bytes in buffer for the caller to send, so the whole text is what
  // was streamed plus what remains.
  EXPECT_EQ(streamed + buffer, whole);
  // Three pieces hold at most 196,608 bytes of a text of more than 270,000.
  EXPECT_GT(flushes, 3);

  buffer.clear();
  // A sink that returns false must make the write fail. The value has to be large for this, so
  // that the sink is called at all.
  EXPECT_FALSE(write_json(value, buffer, [](std::string_view) { return false; }));
}

TEST(Json, RejectsWhatTheProtocolCannotCarry) {
  // Views are used instead of plain pointers because one text contains a zero byte, which would
  // otherwise end it early.
  std::string_view rejected[] = {
      "",                     // nothing
      "1 2",                  // two values
      "{} x",                 // trailing text
      "\xEF\xBB\xBF{}",       // byte-order mark
      "1e400",                // out of range
      "-1e400",
      R"("\ud800")",          // lone high surrogate
      R"("\udc00")",          // lone low surrogate
      R"("\ud800\u0041")",
      "{\"a\":1}\v",          // not JSON white space
      "[1,]",
      "'x'",
      std::string_view("{}\0", 3),  // a zero byte is not the end of the text
      "// comment\n{}",
  };
  for (std::string_view text : rejected) EXPECT_FALSE(parse_json(text)) << text;
}

TEST(Json, NestingStopsAt127Levels) {
  auto arrays = [](int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  auto objects = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += R"({"a":)";
    text += "0";
    return text + std::string(depth, '}');
  };
  auto parses = [](const std::string& text) { return parse_json(text).has_value(); };
  // The limit is the same for arrays and objects: 127 open levels pass and 128 do not.
  EXPECT_TRUE(parses(arrays(127)));
  EXPECT_FALSE(parses(arrays(128)));
  EXPECT_TRUE(parses(objects(127)));
  EXPECT_FALSE(parses(objects(128)));
  // Brackets inside strings are not nesting.
  EXPECT_TRUE(parses("[\"" + std::string(500, '[') + "\"]"));
  // The reader has to return from this with a refusal, however many brackets follow.
  EXPECT_FALSE(parses(std::string(100000, '[')));
}

// Reads the bytes unchanged, since translated line ends would alter the cases under test.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The y_ files must parse and the n_ files must not; i_ files only must not
// crash the reader.
TEST(Json, AgreesWithThePublicParsingCorpus) {
  std::filesystem::path corpus = QOR_JSON_TEST_SUITE;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  // Guards against a directory that exists but holds no files.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::string name = entry.path().filename().string();
    std::string text = read_file(entry.path());
    bool parsed = parse_json(text).has_value();
    // Files with other prefixes are still parsed, but either outcome is accepted.
    if (name.starts_with("y_")) {
      EXPECT_TRUE(parsed) << name;
    } else if (name.starts_with("n_")) {
      EXPECT_FALSE(parsed) << name;
    }
    ++files;
  }
  EXPECT_GT(files, 0);
}

TEST(Json, ImplementationDefinedCasesAreRejectedWhereTheyWouldLoseData) {
  // For these files refusal is required: a reader that let them through would have to store
  // infinity or replace a surrogate.
  const char* rejected[] = {
      "i_number_huge_exp.json", "i_number_real_pos_overflow.json",
      "i_number_real_neg_overflow.json", "i_string_1st_surrogate_but_2nd_missing.json",
      "i_string_invalid_lonely_surrogate.json", "i_string_inverted_surrogates_U+1D11E.json",
      "i_object_key_lone_2nd_surrogate.json",
  };
  std::filesystem::path corpus = QOR_JSON_TEST_SUITE;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  for (const char* name : rejected) {
    std::string text = read_file(corpus / name);
    EXPECT_FALSE(parse_json(text)) << name;
  }
}

}  // namespace
}  // namespace qor
