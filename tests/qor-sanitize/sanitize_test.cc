// The whole pipeline: pass order and its consequences, idempotence, and the
// truncation arithmetic, all counted in characters.

#include "qor-sanitize/sanitize.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "qor-sanitize/internal/redact.h"
#include "qor-text/unicode_text.h"

namespace qor {
namespace {

std::string repeat(std::string_view unit, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text.append(unit);
  return text;
}

struct RedactCase {
  const char* name;
  std::string text;
  std::string redacted;
};

TEST(RedactTest, AppliesThePassesInOrder) {
  const std::vector<RedactCase> cases = {
      {"only invisible characters", "\u200B\x01\u202E\uFEFF", ""},
      {"tab, line feed and carriage return survive", "\t\n\r", "\t\n\r"},
      {"zero-width space inside a label", "pass\u200Bword=hunter2", "password=[REDACTED]"},
      {"joiner before a label is removed first", "\u200Dpassword=x", "password=[REDACTED]"},
      {"Greek letter before a label", "\u03B2password=x", "\u03B2password=x"},
      {"YAML block keeps header and indicator",
       "  password: |\n    a\n\n    b\n  user: x",
       "  password: |\n    [REDACTED]\n\n    [REDACTED]\n  user: x"},
      {"JSON key handled by pass 3 only",
       R"({"password": "p", "token": 5, "user": "u", "password_store": "s"})",
       R"({"password": "[REDACTED]", "token": 5, "user": "u", "password_store": "s"})"},
      {"URL user information", "https://bob:pw@example.org/path",
       "https://[REDACTED]@example.org/path"},
      {"query value also taken by the label rule", "GET /cb?code=abc&access_token=t1&x=1 HTTP/1.1",
       "GET /cb?code=[REDACTED]&access_token=[REDACTED] HTTP/1.1"},
      {"authorization header loses its scheme word",
       "Authorization: Bearer abcdefghijk\r\nHost: h",
       "Authorization: [REDACTED]\r\nHost: h"},
      {"cookie header value on the next line", "Cookie:\nsid=abc\nrest",
       "Cookie:\n[REDACTED]\nrest"},
      {"prose after basic and bearer", "basic understanding, bearer instruments",
       "basic [REDACTED], bearer [REDACTED]"},
      {"private key to the end of the text",
       "key:\n-----BEGIN PRIVATE KEY-----\nMIIE\n", "key:\n[REDACTED PRIVATE KEY]"},
      {"labelled and env values", "password: 'a b' DB_PASSWORD=\"x y\" PASSWORD_STORE=/p",
       "password: [REDACTED] DB_PASSWORD=[REDACTED] PASSWORD_STORE=[REDACTED]"},
      {"block indicators stay", "token: |\nMY_SECRET: >-\n", "token: |\nMY_SECRET: >-\n"},
      {"vendor keys", "use ghp_abcdefgh1234 or sk-abcdefghij.", "use [REDACTED] or [REDACTED]."},
      {"case folding reaches the label", "\u017Fecret=abc to\u212Aen=def",
       "\u017Fecret=[REDACTED] to\u212Aen=[REDACTED]"},
      {"U+0085 is removed, U+00A0 separates", "password\u00A0=\u00A0abc\u0085def",
       "password\u00A0=\u00A0[REDACTED]"},
  };
  for (const RedactCase& c : cases) {
    EXPECT_EQ(redact(c.text, RedactionProfile::DEFAULT), c.redacted) << c.name;
  }
}

TEST(RedactTest, LeavesItsOwnReplacementsAlone) {
  const std::string text =
      "password=abc\nAuthorization: Basic xyzxyzxyz\nhttps://u:p@h/?token=t&sig=s\n"
      "{\"secret\": \"v\"}\napi_key: |\n  line\nkey ghp_abcdefgh1234\n"
      "-----BEGIN RSA PRIVATE KEY-----\nabc\n-----END RSA PRIVATE KEY-----\nbearer abcdefghij\n";
  std::string once = redact(text, RedactionProfile::DEFAULT);
  EXPECT_NE(once, text);
  EXPECT_EQ(redact(once, RedactionProfile::DEFAULT), once);
}

// The first calls race to compile the rules; every thread must see them whole.
TEST(RedactTest, RunsOnSeveralThreadsAtOnce) {
  const std::string text =
      "password=a ghp_abcdefgh1234 https://u:p@h {\"token\": \"t\"} DB_SECRET=x \u00E9token=y\n"
      "Authorization: Bearer abcdefghij";
  const std::string expected =
      "password=[REDACTED] [REDACTED] https://[REDACTED]@h {\"token\": \"[REDACTED]\"} "
      "DB_SECRET=[REDACTED] \u00E9token=y\nAuthorization: [REDACTED]";
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (std::string& result : results) {
    threads.emplace_back(
        [&text, &result] { result = redact(text, RedactionProfile::DEFAULT); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& result : results) EXPECT_EQ(result, expected);
}

TEST(SanitizeTest, EmptyInputGivesEmptyOutputForEveryLimit) {
  for (std::size_t limit : {0, 1, 5, 16384}) {
    EXPECT_EQ(sanitize("", limit, RedactionProfile::DEFAULT), "");
  }
}

TEST(SanitizeTest, LimitZeroGivesEmptyOutput) {
  EXPECT_EQ(sanitize("abc", 0, RedactionProfile::DEFAULT), "");
}

TEST(SanitizeTest, CutsWithTwoEstimateMarker) {
  std::string text = repeat("abcdefghij", 2000);
  std::string result = sanitize(text, 16384, RedactionProfile::DEFAULT);
  EXPECT_EQ(result, text.substr(0, 16362) + "[TRUNCATED 3638 chars]");
}

TEST(SanitizeTest, LimitBelowMarkerKeepsMarkerHead) {
  EXPECT_EQ(sanitize("abcdefgh", 5, RedactionProfile::DEFAULT), "[TRUN");
  EXPECT_EQ(sanitize("abcdef", 5, RedactionProfile::DEFAULT), "[TRUN");
  EXPECT_EQ(sanitize("abcde", 5, RedactionProfile::DEFAULT), "abcde");
}

TEST(SanitizeTest, MarkerFitsExactlyAtItsOwnLength) {
  // 30 characters under 20: o1 = 10, marker 20 long, nothing of the text kept.
  EXPECT_EQ(sanitize(repeat("x", 30), 20, RedactionProfile::DEFAULT), "[TRUNCATED 30 chars]");
  EXPECT_EQ(sanitize(repeat("x", 30), 21, RedactionProfile::DEFAULT), "x[TRUNCATED 28 chars]");
}

TEST(SanitizeTest, CountsCharactersNotBytes) {
  std::string cyrillic = repeat("\u0436", 100);
  EXPECT_EQ(sanitize(cyrillic, 150, RedactionProfile::DEFAULT), cyrillic);
  std::string longer = repeat("\u0436", 200);
  EXPECT_EQ(sanitize(longer, 150, RedactionProfile::DEFAULT),
            repeat("\u0436", 130) + "[TRUNCATED 70 chars]");
}

TEST(SanitizeTest, RedactionThatOutgrowsTheLimitIsCut) {
  // 15 characters in, 24 after redaction.
  EXPECT_EQ(sanitize("pw=x password=x", 24, RedactionProfile::DEFAULT), "pw=x password=[REDACTED]");
  EXPECT_EQ(sanitize("pw=x password=x", 22, RedactionProfile::DEFAULT), "pw[TRUNCATED 12 chars]");
  EXPECT_EQ(sanitize("password=x ", 15, RedactionProfile::DEFAULT), "[TRUNCATED 11 c");
  EXPECT_EQ(sanitize("password=x", 19, RedactionProfile::DEFAULT), "password=[REDACTED]");
}

TEST(SanitizeTest, RedactsOnlyTheScanLimitButCountsAllOfTheInput) {
  std::string head = repeat("a", SCAN_CHAR_LIMIT - 40) + " password=";
  std::string text = head + repeat("b", 100) + "\u200B" + repeat("c", 100);
  std::size_t input_chars = SCAN_CHAR_LIMIT + 171;
  // The marker has 7 digits here, so 16384 - 25 characters of text stay.
  std::string cut = sanitize(text, 16384, RedactionProfile::DEFAULT);
  EXPECT_EQ(cut.size(), 16384u);
  EXPECT_EQ(cut.find_first_not_of('a'), 16359u);
  EXPECT_EQ(cut.substr(16359), "[TRUNCATED " + std::to_string(input_chars - 16359) + " chars]");
  std::string whole = sanitize(text, SCAN_CHAR_LIMIT + 21, RedactionProfile::DEFAULT);
  EXPECT_TRUE(whole == head + "[REDACTED][TRUNCATED 171 chars]") << whole.substr(whole.size() - 60);
}

// A caller that holds only the characters the passes see, and counts the
// rest, gets what the whole text gives: cut in the head or only by the
// scan limit, with a secret on either side of that limit.
TEST(SanitizeTest, AHeldHeadAndACountedRestSanitizeAsTheWholeText) {
  const std::string texts[] = {
      "password=hunter22\n" + repeat("a\n", SCAN_CHAR_LIMIT / 2),
      repeat("x", SCAN_CHAR_LIMIT - 3) + " token=abc" + repeat("\u0436", 50),
      "token=abc and the rest",
  };
  for (const std::string& text : texts) {
    std::size_t held = utf8::prefix_bytes(text, SCAN_CHAR_LIMIT);
    std::string_view head = std::string_view(text).substr(0, held);
    std::size_t rest_chars = utf8::count_chars(std::string_view(text).substr(held));
    EXPECT_TRUE(sanitize_head(head, rest_chars, 16384, RedactionProfile::DEFAULT) ==
                sanitize(text, 16384, RedactionProfile::DEFAULT))
        << text.substr(0, 40);
  }
}

}  // namespace
}  // namespace qor
