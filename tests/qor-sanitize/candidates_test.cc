// Candidate finders only decide where RE2 looks; they must never change what
// a pass matches. Each pass of both profiles is compared with the same rules
// tried at every position, on many texts built from fragments that the rules
// react to, including the folding letters and non-ASCII word characters; a
// text without any of a finder's anchors must hold no match at all.

#include "qor-sanitize/internal/candidates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pass_marks.h"
#include "qor-sanitize/internal/prefix_finder.h"

namespace qor {
namespace {

using testing::all_passes;
using testing::mark_matches;
using testing::plain_twin;

const char* const FRAGMENTS[] = {
    "password", "=", ":", " ", "\n", "\r", "\t", "\"", "'", "-", "_", ".", "+", "@", "/",
    "?", "&", "#", ",", ";", "https", "://", "a", "x1", "token", "code", "Bearer", "basic",
    "ba\u017Fic", "\u017F", "\u212A", "\u00E9", "\u03B2", "\u0301", "\u00A0", "\u200B", "\x01",
    "\u0085", "\u2066", "\uFEFF", "\u061C", "\u00AD", "\u2019", "-----", "-----BEGIN ",
    "-----begin ", "PRIVATE KEY-----", "-----END ", "RSA ", "sk-", "sk-proj-", "xai-", "ghp_",
    "gh", "github_pat_", "glpat-", "npm_", "xoxb-", "xox", "AKIA", "ASIA", "AIza", "abcdefgh",
    "ABCDEFGH12345678", "Cookie", "coo\u212Aie", "set-", "\u017Fet-", "proxy-", "Authorization",
    "author", "coo", "QQQQQQQQQQQQQQQQQQQQ", "git+ssh", "0", "\\", "client-key-data",
    "set-cookie", "DB_", "SECRET", "API_KEY", "\u3000", "pwd", "x-",
};

// What the strict profile's rules react to.
const char* const STRICT_FRAGMENTS[] = {
    "https://", "http", "HTTP", "s://", "://", "hooks.slack.com/", "services/", "x.discord.com/",
    "api/", "webhooks/", "hooks/", "with/key/", "webhookb2/", "ABCDEFGHIJ0123456789", "a/",
    "hf_", "SG.", "dapi", "SK", "ATBB", "dp.pt.", "sk.eyJ", "AGE-SECRET-KEY-1", "xoxo-", "0123",
    "abcdef0123456789", "_authToken", "_auth", "_password", "name", "Name", "key", "value",
    "ParameterKey", "ParameterValue", "apiKey", "dbPassword", "aws.secretKey", "secret",
    "\u017Fecret", "\u212Aey", "--", "--token", "--api-key", "-", "=", ":", "::", ":=", "=>", " ",
    "\t", "\n", "\"", "'", ",", ";", "(", "x", "_", ".", "\u00E9", "\u017F", "\u212A", "$X",
    "<", "}", "\r\n", "- ", "okta", "Heroku", "SUMO_", "Logic", "00", "0123456789abcdef0123",
    "ABIA", "A3T", "EAA", "EAAA", "eyJ", "eyJrIjoi", "pat", "pat.", "sha256~", "t1.", "sl.", "YC",
    "SCW", "key-", "API-", "dt0c01.", "1000.", "sk_", "re_", "access-sandbox-", "FLWSECK_TEST-",
    "-X", "glagent-", "sgp_", "local_", "cmVmdGtu",
};

// Rules whose bodies the prefix finder follows run by run: runs bounded and
// not, longer than the finder follows, folding letters, and a run whose
// end the next element does not fix.
constexpr Rule STEP_RULES[] = {
    {"bounded runs", R"re(\bab-[a-z]{2,3}-[A-Z0-9_]{2,}-[0-9]+x)re", "[R]"},
    {"long run", R"re(cd:[a-z]+/[0-9]{2})re", "[R]"},
    {"folded runs", R"re((?i)\bef_k{1,3}\.s+=)re", "[R]"},
    {"optional next", R"re(gh#[a-z]+-?[0-9]{2})re", "[R]"},
    {"overlapping runs", R"re(ij:[a-z]+[a-f0-9]{2})re", "[R]"},
    {"group after a run", R"re(kl:[a-z]+/(?:[0-9]+/)*?(?:x|yz|)/)re", "[R]"},
    {"group first", R"re(mn:(?:[0-9]+\.)*k(?:s)?\.)re", "[R]"},
    {"group around the word", R"re((?i)\b(op:[a-z]+/)([0-9]+|x))re", "[R]"},
};
constexpr PrefixFinder<prefix_word_count(STEP_RULES)> STEP_FINDER(STEP_RULES);
static_assert(STEP_FINDER.complete());
constexpr Pass STEP_PASS("steps", PREFIX_CANDIDATES<STEP_FINDER>, STEP_RULES);

const char* const STEP_FRAGMENTS[] = {
    "ab-", "cd:", "ef_", "gh#", "ij:", "kl:", "mn:", "op:", "/00", "yz", "a", "aa", "aaa", "A", "AB", "_", "-", "0", "9", "x", "/", ".",
    "=", "k", "K", "\u212A", "s", "S", "\u017F", "\u00E9", " ",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
};

class Fragments {
 public:
  std::string text(std::span<const char* const> fragments = FRAGMENTS) {
    std::string text;
    std::size_t count = next() % 24;
    for (std::size_t i = 0; i < count; ++i) text += fragments[next() % fragments.size()];
    return text;
  }

