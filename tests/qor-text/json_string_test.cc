/*
 * Checks that decode_json_string takes exactly one complete JSON string literal, quotes included,
 * and gives no value for bad escapes, lone surrogates, raw control characters, malformed UTF-8 or
 * text around the literal.
 */
#include "qor-text/json_string.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qor {
namespace {

// The decoded literal, or "<undecodable>".
std::string decoded(std::string_view literal) {
  return decode_json_string(literal).value_or("<undecodable>");
}

TEST(JsonStringTest, DecodesStringLiteralsByRfc8259) {
  EXPECT_EQ(decoded(R"("a\"\\\/\b\f\n\r\t")"), "a\"\\/\b\f\n\r\t");
  EXPECT_EQ(decoded(R"("\u0041\u00e9\ud83d\ude00")"), "A\u00e9\U0001F600");
  EXPECT_EQ(decoded(R"("")"), "");
  EXPECT_EQ(decoded("\"\u00e9\""), "\u00e9");
  // The count is needed: a std::string built from the literal "\0" alone would stop at the null
  // and be empty.
  EXPECT_EQ(decoded(R"("\u0000")"), std::string(1, '\0'));
  for (const char* bad : {R"("\q")", R"("\x41")", R"("\u12")", R"("\u12G4")", R"("\ud83d")",
                          R"("\ude00")", R"("\ud83d\u0041")", "\"a\tb\"", R"("ab\")", R"("\")",
                          R"("a"1)", R"(1)", R"("\U0041")", R"("\')", "\"\xC3\"", "\"\xED\xA0\x80\"",
                          "\"a", "", " \"a\""}) {
    EXPECT_EQ(decoded(bad), "<undecodable>") << bad;
  }
}

}  // namespace
}  // namespace qor
