// The word and white space sets must agree with ICU on every code point.

#include "qor-text/unicode_text.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include "qor-text/internal/icu_word_char.h"

namespace qor {
namespace {

bool is_scalar_value(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

TEST(UnicodeTextTest, WordCharsMatchIcuOnEveryCodePoint) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (!is_scalar_value(c)) continue;
    ASSERT_EQ(is_word_char(c), icu_is_word_char(static_cast<UChar32>(c)))
        << "U+" << std::hex << static_cast<unsigned>(c);
  }
}

TEST(UnicodeTextTest, WhiteSpaceMatchesIcuOnEveryCodePoint) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (!is_scalar_value(c)) continue;
    ASSERT_EQ(is_white_space(c), u_isUWhiteSpace(static_cast<UChar32>(c)) != 0)
        << "U+" << std::hex << static_cast<unsigned>(c);
  }
}

}  // namespace
}  // namespace qor
