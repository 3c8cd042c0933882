/*
 * Holds the JSON reader to a reference parser: both get the same text and must agree on whether it
 * is valid, on the value and on the kinds of number and other values in it. The texts come from a
 * list of edge cases, from a seeded generator whose output is also damaged at random, and from a
 * corpus on disk. Further tests state the expected result themselves, for duplicate keys, large
 * objects, nesting depth and rejected input. Tests that need the corpus skip themselves when its
 * directory is absent.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "json_reference.h"
#include "qor-contracts/json.h"

namespace qor {
namespace {

// Expects the reader under test to accept exactly what the reference
// accepts and to read the same value.
void expect_agreement(std::string_view text, const std::string& label) {
  std::optional<JsonValue> expected = reference_parse_json(text);
  Expected<JsonDocument, NotJson> document = parse_json(text);
  // A failed ASSERT leaves only this helper, so the calling test goes on to its next text. It also
  // guards the uses of document below.
  ASSERT_EQ(document.has_value(), expected.has_value()) << label;
  if (!expected) return;
  std::string expected_text = write_json(*expected);
  EXPECT_EQ(write_json(document->root()), expected_text) << label;
  // The value is checked along two paths, written straight from the view and converted to a
  // JsonValue first.
  JsonValue converted = to_json_value(document->root());
  EXPECT_EQ(write_json(converted), expected_text) << label;
  // Equal text is not enough: a signed 1 and an unsigned 1 are written alike, so the kinds are
  // compared too.
  EXPECT_TRUE(same_json_kinds(converted, *expected)) << label;
}

TEST(JsonReader, AgreesWithTheReferenceOnEdgeCases) {
  // Many entries come in pairs around a limit. 9223372036854775807 is the largest signed integer
  // and 18446744073709551615 the largest unsigned one. 1.7976931348623158e308 still rounds to the
  // largest double, while 1.7976931348623159e308 rounds to infinity. 2e-324 rounds to zero, but
  // 3e-324 rounds up to the smallest double above it.
  std::string_view texts[] = {
      "0", "-0", "-0.0", "0.0", "1", "-1", "0e0", "0E+1", "-0e-0", "1.5e-7",
      "9223372036854775807", "9223372036854775808", "-9223372036854775808",
      "-9223372036854775809", "18446744073709551615", "18446744073709551616",
      "100000000000000000000000", "-100000000000000000000000",
      "00", "01", "-", "-a", "1.", ".1", "1e", "1e+", "+1", "1.e1", "0x1", "Infinity", "NaN",
      "1e308", "1.7976931348623157e308", "1.7976931348623158e308",
      "1.7976931348623159e308", "1e309", "-1e309", "1e400", "-1e400",
      "123456789e-330", "0.00000000000000000000000001e-300", "1e-324", "2e-324",
      "3e-324", "5e-324", "1e-400", "-1e-400", "0e999999999999999999999",
      "1e-99999999999999999999999", "1e99999999999999999999999",
      "0.000000000000000000000000000000000000000000000000000000000000000001",
      "1234567890123456789012345678901234567890e-10",
      "\"\"", "\"a\"", "\"\\u0000\"", "\"\\u00e9\\u20AC\"", "\"\\uD83D\\uDE00\"",
      "\"\\ud83d\"", "\"\\ude00\"", "\"\\ud83d\\u0041\"", "\"\\ud83d\\ud83d\"",
      "\"\\ude00\\ud83d\"", "\"\\u12\"", "\"\\u12G4\"", "\"\\x\"", "\"\\\"",
      "\"\\", "\"abc", "\"\t\"", "\"\x7F\"", "\"\xC3\xA9\"", "\"\xC3\"", "\"\xC0\xAF\"",
      "\"\xE0\x80\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "\"\xF0\x9F\x98\x80\"",
      "\"\xF0\x9F\x98\"", "\"\xFF\"", "\"\x80\"", "\xC3\xA9", "\"a\\/b\"",
      "true", "false", "null", "tru", "nul", "truex", "True", "[true false]",
      "[]", "{}", "[ ]", "{ }", "[1,]", "[,1]", "[1,,2]", "{\"a\"}", "{\"a\":}",
      "{\"a\":1,}", "{,}", "{1:2}", "{\"a\" 1}", "{\"a\":1 \"b\":2}", "[1}", "{]",
      " \t\r\n[1] \t\r\n", "[1]\f", "[1]\v", "\xC2\xA0[1]", "[1]\xC2\xA0",
      "\xEF\xBB\xBF[]", "[\"\xEF\xBB\xBF\"]",
      "{\"a\":1,\"a\":2}", "{\"a\":1,\"b\":2,\"a\":3,\"c\":4,\"a\":5}",
      "{\"a\":1,\"\\u0061\":2}", "{\"a\":[1,{\"a\":2,\"a\":3}],\"a\":{\"b\":[]}}",
      "{\"\":1,\"\":[2]}", "[{\"x\":1,\"x\":2},{\"x\":3}]",
  };
  for (std::string_view text : texts) expect_agreement(text, std::string(text));
}

// A random valid text, with keys from a small set so that objects hold
// duplicates, and with the numbers and strings where readers differ.
class TextGenerator {
 public:
  // The seed fixes the random sequence, which the standard defines exactly for std::mt19937, so a
  // failure can be repeated.
  explicit TextGenerator(unsigned seed) : random_(seed) {}

  // Containers are cases 7 and 8. From depth 6 on only 0 to 6 can be picked, which ends the
  // recursion with at most six containers nested.
  std::string value(int depth) {
    switch (pick(depth < 6 ? 9 : 7)) {
      case 0: return pick_of(NUMBERS);
      case 1: return pick_of(STRINGS);
      case 2: return pick_of(LITERALS);
      // The draw has 32 bits and is widened before the sign changes, so it cannot wrap: the
      // results run from -4294967295 to 0.
      case 3: return std::to_string(-static_cast<std::int64_t>(random_()));
      case 4: return std::to_string(random_()) + "." + std::to_string(pick(1000));
      // Two 32-bit draws form one 64-bit integer. About half of these exceed the signed maximum
      // and fit only the unsigned type.
      case 5: return std::to_string(random_() * 0x100000000ULL + random_());
      case 6: return long_string();
      case 7: return container('[', ']', depth, false);
      default: return container('{', '}', depth, true);
    }
  }

 private:
  static constexpr const char* NUMBERS[] = {
      "0", "-0", "-0.0", "1e-400", "-1e-400", "18446744073709551616", "-9223372036854775808",
      "9223372036854775808", "1E2", "5e-324", "0.1", "123.456e-3", "1e300", "2.5E+10"};
  static constexpr const char* STRINGS[] = {
      "\"\"", "\"k\"", "\"\\u006b\"", "\"\\n\\t\\\"\\\\\\/\"", "\"\\u00e9\"", "\"\xC3\xA9\"",
      "\"\\ud83d\\ude00\"", "\"\\u0000\"", "\"\\u001f\"", "\"a b c\""};
  static constexpr const char* LITERALS[] = {"true", "false", "null"};
  static constexpr const char* KEYS[] = {"\"k\"", "\"\\u006b\"", "\"j\"", "\"\"", "\"\xC3\xA9\"",
                                         "\"\\u00e9\"", "\"m\"", "\"n\"", "\"o\"", "\"p\""};

  // Gives 0 to n - 1; n must not be zero.
  std::size_t pick(std::size_t n) { return random_() % n; }
  // N is deduced from the table, so entries can be added without updating a count.
  template <std::size_t N>
  std::string pick_of(const char* const (&options)[N]) { return options[pick(N)]; }

  // Long enough for the wide scan, with stops at varied offsets.
  std::string long_string() {
    // The stop lands 0 to 39 bytes after the opening quote, with up to 39 more letters behind it.
    // The empty stop leaves a string of plain ASCII.
    std::string text = "\"";
    text.append(pick(40), 'x').append(pick_of(STOPS)).append(pick(40), 'y');
    return text += "\"";
  }
  static constexpr const char* STOPS[] = {"\\n", "\xC3\xA9", "\\u00e9", "\xF0\x9F\x98\x80", ""};

  std::string white_space() { return pick(4) == 0 ? pick_of(SPACES) : ""; }
  static constexpr const char* SPACES[] = {" ", "\t", "\n", "\r", "  \r\n"};

  // Builds an array or an object and calls value() one level deeper for each element. White space
  // goes only around elements, so an empty container is always written without any.
  std::string container(char open, char close, int depth, bool with_keys) {
    std::string text(1, open);
    // Now and then an object big enough for the hash table of keys.
    std::size_t count = pick(8) == 0 ? 20 + pick(40) : pick(5);
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) text += ",";
      text += white_space();
      if (with_keys) {
        if (pick(3) == 0) {
          // Only 50 numeric keys exist, so a large object is likely to repeat some of them as
          // well.
          text.append("\"").append(std::to_string(pick(50))).append("\"");
        } else {
          text += pick_of(KEYS);
        }
        text.append(white_space()).append(":").append(white_space());
      }
      text.append(value(depth + 1)).append(white_space());
    }
    return text + close;
  }

  std::mt19937 random_;
};

// Breaks a valid text in one place, the way a fuzzer would.
std::string mutated(std::string text, std::mt19937& random) {
  // An empty text has no place to break, and the remainder below would divide by zero.
  if (text.empty()) return text;
  // A braced list of characters gets no terminating zero, so sizeof is exactly the number of
  // choices.
  static constexpr char BYTES[] = {'"', '\\', '[', ']', '{', '}', ',', ':', '0', '-', 'e',
                                   '.', 'u', ' ', '\x80', '\xC3', '\xED', '\xFF', '\x01'};
  std::size_t at = random() % text.size();
  // The result may still be valid, for instance when a byte is replaced by itself. That is why
  // broken texts are compared with the reference and not simply expected to fail.
  switch (random() % 3) {
    case 0: text.erase(at, 1); break;
    case 1: text.insert(text.begin() + at, BYTES[random() % sizeof BYTES]); break;
    default: text[at] = BYTES[random() % sizeof BYTES]; break;
  }
  return text;
}

TEST(JsonReader, AgreesWithTheReferenceOnGeneratedTexts) {
  // The mutations draw from a generator of their own, so changing how texts are broken does not
  // change which texts are generated.
  TextGenerator generator(20240607);
  std::mt19937 random(7);
  for (int i = 0; i < 1000; ++i) {
    std::string text = generator.value(0);
    expect_agreement(text, text);
    for (int j = 0; j < 3; ++j) {
      // Each mutation starts from the intact text, so damage does not add up: a broken text
      // differs from a valid one in at most one place.
      std::string broken = mutated(text, random);
      expect_agreement(broken, broken);
    }
  }
}

// Binary mode keeps line ends as they are, and zero bytes are read like any others. A file that
// cannot be opened gives an empty string.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The implementation-defined files included: they are where readers differ.
TEST(JsonReader, AgreesWithTheReferenceOnThePublicParsingCorpus) {
  std::filesystem::path corpus = QOR_JSON_TEST_SUITE;
  // The corpus is optional: without it the test is reported as skipped, not failed.
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::string text = read_file(entry.path());
    // The prefix of the file name plays no part here; only agreement with the reference counts.
    expect_agreement(text, entry.path().filename().string());
  }
}

TEST(JsonReader, DuplicateKeysReplaceTheValueInTheFirstPlace) {
  // The last value wins but stands where the key first appeared. Objects are replaced, not merged:
  // when a is {"x":1,"x":2} and then {"y":1,"y":3}, nothing of x remains and y is 3.
  struct Case {
    const char* input;
    const char* output;
  } cases[] = {
      {R"({"a":1,"b":2,"a":3,"a":4})", R"({"a":4,"b":2})"},
      {R"({"a":1,"\u0061":2})", R"({"a":2})"},  // keys compare decoded
      {R"({"a":{"x":[1,2]},"b":0,"a":[3]})", R"({"a":[3],"b":0})"},
      {R"({"a":{"x":1,"x":2},"a":{"y":1,"y":3}})", R"({"a":{"y":3}})"},
      {R"({"a":[],"a":{"b":1,"c":2,"b":3},"z":true})", R"({"a":{"b":3,"c":2},"z":true})"},
      {R"([{"a":1},{"a":2,"a":3}])", R"([{"a":1},{"a":3}])"},
      {R"({"":1,"":null})", R"({"":null})"},
  };
  for (const Case& c : cases) {
    auto document = parse_json(c.input);
    ASSERT_TRUE(document) << c.input;
    EXPECT_EQ(write_json(document->root()), c.output) << c.input;
  }
}

// Each key is its own index, with the same number as its value. The tail is appended as it stands,
// so it must bring its own comma: a count of 2 with the tail ,"0":5 gives {"0":0,"1":1,"0":5}.
std::string many_members(int count, std::string_view tail = "") {
  std::string text = "{";
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ",";
    text.append("\"").append(std::to_string(i)).append("\":").append(std::to_string(i));
  }
  return text.append(tail) + "}";
}

// Past a few members, duplicates are found through a hash table; its growth
// must keep every key, and replacements must land at the first place.
TEST(JsonReader, AMillionMembersKeepTheirOrderAndTheDuplicateRule) {
  constexpr int COUNT = 1000000;
  // The tail repeats the first, the last and a middle key, so the text has COUNT + 3 members but
  // the object only COUNT.
  std::string text = many_members(COUNT, R"(,"0":"first","999999":"last","500000":[])");
  auto document = parse_json(text);
  ASSERT_TRUE(document);
  JsonView root = document->root();
  EXPECT_EQ(root.size(), static_cast<std::size_t>(COUNT));
  int expected = 0;
  for (JsonMember member : root.members()) {
    // ASSERT ends the test at the first misplaced key; EXPECT could report a million of them.
    ASSERT_EQ(member.key, std::to_string(expected));
    // These three members were replaced by strings and an array, and are checked after the loop.
    if (expected != 0 && expected != 500000 && expected != COUNT - 1) {
      ASSERT_EQ(member.value.as_uint64(), static_cast<std::uint64_t>(expected));
    }
    ++expected;
  }
  EXPECT_EQ(expected, COUNT);
  EXPECT_EQ(root.find("0")->as_string(), "first");
  EXPECT_EQ(root.find("999999")->as_string(), "last");
  EXPECT_TRUE(root.find("500000")->is_array());
  EXPECT_EQ(root.find("123456")->as_uint64(), 123456u);
  // One past the last key, so it was never added.
  EXPECT_FALSE(root.find("1000000"));
}

TEST(JsonReader, ObjectsAroundTheHashTableThresholdAgreeWithTheReference) {
  // Trying every count from 1 to 40 avoids tying the test to one threshold. Up to a count of 3 the
  // key "3" in the tail is new; from 4 on it replaces an earlier member.
  for (int count = 1; count <= 40; ++count) {
    std::string text = many_members(count, R"(,"0":"again","3":{"3":1,"3":2})");
    expect_agreement(text, text);
  }
}

TEST(JsonReader, NestingOfMixedContainersStopsAt127Levels) {
  // Even levels are arrays and odd ones objects, and the closing loop runs backwards so that each
  // bracket matches: mixed(3) is [{"k":[0]}].
  auto mixed = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += i % 2 == 0 ? "[" : R"({"k":)";
    text += "0";
    for (int i = depth - 1; i >= 0; --i) text += i % 2 == 0 ? "]" : "}";
    return text;
  };
  std::string deepest = mixed(127);
  std::string too_deep = mixed(128);
  EXPECT_TRUE(parse_json(deepest));
  EXPECT_FALSE(parse_json(too_deep));
  // Depth counts open containers, not brackets seen.
  std::string siblings = "[";
  // The outer array and one sibling make 127 open levels, which is allowed, although 253
  // containers are opened in all.
  siblings.append(mixed(126)).append(",").append(mixed(126)).append("]");
  EXPECT_TRUE(parse_json(siblings));
}

TEST(JsonReader, RejectsWhatTheProtocolCannotCarry) {
  // A lone surrogate has no UTF-8 form and 1e400 no finite double, so accepting them would mean
  // changing the data.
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

TEST(JsonReader, NestingStopsAt127Levels) {
  // The innermost array is empty, so depth is exactly the number of opening brackets.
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
  EXPECT_TRUE(parses(arrays(127)));
  EXPECT_FALSE(parses(arrays(128)));
  EXPECT_TRUE(parses(objects(127)));
  EXPECT_FALSE(parses(objects(128)));
  // Brackets inside strings are not nesting.
  EXPECT_TRUE(parses("[\"" + std::string(500, '[') + "\"]"));
  // Unclosed brackets are invalid in any case; what matters is that such a deep text is refused
  // without exhausting the stack.
  EXPECT_FALSE(parses(std::string(100000, '[')));
}

// The y_ files must parse and the n_ files must not; i_ files only must not
// crash the reader.
TEST(JsonReader, AgreesWithThePublicParsingCorpus) {
  std::filesystem::path corpus = QOR_JSON_TEST_SUITE;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  // Counting the files makes an empty directory fail instead of passing with nothing checked.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::string name = entry.path().filename().string();
    std::string text = read_file(entry.path());
    bool parsed = parse_json(text).has_value();
    if (name.starts_with("y_")) {
      EXPECT_TRUE(parsed) << name;
    } else if (name.starts_with("n_")) {
      EXPECT_FALSE(parsed) << name;
    }
    ++files;
  }
  EXPECT_GT(files, 0);
}

TEST(JsonReader, ImplementationDefinedCasesAreRejectedWhereTheyWouldLoseData) {
  // The corpus leaves these to the implementation. Here they must fail: they hold numbers beyond
  // the range of a double or surrogates without their partner.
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
