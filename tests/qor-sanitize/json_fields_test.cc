#include "qor-sanitize/internal/json_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pass_marks.h"

namespace qor {
namespace {

// The decoded literal, or "<undecodable>".
std::string decode_json_string(std::string_view literal) {
  Expected<std::string, internal::NotAJsonString> decoded = internal::decode_json_string(literal);
  return decoded ? *decoded : "<undecodable>";
}

std::string redact_fields(const std::string& text) {
  return testing::pass_of(JSON_STRING_FIELD).apply(text).value_or(text);
}

TEST(JsonFieldsTest, DecodesStringLiteralsByRfc8259) {
  EXPECT_EQ(decode_json_string(R"("a\"\\\/\b\f\n\r\t")"), "a\"\\/\b\f\n\r\t");
  EXPECT_EQ(decode_json_string(R"("\u0041\u00e9\ud83d\ude00")"), "A\u00e9\U0001F600");
  EXPECT_EQ(decode_json_string(R"("")"), "");
  EXPECT_EQ(decode_json_string("\"\u00e9\""), "\u00e9");
  for (const char* bad : {R"("\q")", R"("\x41")", R"("\u12")", R"("\u12G4")", R"("\ud83d")",
                          R"("\ude00")", R"("\ud83d\u0041")", "\"a\tb\"", R"("ab\")", R"("\")",
                          R"("a"1)", R"(1)", R"("\U0041")", R"("\')"}) {
    EXPECT_EQ(decode_json_string(bad), "<undecodable>") << bad;
  }
}

TEST(JsonFieldsTest, RedactsStringValuesOfSensitiveKeys) {
  struct Case {
    std::string text;
    std::string redacted;
  };
  const std::vector<Case> cases = {
      {R"({"password": "hunter2"})", R"({"password": "[REDACTED]"})"},
      {R"({"pass\u0077ord":"x"})", R"({"pass\u0077ord":"[REDACTED]"})"},
      {R"({"pass\qword" : "x"})", R"({"pass\qword" : "[REDACTED]"})"},
      {"{\"a\tb\": \"x\"}", "{\"a\tb\": \"[REDACTED]\"}"},
      {R"({"user": "bob", "password": 12, "password_store": "p"})",
       R"({"user": "bob", "password": 12, "password_store": "p"})"},
      {"{\"Api-Key\"\r\n:\n\"v\\\"w\"}", "{\"Api-Key\"\r\n:\n\"[REDACTED]\"}"},
      {R"(["token", "x"])", R"(["token", "x"])"},
      {R"({"ab\": "x", "c": "d"})", R"({"ab\": "[REDACTED]", "c": "d"})"},
      {R"({"token": "[REDACTED]"})", R"({"token": "[REDACTED]"})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(redact_fields(c.text), c.redacted) << c.text;
  }
}

}  // namespace
}  // namespace qor
