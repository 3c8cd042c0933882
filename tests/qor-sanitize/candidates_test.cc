// Candidate finders only decide where RE2 looks; they must never change what
// a rule matches. Each rule with a finder is compared with the same pattern
// searched plainly, on many texts built from fragments that the rules react
// to, including the folding letters and non-ASCII word characters.

#include "qor-sanitize/candidates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "qor-sanitize/rules.h"

namespace qor {
namespace {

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

class Fragments {
 public:
  std::string text() {
    std::string text;
    std::size_t count = next() % 24;
    for (std::size_t i = 0; i < count; ++i) text += FRAGMENTS[next() % std::size(FRAGMENTS)];
    return text;
  }

 private:
  std::uint64_t next() {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return state_ >> 33;
  }
  std::uint64_t state_ = 7;
};

std::string mark_matches(const Rule& rule, std::string_view text) {
  auto mark = [](const RuleMatch& m, std::string* o) {
    o->append("<<");
    for (std::size_t i = 0; i < m.group_count(); ++i) o->append(m[i]).append("|");
    o->append(">>");
  };
  return rule.replace_all(text, mark).value_or(std::string(text));
}

// The same patterns with the finder that tries every position, in the order
// of `internal::rules_with_finders`.
const std::deque<Rule>& plain_rules() {
  // Never freed, like the rules themselves, which keep their compiled form
  // for the life of the process.
  static const std::deque<Rule>* plain = [] {
    auto* rules = new std::deque<Rule>;
    for (const Rule* rule : internal::rules_with_finders()) {
      rules->emplace_back("plain", rule->pattern(), internal::every_position);
    }
    return rules;
  }();
  return *plain;
}

void expect_same_matches(std::string_view text) {
  std::vector<const Rule*> rules = internal::rules_with_finders();
  for (std::size_t i = 0; i < rules.size(); ++i) {
    ASSERT_EQ(mark_matches(*rules[i], text), mark_matches(plain_rules()[i], text))
        << rules[i]->label() << " on: " << text;
  }
}

TEST(CandidatesTest, FindersNeverChangeTheMatches) {
  Fragments fragments;
  for (int round = 0; round < 20000; ++round) {
    ASSERT_NO_FATAL_FAILURE(expect_same_matches(fragments.text()));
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

}  // namespace
}  // namespace qor
