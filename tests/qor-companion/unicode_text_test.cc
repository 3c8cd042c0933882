/*
 * Checks UTF-8 validation and the trimming of Unicode white space on strings spelled out as bytes.
 * Validation is tried at the limits of each sequence length and then with good and broken
 * sequences shifted through long ASCII. Trimming is tried with one kind of space at a time and
 * then with characters that resemble spaces but must stay.
 */
#include "qor-companion/unicode_text.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

TEST(UnicodeText, Utf8ValidationIsStrict) {
  // These sit on the limits: U+0080, U+07FF, U+0800, the two neighbours of the surrogate range,
  // U+10000 and U+10FFFF. The zero byte needs an explicit length, or the view would be empty.
  std::string_view valid[] = {"", "plain", "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80",
                              "\xED\x9F\xBF", "\xEE\x80\x80", "\xF0\x90\x80\x80",
                              "\xF4\x8F\xBF\xBF", std::string_view("\0", 1)};
  // These lie just past the limits: overlong forms, the surrogate U+D800 as ED A0 80, and F4 90 80
  // 80, which would be U+110000. The last ones are cut short or lack a continuation byte.
  std::string_view invalid[] = {"\x80", "\xC0\x80", "\xC1\xBF", "\xE0\x9F\xBF",
                                "\xED\xA0\x80", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80",
                                "\xF5\x80\x80\x80", "\xFF", "\xC2", "\xE2\x82", "\xC2\x41"};
  for (auto text : valid) EXPECT_TRUE(is_valid_utf8(text)) << ::testing::PrintToString(text);
  for (auto text : invalid) EXPECT_FALSE(is_valid_utf8(text)) << ::testing::PrintToString(text);
}

// Runs of ASCII are skipped a word at a time: every sequence must still be
// checked wherever it falls against the word boundaries.
TEST(UnicodeText, Utf8ValidationSeesEverySequenceInsideLongAscii) {
  // Offsets 0 to 24 cover every position within an eight-byte word.
  for (std::size_t at = 0; at <= 24; ++at) {
    std::string text(24, 'a');
    EXPECT_TRUE(is_valid_utf8(text.substr(0, at) + "\xE2\x82\xAC" + text)) << at;
    EXPECT_FALSE(is_valid_utf8(text.substr(0, at) + "\xE2\x82" + text)) << at;
    EXPECT_FALSE(is_valid_utf8(text.substr(0, at) + "\xFF" + text)) << at;
    // Here the sequence is cut off by the end of the text, not by a following letter.
    EXPECT_FALSE(is_valid_utf8(text + text.substr(0, at) + "\xC2")) << at;
  }
}

TEST(UnicodeText, TrimsTheWhiteSpaceSetAndNothingElse) {
  const char* spaces[] = {"\t", "\n", "\v", "\f", "\r", " ", "\xC2\x85", "\xC2\xA0",
                          "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x8A", "\xE2\x80\xA8",
                          "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
  for (const char* space : spaces) {
    // The space in the middle must survive, and the two at the end show that trimming repeats.
    std::string text = std::string(space) + "x" + space + "y" + space + space;
    EXPECT_EQ(trim_white_space(text), std::string("x") + space + "y")
        << ::testing::PrintToString(space);
  }
  // Some of these are close neighbours: E2 80 8B comes right after the space E2 80 8A, and C2 AD
  // shares its first byte with C2 A0.
  const char* not_spaces[] = {"\xEF\xBB\xBF", "\xE2\x80\x8B", "\xE1\xA0\x8E", "\x1C",
                              "\xE2\x80\x8B", "\xC2\xAD"};
  for (const char* other : not_spaces) {
    std::string text = std::string(other) + "x" + other;
    EXPECT_EQ(trim_white_space(text), text) << ::testing::PrintToString(other);
  }
  EXPECT_EQ(trim_white_space(" \t\xC2\xA0 "), "");
}

}  // namespace
}  // namespace qor
