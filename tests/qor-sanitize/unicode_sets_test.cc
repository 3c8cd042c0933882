// The word and white space sets must agree with ICU on every code point, and
// the RE2 class built from the word set must accept exactly the same set.

#include "qor-sanitize/unicode_sets.h"
#include "qor-sanitize/tools/icu_word_char.h"
#include "qor-sanitize/utf8.h"

#include <gtest/gtest.h>
#include <re2/re2.h>
#include <unicode/uchar.h>

#include <string>

namespace qor {
namespace {

bool is_scalar_value(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

TEST(UnicodeSetsTest, WordCharsMatchIcuOnEveryCodePoint) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (!is_scalar_value(c)) continue;
    ASSERT_EQ(is_word_char(c), icu_is_word_char(static_cast<UChar32>(c)))
        << "U+" << std::hex << static_cast<unsigned>(c);
  }
}

TEST(UnicodeSetsTest, WhiteSpaceMatchesIcuOnEveryCodePoint) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (!is_scalar_value(c)) continue;
    ASSERT_EQ(is_white_space(c), u_isUWhiteSpace(static_cast<UChar32>(c)) != 0)
        << "U+" << std::hex << static_cast<unsigned>(c);
  }
}

// Case-insensitive patterns rely on the word set being closed under case
// folding; checking the class under "(?i)" proves both at once.
TEST(UnicodeSetsTest, Re2ClassesAcceptExactlyTheirSets) {
  RE2 word("(?i)[" + std::string(word_char_class()) + "]");
  RE2 space("[" + std::string(WHITE_SPACE_CLASS) + "]");
  ASSERT_TRUE(word.ok()) << word.error();
  ASSERT_TRUE(space.ok()) << space.error();
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (!is_scalar_value(c)) continue;
    std::string text;
    utf8::append(c, text);
    ASSERT_EQ(RE2::FullMatch(text, word), is_word_char(c)) << "U+" << std::hex << unsigned(c);
    ASSERT_EQ(RE2::FullMatch(text, space), is_white_space(c)) << "U+" << std::hex << unsigned(c);
  }
}

}  // namespace
}  // namespace qor