 private:
  std::uint64_t next() {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return state_ >> 33;
  }
  std::uint64_t state_ = 7;
};

void expect_same_matches(std::string_view text) {
  HeldBytes held(text);
  for (const Pass* pass : all_passes()) {
    std::string plain_matches = mark_matches(plain_twin(*pass), text, true);
    ASSERT_EQ(mark_matches(*pass, text, true), plain_matches) << pass->name() << " on: " << text;
    if (!pass->may_match(held)) {
      ASSERT_EQ(plain_matches, text) << pass->name() << " has a match without anchors in: " << text;
    }
  }
}

TEST(CandidatesTest, FindersNeverChangeTheMatches) {
  Fragments fragments;
  for (int round = 0; round < 20000; ++round) {
    ASSERT_NO_FATAL_FAILURE(expect_same_matches(fragments.text()));
  }
}

TEST(CandidatesTest, StrictFindersNeverChangeTheMatches) {
  Fragments fragments;
  for (int round = 0; round < 20000; ++round) {
    ASSERT_NO_FATAL_FAILURE(expect_same_matches(fragments.text(STRICT_FRAGMENTS)));
  }
}

TEST(CandidatesTest, PrefixFinderFollowsTheRunsOfABody) {
  Fragments fragments;
  Pass plain = plain_twin(STEP_PASS);
  std::vector<std::string> texts = {"cd:" + std::string(65, 'a') + "/00",
                                    "cd:" + std::string(200, 'a') + "/00", "ij:abcabc"};
  for (int round = 0; round < 20000; ++round) texts.push_back(fragments.text(STEP_FRAGMENTS));
  for (const std::string& text : texts) {
    ASSERT_EQ(mark_matches(STEP_PASS, text, true), mark_matches(plain, text, true)) << text;
  }
}

// Finders cross a run of one separator byte in a single step, eight bytes at
// a time: runs shorter than, as long as and just past such steps, between
// what may end or start a match.
TEST(CandidatesTest, FindersCrossSeparatorRuns) {
  const std::string_view befores[] = {
      "", "password", "\"key\"", "https", "Authorization", "DB_SECRET ", "x"};
  const std::string_view afters[] = {"", "x", "\"v\"", "//user@host", " v", "password: v"};
  for (std::string_view before : befores) {
    for (char separator : {':', '='}) {
      for (std::size_t length : {1, 2, 7, 8, 9, 16, 17}) {
        for (std::string_view after : afters) {
          std::string text = std::string(before) + std::string(length, separator);
          ASSERT_NO_FATAL_FAILURE(expect_same_matches(text.append(after)));
        }
      }
    }
  }
}

// The scheme word finders look at the first eight characters of the
// credentials: every character the classes take, the folding letters that
// "(?i)" adds to them, and one character short or out of class.
TEST(CandidatesTest, SchemeWordFindersReadTheCredentialsClasses) {
  const std::string_view texts[] = {
      "Bearer AZaz09._",
      "Bearer ~+/=-~+/=",
      "Bearer ab_cdefgh",
      "Bearer abcdefg",
      "Bearer abcdefg\u00E9",
      "bearer \u017F\u212Aabcdef",
      "bearer\t\u00A0abcdefgh",
      "Basic AZaz09+/=",
      "Basic ab_cdefgh",
      "Basic ab-cdefgh",
      "basic\u3000\u212A\u212A\u212A\u212A\u212A\u212A\u212A\u212A",
      "ba\u017Fic abcdefg=",
      "Basic abcdefg\n",
      "Bearer abcdefgh Basic abc.defgh",
  };
  for (std::string_view text : texts) ASSERT_NO_FATAL_FAILURE(expect_same_matches(text));
}

// The vendor prefix finder starts from the "-", "_" or "A" each prefix
// holds and tells the prefixes apart by the byte before it: every spelling,
// with what may stand before and after it.
TEST(CandidatesTest, VendorPrefixFinderKnowsEverySpelling) {
  const std::string_view prefixes[] = {
      "sk-",   "sk-proj-", "xai-",  "ghp_",  "gho_",  "ghu_",  "ghs_",  "ghr_",  "ghx_",
      "github_pat_", "glpat-", "npm_", "xoxb-", "xoxa-", "xoxp-", "xoxr-", "xoxs-", "xoxo-",
      "AKIA", "ASIA", "AIza", "AKI", "k-", "_"};
  const std::string_view befores[] = {"", " ", "x", "-", "_", "A", "sk"};
  const std::string_view afters[] = {"ABCDEFGH12345678abcdefgh", "ABCDEFG", "-_A sk-"};
  for (std::string_view prefix : prefixes) {
    for (std::string_view before : befores) {
      for (std::string_view after : afters) {
        std::string text = std::string(before) + std::string(prefix) + std::string(after);
        ASSERT_NO_FATAL_FAILURE(expect_same_matches(text));
      }
    }
  }
}

// The webhook finder looks for the scheme before "://" in every spelling
// that "(?i)" lets the rules match, the folding letter for "s" included.
TEST(CandidatesTest, UrlFinderKnowsEverySpellingOfTheScheme) {
  const std::string_view schemes[] = {"https", "http", "HTTPS", "HtTp", "http\u017F", "https\u017F",
                                      "xhttps", "\u00E9http", "-http", "ttps", "hxxp"};
  for (std::string_view scheme : schemes) {
    std::string text = std::string(scheme) + "://x.example/hooks/ABCDEFGHIJ0123456789abc";
    ASSERT_NO_FATAL_FAILURE(expect_same_matches(text));
    ASSERT_NO_FATAL_FAILURE(expect_same_matches("see " + text));
  }
}

}  // namespace
}  // namespace qor
