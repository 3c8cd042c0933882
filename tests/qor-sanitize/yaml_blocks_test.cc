/*
 * Checks the redaction of YAML block scalars, the indented lines after a "|" or ">" header, when
 * their key is sensitive. The cases pin down where a block starts and ends and that line structure
 * survives. Most go through redact_blocks, which turns the "no change" result back into the input
 * text.
 */
#include "qor-sanitize/internal/yaml_blocks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qor {
namespace {

std::string redact_blocks(const std::string& text) {
  return redact_yaml_blocks(text).value_or(text);
}

struct BlockCase {
  const char* name;
  std::string text;
  std::string redacted;
};

TEST(YamlBlocksTest, RedactsContentLinesUnderSensitiveKeys) {
  // Indentation is what decides. In "- password: |2" the key stands at column 2, so content needs
  // 2 + 2 = 4 blanks: "   b" with three ends the block, and the "c" after it stays although it has
  // four. Without a number the first content line sets the depth, and it must be deeper than the
  // key, which is why "a" under "  secret: |" is kept.
  const std::vector<BlockCase> cases = {
      {"open indentation fixed by the first content line",
       "  password: |\n    a\n\n    b\n  user: x",
       "  password: |\n    [REDACTED]\n\n    [REDACTED]\n  user: x"},
      {"deeper lines keep their own blanks",
       "password: |2-\n  a\n     b\n\t\n  c\nd: 1\n  e",
       "password: |2-\n  [REDACTED]\n     [REDACTED]\n\t\n  [REDACTED]\nd: 1\n  e"},
      {"list dash counts towards the base column",
       "- password: |2\n    a\n   b\n    c",
       "- password: |2\n    [REDACTED]\n   b\n    c"},
      {"carriage returns stay after the marker",
       "token: >\r\n  a\r\n  b\r\nnext: 1\r\n",
       "token: >\r\n  [REDACTED]\r\n  [REDACTED]\r\nnext: 1\r\n"},
      {"open indentation ends at the base column",
       "  secret: |\n  a\n    b", "  secret: |\n  a\n    b"},
      {"block runs to the end of the text, trailing line feed included",
       "api_key: |\n k\n", "api_key: |\n [REDACTED]\n"},
      {"the line that ends a block can open the next one",
       "password: |\n  a\ntoken: |-\n  b\nx: |\n  c",
       "password: |\n  [REDACTED]\ntoken: |-\n  [REDACTED]\nx: |\n  c"},
      {"quoted keys are taken as written",
       "\"Client-Secret\": |\n  a\n'pass\\u0077ord': |\n  b",
       "\"Client-Secret\": |\n  [REDACTED]\n'pass\\u0077ord': |\n  b"},
      {"white space lines of any kind neither end nor change the block",
       "password: |\n  a\n \u00A0\u3000\n\r\n  b",
       "password: |\n  [REDACTED]\n \u00A0\u3000\n\r\n  [REDACTED]"},
      {"a tab stops the count of leading blanks",
       "password: |\n  \ta\n \tb", "password: |\n  [REDACTED]\n \tb"},
      {"header with comment and chomping before indentation",
       "password: |-2 # keep\n  a", "password: |-2 # keep\n  [REDACTED]"},
      {"exempt and non-sensitive keys",
       "password_store: |\n  a\ndb.password: |\n  b\nuser: |\n  c",
       "password_store: |\n  a\ndb.password: |\n  b\nuser: |\n  c"},
      {"a block header value that is not an indicator",
       "password: abc |\n  a", "password: abc |\n  a"},
      {"header on the last line", "x\npassword: |", "x\npassword: |"},
  };
  for (const BlockCase& c : cases) {
    EXPECT_EQ(redact_blocks(c.text), c.redacted) << c.name;
  }
}

TEST(YamlBlocksTest, ReportsNoChangeWithoutSensitiveBlock) {
  // Called directly because redact_blocks would hide the difference between no result and an equal
  // copy. The text has a block under a key that is not sensitive, and a ">" that heads no block.
  EXPECT_EQ(redact_yaml_blocks("a: |\n  b\nc > d\n"), std::nullopt);
}

}  // namespace
}  // namespace qor
