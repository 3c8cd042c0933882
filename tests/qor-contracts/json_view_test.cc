/*
 * Checks the read-only views that give access to a parsed document. A document comes from
 * parse_json, root() gives the first view, and find(), elements() and members() lead from there to
 * further views. Views hold no data of their own: strings point into the parsed text or into
 * storage of the document, so both must outlive them. The tests cover access by type, order,
 * duplicate keys, moving the document and writing from a view.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "qor-contracts/json.h"

namespace qor {
namespace {

// Has one member for each type. In the raw literal \t stays a backslash and a t, so the reader has
// to decode it.
constexpr std::string_view SAMPLE =
    R"({"s":"plain","e":"tab\there","n":-5,"u":5,"d":1.5,"t":true,"f":false,)"
    R"("z":null,"a":[1,"b",[2],{}],"o":{"k":"v"}})";

TEST(JsonView, ReadsEveryTypeAndGivesZeroValuesForOtherTypes) {
  auto document = parse_json(SAMPLE);
  ASSERT_TRUE(document);
  JsonView root = document->root();
  ASSERT_TRUE(root.is_object());
  EXPECT_EQ(root.size(), 10u);

  EXPECT_EQ(root.find("s")->as_string(), "plain");
  EXPECT_EQ(root.find("e")->as_string(), "tab\there");
  // The sign decides the integer type: -5 is signed and 5 is unsigned.
  EXPECT_EQ(root.find("n")->type(), JsonType::SIGNED_INTEGER);
  EXPECT_EQ(root.find("n")->as_int64(), -5);
  EXPECT_EQ(root.find("u")->type(), JsonType::UNSIGNED_INTEGER);
  EXPECT_EQ(root.find("u")->as_uint64(), 5u);
  EXPECT_EQ(root.find("d")->as_double(), 1.5);
  EXPECT_TRUE(root.find("n")->is_number() && root.find("d")->is_number());
  EXPECT_TRUE(root.find("t")->as_bool());
  EXPECT_TRUE(root.find("f")->is_bool());
  EXPECT_FALSE(root.find("f")->as_bool());
  EXPECT_TRUE(root.find("z")->is_null());
  EXPECT_EQ(root.find("o")->find("k")->as_string(), "v");
  EXPECT_FALSE(root.find("missing"));

  // Accessors do not convert. The value is an unsigned 5, yet as_int64() gives 0 and as_double()
  // 0.0, so a caller must check the type before trusting a zero.
  JsonView number = *root.find("u");
  EXPECT_EQ(number.as_string(), "");
  EXPECT_EQ(number.as_int64(), 0);
  EXPECT_EQ(number.as_double(), 0.0);
  EXPECT_FALSE(number.as_bool());
  EXPECT_EQ(number.size(), 0u);
  EXPECT_FALSE(number.find("u"));
  EXPECT_TRUE(number.elements().begin() == number.elements().end());
  EXPECT_TRUE(number.members().begin() == number.members().end());
  // An array is not searched by index, even when the key looks like one.
  EXPECT_FALSE(root.find("a")->find("1"));
}

TEST(JsonView, IteratesInTheOrderOfTheText) {
  auto document = parse_json(SAMPLE);
  ASSERT_TRUE(document);
  std::vector<std::string_view> keys;
  // The keys are views too and stay usable only because document lives to the end of the test.
  for (JsonMember member : document->root().members()) keys.push_back(member.key);
  EXPECT_EQ(keys,
            (std::vector<std::string_view>{"s", "e", "n", "u", "d", "t", "f", "z", "a", "o"}));

  JsonView array = *document->root().find("a");
  EXPECT_EQ(array.size(), 4u);
  std::vector<std::string> elements;
  for (JsonView element : array.elements()) elements.push_back(write_json(element));
  EXPECT_EQ(elements, (std::vector<std::string>{"1", "\"b\"", "[2]", "{}"}));
}

TEST(JsonView, SkipsLaterDuplicatesWhenIterating) {
  // The value that is replaced holds containers itself, so iteration must step over all of it.
  // Five members in the text leave three: a and b keep their first places but show their later
  // values.
  auto document = parse_json(R"({"a":{"deep":[1,2,3]},"b":2,"a":[4],"c":3,"b":{"x":5}})");
  ASSERT_TRUE(document);
  JsonView root = document->root();
  EXPECT_EQ(root.size(), 3u);
  std::string seen;
  for (JsonMember member : root.members()) {
    seen += std::string(member.key) + "=" + write_json(member.value) + ";";
  }
  EXPECT_EQ(seen, R"(a=[4];b={"x":5};c=3;)");
}

// Strings without escapes cost nothing: they view the text itself.
TEST(JsonView, UnescapedStringsViewTheText) {
  std::string text = R"(["plain text","esc\"aped"])";
  auto document = parse_json(text);
  ASSERT_TRUE(document);
  auto element = document->root().elements().begin();
  std::string_view plain = (*element).as_string();
  // The text begins with a bracket and a quote, so the string starts at offset 2. Equal pointers
  // prove that nothing was copied.
  EXPECT_EQ(plain.data(), text.data() + 2);
  std::string_view escaped = (*++element).as_string();
  EXPECT_EQ(escaped, "esc\"aped");
  // The decoded string lacks the backslash and so exists nowhere in the text; it must be stored
  // elsewhere.
  bool inside_text = escaped.data() >= text.data() && escaped.data() < text.data() + text.size();
  EXPECT_FALSE(inside_text);
}

TEST(JsonView, ViewsStayValidWhenTheDocumentMoves) {
  // The escape matters: a decoded string cannot point into text, so this view depends on storage
  // that moves with the document.
  std::string text = R"({"k":"v\u00e9"})";
  auto document = parse_json(text);
  ASSERT_TRUE(document);
  JsonView value = *document->root().find("k");
  JsonDocument moved = std::move(*document);
  EXPECT_EQ(value.as_string(), "v\xC3\xA9");
  EXPECT_EQ(write_json(moved.root()), "{\"k\":\"v\xC3\xA9\"}");
}

TEST(JsonView, StreamedOutputEqualsTheWholeText) {
  // The escapes are doubled because this is JSON text; decoded, it is a line break and a quote
  // between two long runs.
  std::string text = "{\"big\":\"" + std::string(200000, 'x') + "\\n\\\"" +
                     std::string(70000, 'y') + "\",\"list\":[1,2.5,\"z\",null]}";
  auto document = parse_json(text);
  ASSERT_TRUE(document);
  std::string whole = write_json(document->root());
  // Writing from the view and writing the converted value must give identical text.
  EXPECT_EQ(whole, write_json(to_json_value(document->root())));

  std::string streamed, buffer;
  auto collect = [&](std::string_view bytes) {
    EXPECT_LE(bytes.size(), 64u * 1024);
    streamed += bytes;
    return true;
  };
  EXPECT_TRUE(write_json(document->root(), buffer, collect));
  // As the sink gets only full pieces, the end of the text is still in buffer.
  EXPECT_EQ(streamed + buffer, whole);

  buffer.clear();
  // The refusal of the sink must reach the caller when writing from a view as well.
  EXPECT_FALSE(write_json(document->root(), buffer, [](std::string_view) { return false; }));
}

}  // namespace
}  // namespace qor
