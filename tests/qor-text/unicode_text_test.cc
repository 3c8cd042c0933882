// UTF-8 validation is strict; trimming takes the White_Space set and nothing
// else. The RE2 classes built from the word and white space sets must accept
// exactly those sets (unicode_text_icu_test.cc checks the sets against ICU).
// A ByteSet finds its bytes wherever they stand in a block, and HeldBytes
// knows every byte value.

#include "qor-text/unicode_text.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <string>
#include <vector>
#include <string_view>

namespace qor {
namespace {

bool is_scalar_value(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

TEST(UnicodeTextTest, Utf8ValidationIsStrict) {
  std::string_view valid[] = {"", "plain", "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80",
                              "\xED\x9F\xBF", "\xEE\x80\x80", "\xF0\x90\x80\x80",
                              "\xF4\x8F\xBF\xBF", std::string_view("\0", 1)};
  std::string_view invalid[] = {"\x80", "\xC0\x80", "\xC1\xBF", "\xE0\x9F\xBF",
                                "\xED\xA0\x80", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80",
                                "\xF5\x80\x80\x80", "\xFF", "\xC2", "\xE2\x82", "\xC2\x41"};
  for (auto text : valid) EXPECT_TRUE(is_valid_utf8(text)) << ::testing::PrintToString(text);
  for (auto text : invalid) EXPECT_FALSE(is_valid_utf8(text)) << ::testing::PrintToString(text);
}

TEST(UnicodeTextTest, TrimsTheWhiteSpaceSetAndNothingElse) {
  const char* spaces[] = {"\t", "\n", "\v", "\f", "\r", " ", "\xC2\x85", "\xC2\xA0",
                          "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x8A", "\xE2\x80\xA8",
                          "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
  for (const char* space : spaces) {
    std::string text = std::string(space) + "x" + space + "y" + space + space;
    EXPECT_EQ(trim_white_space(text), std::string("x") + space + "y")
        << ::testing::PrintToString(space);
  }
  const char* not_spaces[] = {"\xEF\xBB\xBF", "\xE2\x80\x8B", "\xE1\xA0\x8E", "\x1C",
                              "\xE2\x80\x8B", "\xC2\xAD"};
  for (const char* other : not_spaces) {
    std::string text = std::string(other) + "x" + other;
    EXPECT_EQ(trim_white_space(text), text) << ::testing::PrintToString(other);
  }
  EXPECT_EQ(trim_white_space(" \t\xC2\xA0 "), "");
  // Outside UTF-8, stray bytes next to white space, and white space spelt
  // overlong or cut short, stay: they are not white space.
  const char* malformed[] = {" \xBC", "\xC0\xA0", "\xE2\x80", "\xE0\x80\xA0", "\xE3\x80\x80\x80"};
  for (const char* bytes : malformed) {
    std::string text = std::string(bytes) + "x" + bytes;
    std::string_view trimmed = trim_white_space(text);
    EXPECT_TRUE(trimmed.starts_with(bytes + (bytes[0] == ' ')) && trimmed.ends_with(bytes))
        << ::testing::PrintToString(bytes);
  }
}

// Callers may step byte by byte: read alone, the continuation bytes of
// U+200B would decode to a vertical tab.
TEST(UnicodeTextTest, FindsNoWhiteSpaceInsideACharacter) {
  const std::string text = "x\u200By\u3000";
  for (std::size_t pos = 0; pos <= text.size(); ++pos) {
    EXPECT_EQ(white_space_at(text, pos), pos == 5 ? 3u : 0u) << pos;
    EXPECT_EQ(white_space_before(text, pos), pos == 8 ? 3u : 0u) << pos;
  }
}

// Case-insensitive patterns rely on the word set being closed under case
// folding; checking the class under "(?i)" proves both at once.
TEST(UnicodeTextTest, Re2ClassesAcceptExactlyTheirSets) {
  RE2 word("(?i)[" + std::string(internal::word_char_class()) + "]");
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

// Runs of ASCII are skipped a word at a time: every sequence must still be
// checked wherever it falls against the word boundaries.
TEST(UnicodeText, Utf8ValidationSeesEverySequenceInsideLongAscii) {
  for (std::size_t at = 0; at <= 24; ++at) {
    std::string text(24, 'a');
    EXPECT_TRUE(is_valid_utf8(text.substr(0, at) + "\xE2\x82\xAC" + text)) << at;
    EXPECT_FALSE(is_valid_utf8(text.substr(0, at) + "\xE2\x82" + text)) << at;
    EXPECT_FALSE(is_valid_utf8(text.substr(0, at) + "\xFF" + text)) << at;
    EXPECT_FALSE(is_valid_utf8(text + text.substr(0, at) + "\xC2")) << at;
  }
}

// Characters are counted sixteen bytes at a time: every length and every
// position of a multi-byte character against the chunks must count alike.
TEST(UnicodeText, CountsCharactersAcrossChunkBoundaries) {
  const std::string_view pieces[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
  std::string text;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < 120; ++i) {
    EXPECT_EQ(utf8::count_chars(text), chars) << text.size();
    text.append(pieces[(i * 7) % 4]);
    ++chars;
  }
}

TEST(UnicodeTextTest, ByteSetsAndHeldBytesSeeEveryMemberAnywhere) {
  // A set of a few bytes, one of controls and non-ASCII bytes only, and one
  // too large for either block scan.
  const ByteSet sets[] = {
      ByteSet(":="),
      ByteSet(std::string_view("\x00\x01\x1F\x7F\x80\xBF\xC0\xC2\xE2\xEF\xFF", 11)),
      ByteSet("?@ABCDEFGHIJ"),
  };
  for (const ByteSet& set : sets) {
    for (int byte = 0; byte < 256; ++byte) {
      char c = static_cast<char>(byte);
      if (!set.contains(c)) continue;
      for (std::size_t length : {1, 15, 16, 17, 40}) {
        for (std::size_t at = 0; at < length; ++at) {
          std::string text(length, 'a');
          text[at] = c;
          SCOPED_TRACE(testing::Message() << "byte " << byte << " at " << at << " of " << length);
          EXPECT_EQ(set.find_in(text, 0), at);
          EXPECT_EQ(set.find_in(text, at + 1), std::string_view::npos);
          EXPECT_EQ(set.find_if(text, 0, [](std::size_t) { return true; }), at);
          EXPECT_TRUE(HeldBytes(text).any_of(set));
        }
      }
    }
    EXPECT_FALSE(HeldBytes(std::string(40, 'a')).any_of(set));
  }
}

// find_if offers each member once, in order, runs and block edges alike.
TEST(UnicodeTextTest, ByteSetFindIfOffersEveryMemberOnce) {
  const ByteSet set(":=");
  std::string text(40, 'a');
  const std::vector<std::size_t> members = {0, 1, 2, 15, 16, 17, 31, 32, 39};
  for (std::size_t at : members) text[at] = at % 2 == 0 ? ':' : '=';
  for (std::size_t pos : {0, 1, 3, 16, 33, 40}) {
    std::vector<std::size_t> offered;
    std::size_t found = set.find_if(text, pos, [&](std::size_t at) {
      offered.push_back(at);
      return false;
    });
    EXPECT_EQ(found, std::string_view::npos);
    std::vector<std::size_t> expected;
    for (std::size_t at : members) {
      if (at >= pos) expected.push_back(at);
    }
    EXPECT_EQ(offered, expected) << "from " << pos;
  }
}

}  // namespace
}  // namespace qor
