// The head of a long text redacted alone must be the head of the whole
// text's redaction, in both profiles. Lines that invite a match across the
// cut (a separator at the end of a line, a scheme word, a key block without
// its end, a YAML block, a pair's name before its value line, a flag before
// its value) are mixed with lines that allow one, and every head that comes
// back is checked against the whole redaction.

#include "qor-sanitize/internal/head_redaction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qor-sanitize/internal/redact.h"
#include "qor-sanitize/sanitize.h"
#include "qor-text/unicode_text.h"

namespace qor {
namespace {

// Lines a cut may follow (they start with a line opener) and lines that
// reach across a line break, or would if the next line let them.
const std::vector<std::string_view> LINES = {
    "{\n",
    "}\n",
    "$ ls -l\n",
    "[info] started\n",
    "# heading\n",
    "{abcdefghijklmnop}\n",
    "|x\n",
    "plain words here\n",
    "  indented line\n",
    "\n",
    "\r\n",
    "Authorization:\n",
    "Authorization\n",
    "authorization: \u200B\n",
    "password=\n",
    "password\n",
    "token:\u0085\n",
    "Bearer\n",
    "bearer \n",
    "basic\n",
    "\"password\"\n",
    "\"password\":\n",
    ":\n",
    "=\"x\"\n",
    "-----BEGIN RSA PRIVATE KEY-----\n",
    "-----END RSA PRIVATE KEY-----\n",
    "secret: |\n",
    "api_key: >-\n",
    "  body line\n",
    "DB_PASSWORD=\n",
    "https://user:pw@example.org/\n",
    "see ?token=\n",
    "sk-abcdefghijkl\n",
    "{\"token\": \"abc\"}\n",
    "abcdefghij\n",
    "\"v\"\n",
    "- name: DB_PASSWORD,\n",
    "  value: hunter2hunter2\n",
    "--api-token\n",
    "--api-token \n",
    "apiKey =>\n",
    "stripeKey: sk_live_abcdefghijklmnopqrstuvwx\n",
    "glpat-abcdefghijklmnopqrst\n",
    "https://hooks.slack.com/services/\n",
};

// SplitMix64: the same texts on every run.
class Random {
 public:
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

 private:
  std::uint64_t state_ = 7;
};

std::string random_text(Random& random, std::size_t lines) {
  std::string text;
  for (std::size_t i = 0; i < lines; ++i) text.append(LINES[random.below(LINES.size())]);
  return text;
}

void expect_head_of_whole(std::string_view text, std::size_t chars, std::size_t* heads) {
  for (RedactionProfile profile : {RedactionProfile::DEFAULT, RedactionProfile::STRICT}) {
    std::optional<std::string> head = redact_head(text, chars, profile);
    if (!head) continue;
    ++*heads;
    EXPECT_GE(utf8::count_chars(*head), chars);
    EXPECT_TRUE(redact(text, profile).starts_with(*head))
        << "text:\n" << text << "\nhead:\n" << *head;
  }
}

TEST(RedactHeadTest, IsTheHeadOfTheWholeRedaction) {
  Random random;
  std::size_t heads = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text = random_text(random, 10 + random.below(60));
    expect_head_of_whole(text, 1 + random.below(40), &heads);
  }
  // Most texts offer a cut; the check above must have had heads to check.
  EXPECT_GT(heads, 2000u);
}

TEST(RedactHeadTest, DeclinesWhereTheNextLineWouldChangeTheHead) {
  struct Case {
    const char* name;
    std::string_view last_line;  // the line before the only possible cut
  };
  const std::vector<Case> cases = {
      {"header separator", "Authorization:\n"},
      {"label separator behind an invisible character", "password=\u200B \n"},
      {"separator behind a next-line character", "token:\u0085\n"},
      {"key block without its end", "-----BEGIN RSA PRIVATE KEY-----\nabc\n"},
  };
  for (const Case& c : cases) {
    std::string text = std::string(40, 'a') + "\n" + std::string(c.last_line) + "{x}\n" +
                       std::string(200, 'b') + "\n-----END RSA PRIVATE KEY-----\n";
    for (RedactionProfile profile : {RedactionProfile::DEFAULT, RedactionProfile::STRICT}) {
      EXPECT_EQ(redact_head(text, 5, profile), std::nullopt) << c.name;
    }
  }
}

TEST(RedactHeadTest, StopsEarlyOnLongTextsWithLineOpeners) {
  std::string text;
  while (text.size() < 1'000'000) text.append("[info] ready token=abc123\n");
  for (RedactionProfile profile : {RedactionProfile::DEFAULT, RedactionProfile::STRICT}) {
    std::optional<std::string> head = redact_head(text, 100, profile);
    ASSERT_TRUE(head.has_value());
    EXPECT_LT(head->size(), 2'000u);
    EXPECT_TRUE(redact(text, profile).starts_with(*head));
  }
}

TEST(RedactHeadTest, DeclinesTextsWithoutACut) {
  std::string lines;
  while (lines.size() < 10'000) lines.append("no opener on this line\n");
  for (RedactionProfile profile : {RedactionProfile::DEFAULT, RedactionProfile::STRICT}) {
    EXPECT_EQ(redact_head(std::string(10'000, 'x'), 10, profile), std::nullopt);
    EXPECT_EQ(redact_head(lines, 10, profile), std::nullopt);
  }
}

}  // namespace
}  // namespace qor
