#include "qor-sanitize/internal/json_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pass_marks.h"

namespace qor {
namespace {

std::string redact_fields(const std::string& text) {
  return testing::pass_of(JSON_STRING_FIELD).apply(text).value_or(text);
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
