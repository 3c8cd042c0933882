// Every vendor token format of the strict profile, as it stands in the
// lines where tokens are pasted. The formats are the token rules
// themselves: each prefix word followed by a body of the fewest characters
// its pattern takes is redacted whole, while the same body one character
// short, a body with a character from outside its classes, a placeholder,
// and the default profile's output stay as they were. Tokens come from the
// tests' one token maker (token_maker.h).

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "profiles.h"
#include "qor-sanitize/sanitize.h"
#include "table_texts.h"

namespace qor {
namespace {

using testing::by_default;
using testing::strict;
using testing::strict_token_formats;
using testing::TokenFormat;

struct Context {
  std::string_view what;
  std::string_view before;
  std::string_view after;
};

// Where a token is pasted, under names that no name rule takes for a
// secret's, so that only the token's own format can give it away.
const Context CONTEXTS[] = {
    {"env file", "UPSTREAM_REF=", "\n"},
    {"yaml", "  upstream: ", "\n"},
    {"json", "{\"upstream\": \"", "\"}"},
    {"shell flag", "deploy --upstream ", " --dry-run"},
    {"url query", "GET https://api.example.com/v1/items?ref=", "&page=2 HTTP/1.1"},
    {"log line", "2024-05-01T10:00:00Z INFO using ", " for the upload"},
};

TEST(StrictTokenFormatsTest, EveryRuleHasItsPrefixAndBodyRead) {
  std::vector<TokenFormat> formats = strict_token_formats();
  EXPECT_GT(formats.size(), 100u);
  for (const TokenFormat& format : formats) {
    EXPECT_FALSE(format.prefix.empty()) << format.label;
    EXPECT_FALSE(format.least.empty()) << format.label;
  }
}

TEST(StrictTokenFormatsTest, RedactsEveryFormatInEveryContext) {
  for (const TokenFormat& format : strict_token_formats()) {
    for (const std::string& body : {format.least, format.longer}) {
      std::string token = format.prefix + body;
      for (const Context& context : CONTEXTS) {
        std::string line = std::string(context.before) + token + std::string(context.after);
        std::string redacted =
            std::string(context.before) + "[REDACTED]" + std::string(context.after);
        EXPECT_EQ(strict(line), redacted) << format.label << " in " << context.what;
        EXPECT_EQ(by_default(line), line) << format.label << " in " << context.what;
      }
    }
  }
}

// A body one character short of the fewest its rule takes, a body broken by
// a word character outside every class, the body's letters and digits all
// "X", as documentation writes a token, and a placeholder after the prefix.
TEST(StrictTokenFormatsTest, LeavesNearMisses) {
  for (const TokenFormat& format : strict_token_formats()) {
    std::string foreign = format.least;
    foreign.replace(foreign.size() / 2, 1, "\u00E9");
    std::string filler = format.least;
    for (char& c : filler) c = is_ascii_alnum(c) ? 'X' : c;
    const std::string near_misses[] = {
        format.prefix + format.least.substr(0, format.least.size() - 1),
        format.prefix + foreign,
        format.prefix + filler,
        format.prefix + "your-token-here",
    };
    for (const std::string& near_miss : near_misses) {
      for (const Context& context : CONTEXTS) {
        std::string line = std::string(context.before) + near_miss + std::string(context.after);
        EXPECT_EQ(strict(line), line) << format.label << " in " << context.what;
        EXPECT_EQ(by_default(line), line) << format.label << " in " << context.what;
      }
    }
  }
}

// Prefixes that are also words, names or numbers, in the text that uses
// them so.
TEST(StrictTokenFormatsTest, LeavesOrdinaryTextThatSharesAPrefix) {
  for (std::string_view text : {
           "a key-value store; key-0123456789abcdef is cut short",
           "API-REFERENCE-GUIDE-FOR-V2-OF-THE-SERVICE and API-v2",
           "pat.name = sat.score; sl.no, sl.box and t1.join()",
           "re_compile(re_match_all) and sc_module_name sc_signal",
           "the ACCA qualification, ABIA members, LTAI and AKID fields",
           "YC_RELEASE_CHANNEL=stable\nEAA_MEMBERS=12",
           "took 1000.0 ms; dt0c01 is a prefix; sha256~ alone",
           "access-control-allow-origin and access-sandbox-mode",
           "pat-na1-settings, sq0atp-demo, tk-us-east, fio-u-example",
           // A documentation example: {"alg":"HS256","typ":"JWT"}, {"some":"payload"}.
           "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzb21lIjoicGF5bG9hZCJ9."
           "Ny1mM2U0ZjYwYTkzMjFiNTQwZGE0Y2Fh",
       }) {
    EXPECT_EQ(strict(text), text);
  }
}

}  // namespace
}  // namespace qor
