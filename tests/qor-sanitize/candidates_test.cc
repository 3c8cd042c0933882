// Candidate finders only decide where RE2 looks; they must never change what
// a pass matches. Each pass of both profiles is compared with the same rules
// tried at every position, on texts built from every word and prefix of the
// rule tables (table_texts.h) in every spelling, with separators, the
// folding letters and non-ASCII word characters around them; a text without
// any of a finder's anchors must hold no match at all. A new entry is tested
// as soon as it is in its table.

#include "qor-sanitize/internal/candidates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "pass_marks.h"
#include "qor-sanitize/internal/prefix_finder.h"
#include "qor-sanitize/internal/strict_names.h"
#include "qor-sanitize/internal/strict_vendor_names.h"
#include "table_texts.h"
#include "token_maker.h"

namespace qor {
namespace {

using testing::all_passes;
using testing::mark_matches;
using testing::pattern_words;
using testing::plain_twin;
using testing::prefixed_bodies;
using testing::spellings;
using testing::TokenMaker;

// What stands around the tables' words in the texts: separators, quotes,
// blanks, the folding letters, other non-ASCII word characters, white space
// and invisible characters, and values.
const char* const GLUE[] = {
    "=", ":", " ", "\n", "\r", "\t", "\"", "'", "-", "_", ".", "+", "@", "/", "?", "&", "#",
    ",", ";", "(", "<", "}", "::", ":=", "=>", "- ", "--", "://", "a", "x1", "$X", "0", "\\",
    "\u017F", "\u212A", "\u00E9", "\u03B2", "\u0301", "\u00A0", "\u200B", "\x01", "\u0085",
    "\u2066", "\uFEFF", "\u061C", "\u00AD", "\u2019", "\u3000", "abcdefgh", "ABCDEFGH12345678",
    "QQQQQQQQQQQQQQQQQQQQ", "0123456789abcdef0123",
};

// The words and the prefixed bodies of every rule of `passes`, in every
// spelling; with `names`, the strict profile's name words too.
struct TableFragments {
  std::vector<std::string> words;
  std::vector<std::string> bodies;

  std::vector<std::string> all() const {
    std::vector<std::string> all = words;
    all.insert(all.end(), bodies.begin(), bodies.end());
    return all;
  }
};

TableFragments table_fragments(std::span<const Pass* const> passes, bool names) {
  TokenMaker maker;
  std::set<std::string> words;
  TableFragments fragments;
  for (const Pass* pass : passes) {
    for (const Rule& rule : pass->rules()) {
      std::set<std::string> found = pattern_words(rule);
      words.insert(found.begin(), found.end());
    }
    std::vector<std::string> bodies = prefixed_bodies(pass->rules(), maker);
    fragments.bodies.insert(fragments.bodies.end(), bodies.begin(), bodies.end());
  }
  if (names) {
    for (std::string_view word : SECRET_WORDS) words.emplace(word);
    for (std::string_view word : KEY_QUALIFIERS) words.emplace(std::string(word) + "Key");
    for (std::string_view word : HANDLE_QUALIFIERS) words.emplace(std::string(word) + "Token");
    for (const VendorRow& row : vendor_rows()) {
      for (std::size_t start = 0; start < row.words.size();) {
        std::size_t end = std::min(row.words.find(' ', start), row.words.size());
        words.emplace(row.words.substr(start, end - start));
        start = end + 1;
      }
    }
  }
  for (const std::string& word : words) {
    std::vector<std::string> spelled = spellings(word);
    fragments.words.insert(fragments.words.end(), spelled.begin(), spelled.end());
  }
  return fragments;
}

// Every fragment of the tables in the places the rules read: after what
// may or may not end a word, inside names, after flags, query separators
// and schemes, in quotes, and before separators, values and user
// information. Each place before is paired with the plainest places after,
// and each place after with the plainest before. A prefixed body, which
// holds what follows its word, stands only after each place before.
std::vector<std::string> texts_around(const TableFragments& fragments) {
  const std::string_view befores[] = {"",  " ",  "x",  "X_", "_",  "-",      "--",
                                      "?", "&", "\"", "my", "a.", "\u00E9", "https://"};
  const std::string_view afters[] = {"",
                                     "=v",
                                     ": v",
                                     " = \"v v\"",
                                     "_X=v",
                                     "\": \"value\"",
                                     "Key=a1b2",
                                     " abcdefghij12",
                                     "\t=\t'v'",
                                     "://u@h/",
                                     "/x/ABCDEFGHIJ0123456789abc"};
  constexpr std::size_t PLAINEST = 3;
  std::set<std::string> texts;
  for (const std::string& body : fragments.bodies) {
    for (std::string_view before : befores) texts.insert(std::string(before).append(body));
  }
  for (const std::string& fragment : fragments.words) {
    for (std::size_t b = 0; b < std::size(befores); ++b) {
      for (std::size_t a = 0; a < std::size(afters); ++a) {
        if (b < PLAINEST || a < PLAINEST) {
          texts.insert(std::string(befores[b]).append(fragment).append(afters[a]));
        }
      }
    }
  }
  return {texts.begin(), texts.end()};
}

// Random texts of table fragments and glue, drawn by the tests' token
// maker.
class Fragments {
 public:
  explicit Fragments(std::vector<std::string> fragments) : fragments_(std::move(fragments)) {}

  // A text of up to 23 pieces, glue as often as fragments.
  std::string text() {
    std::string text;
    std::size_t count = maker_.below(24);
    for (std::size_t i = 0; i < count; ++i) {
      if (maker_.below(2) == 0) {
        text += GLUE[maker_.below(std::size(GLUE))];
      } else {
        text += fragments_[maker_.below(fragments_.size())];
      }
    }
    return text;
  }

 private:
  std::vector<std::string> fragments_;
  TokenMaker maker_;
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

TEST(CandidatesTest, FindersKnowEveryEntryOfTheTables) {
  for (const std::string& text : texts_around(table_fragments(all_passes(), true))) {
    ASSERT_NO_FATAL_FAILURE(expect_same_matches(text));
  }
}

TEST(CandidatesTest, FindersNeverChangeTheMatches) {
  Fragments fragments(table_fragments(all_passes(), true).all());
  for (int round = 0; round < 20000; ++round) {
    ASSERT_NO_FATAL_FAILURE(expect_same_matches(fragments.text()));
  }
}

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

TEST(CandidatesTest, PrefixFinderFollowsTheRunsOfABody) {
  const Pass* step_pass = &STEP_PASS;
  TableFragments table = table_fragments(std::span<const Pass* const>(&step_pass, 1), false);
  std::vector<std::string> texts = texts_around(table);
  std::vector<std::string> step_fragments = table.all();
  for (std::size_t run : {63, 64, 65, 200}) {
    texts.push_back("cd:" + std::string(run, 'a') + "/00");
    step_fragments.push_back(std::string(run, 'a'));
  }
  texts.push_back("ij:abcabc");
  Fragments fragments(step_fragments);
  for (int round = 0; round < 20000; ++round) texts.push_back(fragments.text());
  Pass plain = plain_twin(STEP_PASS);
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

}  // namespace
}  // namespace qor
