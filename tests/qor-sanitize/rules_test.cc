// Each rule against its own edge cases. Matches are shown by wrapping every
// match of group 0 in "<<" and ">>", so a table row reads as the text with
// exactly the matched parts marked.

#include "qor-sanitize/internal/rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pass_marks.h"
#include "profiles.h"
#include "qor-sanitize/internal/pattern_facts.h"
#include "token_maker.h"

namespace qor {
namespace {

using testing::by_default;
using testing::mark_matches;
using testing::TokenMaker;

struct MarkCase {
  std::string text;
  std::string marked;
};

void expect_marks(const Rule& rule, const std::vector<MarkCase>& cases) {
  for (const MarkCase& c : cases) {
    EXPECT_EQ(mark_matches(rule, c.text), c.marked) << testing::pass_of(rule).name() << ": " << c.text;
  }
}

std::vector<std::string> groups_of(const Rule& rule, std::string_view text) {
  std::optional<RuleMatch> match = rule.search(text);
  if (!match) return {};
  std::vector<std::string> groups;
  for (std::size_t i = 0; i < match->group_count(); ++i) {
    groups.push_back((*match)[i].data() ? std::string((*match)[i]) : "<none>");
  }
  return groups;
}

// A rule compiles on its first match; one that does not aborts the process
// with its label.
void compile(const Rule& rule) { rule.match_at(rule.literal_prefix(), 0); }

TEST(RulesTest, EveryRuleCompiles) {
  for (const Rule* rule :
       {&INVISIBLE_CHARS, &YAML_BLOCK_HEADER, &JSON_STRING_FIELD, &PEM_PRIVATE_KEY,
        &URL_USERINFO, &QUERY_SECRET, &AUTH_HEADER, &BEARER_TOKEN, &BASIC_CREDENTIALS,
        &LABELLED_SECRET, &YAML_BLOCK_INDICATOR, &ENV_SECRET, &KEY_NAME_CLIENT_KEY, &KEY_NAME_SECRET, &KEY_NAME_TOKEN, &KEY_NAME_AUTH,
        &KEY_NAME_KEYS}) {
    compile(*rule);
  }
  for (const Rule& rule : VENDOR_KEYS) compile(rule);
  for (const Pass& pass : strict_passes()) {
    for (const Rule& rule : pass.rules()) compile(rule);
  }
}

TEST(RulesDeathTest, ARuleThatDoesNotCompileAbortsWithItsLabel) {
  static constexpr Rule UNCLOSED{"unclosed group", "(a"};
  static constexpr Rule INNER_BOUNDARY{"inner boundary", "a\\bb"};
  static constexpr Rule RE2_REJECTS{"backreference", "(a)\\1"};
  EXPECT_DEATH(compile(UNCLOSED), "unclosed group");
  EXPECT_DEATH(compile(INNER_BOUNDARY), "inner boundary");
  EXPECT_DEATH(compile(RE2_REJECTS), "backreference");
}

TEST(RulesTest, InvisibleChars) {
  expect_marks(INVISIBLE_CHARS, {
      {"a\tb\nc\rd", "a\tb\nc\rd"},
      {std::string("a\0b", 3), "a<<" + std::string(1, '\0') + ">>b"},
      {"x\x0B\x0C\x1F\x7F", "x<<\x0B>><<\x0C>><<\x1F>><<\x7F>>"},
      {"\u0080\u009F\u00A0", "<<\u0080>><<\u009F>>\u00A0"},
      {"\u061C\u200A\u200B\u200F\u2010", "<<\u061C>>\u200A<<\u200B>><<\u200F>>\u2010"},
      {"\u2029\u202A\u202E\u202F", "\u2029<<\u202A>><<\u202E>>\u202F"},
      {"\u205F\u2060\u2069\u206A\uFEFF", "\u205F<<\u2060>><<\u2069>>\u206A<<\uFEFF>>"},
  });
}

TEST(RulesTest, YamlBlockHeaderGroups) {
  using G = std::vector<std::string>;
  EXPECT_EQ(groups_of(YAML_BLOCK_HEADER, "  password: |"),
            (G{"  password: |", "  ", "<none>", "<none>", "<none>", "password", ": ", "|", "",
               ""}));
  EXPECT_EQ(groups_of(YAML_BLOCK_HEADER, "- \"my key\" :\t>2- # note\r"),
            (G{"- \"my key\" :\t>2- # note\r", "", "- ", "my key", "<none>", "<none>", " :\t",
               ">", "2-", " # note\r"}));
  EXPECT_EQ(groups_of(YAML_BLOCK_HEADER, "'k': |+1"),
            (G{"'k': |+1", "", "<none>", "<none>", "k", "<none>", ": ", "|", "+1", ""}));
  for (const char* line : {"password: |10", "password: |0", "password: ||", "password: \"|\"",
                           "\tpassword: |", "password: | x", "pass word: |", "password: |\r\r"}) {
    EXPECT_FALSE(YAML_BLOCK_HEADER.contains(line)) << line;
  }
}

TEST(RulesTest, JsonStringField) {
  expect_marks(JSON_STRING_FIELD, {
      {R"({"a": "b", "c":1, "d" :"e"})", R"({<<"a": "b">>, "c":1, <<"d" :"e">>})"},
      {"\"a\"\n :\r\n\"b\"", "<<\"a\"\n :\r\n\"b\">>"},
      {R"("a\"b": "c\\")", R"(<<"a\"b": "c\\">>)"},
      {R"("a": null, "b": true)", R"("a": null, "b": true)"},
      {"\"a\nb\": \"c\"", "\"a\nb\": \"c\""},
  });
  // A lone backslash before the closing quote gives back its character.
  EXPECT_EQ(groups_of(JSON_STRING_FIELD, R"("ab\": "x")")[1], R"("ab\")");
}

TEST(RulesTest, PemPrivateKey) {
  expect_marks(PEM_PRIVATE_KEY, {
      {"a\n-----BEGIN PRIVATE KEY-----\nMII\n-----END PRIVATE KEY-----\nb",
       "a\n<<-----BEGIN PRIVATE KEY-----\nMII\n-----END PRIVATE KEY----->>\nb"},
      {"-----BEGIN RSA PRIVATE KEY-----\nx\n-----END OPENSSH PRIVATE KEY-----",
       "<<-----BEGIN RSA PRIVATE KEY-----\nx\n-----END OPENSSH PRIVATE KEY----->>"},
      {"-----begin openssh private key-----\nabc\n",
       "<<-----begin openssh private key-----\nabc\n>>"},
      {"-----BEGIN CERTIFICATE-----\nx\n-----END CERTIFICATE-----",
       "-----BEGIN CERTIFICATE-----\nx\n-----END CERTIFICATE-----"},
      {"-----BEGIN PRIVATE KEY-----x-----END PUBLIC KEY-----y",
       "<<-----BEGIN PRIVATE KEY-----x-----END PUBLIC KEY-----y>>"},
      {"-----BEGIN PRIVATE KEY-----\n1\n-----END PRIVATE KEY-----\n2\n-----END PRIVATE KEY-----",
       "<<-----BEGIN PRIVATE KEY-----\n1\n-----END PRIVATE KEY----->>"
       "\n2\n-----END PRIVATE KEY-----"},
      // The label set holds hyphens and blanks, so on one line a greedy
      // label runs on to the last boundary that fits.
      {"-----BEGIN PRIVATE KEY-----1-----END PRIVATE KEY-----2-----END PRIVATE KEY-----",
       "<<-----BEGIN PRIVATE KEY-----1-----END PRIVATE KEY-----2-----END PRIVATE KEY----->>"},
      {"-----BEGIN " + std::string(65, 'A') + " PRIVATE KEY-----",
       "-----BEGIN " + std::string(65, 'A') + " PRIVATE KEY-----"},
  });
}

TEST(RulesTest, UrlUserinfo) {
  expect_marks(URL_USERINFO, {
      {"see https://user:pw@host/p", "see <<https://user:pw@>>host/p"},
      {"git+ssh://git@example.org", "<<git+ssh://git@>>example.org"},
      {"x-https://a@b", "<<x-https://a@>>b"},
      {"x/https://a@b", "x/<<https://a@>>b"},
      {"xhttps://a@b", "<<xhttps://a@>>b"},
      {"éhttps://a@b", "éhttps://a@b"},
      {"1https://a@b", "1https://a@b"},
      {"https://a/b@c", "https://a/b@c"},
      {"https://a b@c", "https://a b@c"},
      {"https://a\u00A0b@c", "https://a\u00A0b@c"},
      {"https://@c", "https://@c"},
      {"\u017Fsh://a@b", "<<\u017Fsh://a@>>b"},
      {"a://a://a://", "a://a://a://"},
  });
}

TEST(RulesTest, QuerySecret) {
  expect_marks(QUERY_SECRET, {
      {"/x?code=&y=1", "/x<<?code=>>&y=1"},
      {"/x?Access-Token=abc#frag", "/x<<?Access-Token=abc>>#frag"},
      {"/x?a=1&X-Amz-Signature=ff f", "/x?a=1<<&X-Amz-Signature=ff>> f"},
      {"/x?tokens=1", "/x?tokens=1"},
      {"?sig=1&signature=2", "<<?sig=1>><<&signature=2>>"},
      {"?key=a\u3000b", "<<?key=a>>\u3000b"},
  });
}

TEST(RulesTest, AuthHeader) {
  expect_marks(AUTH_HEADER, {
      {"Authorization: Basic abc\r\nHost: x", "<<Authorization: Basic abc>>\r\nHost: x"},
      {"my-cookie: a=b\n", "my-<<cookie: a=b>>\n"},
      {"mycookie: a", "mycookie: a"},
      {"Cookie:\nnext line\nthird", "<<Cookie:\nnext line>>\nthird"},
      {"SET-COOKIE : x", "<<SET-COOKIE : x>>"},
      {"Proxy-Authorization:x", "<<Proxy-Authorization:x>>"},
  });
}

TEST(RulesTest, BearerAndBasic) {
  expect_marks(BEARER_TOKEN, {
      {"Bearer abcdefgh", "<<Bearer abcdefgh>>"},
      {"bearer\tabc.def~+/=-_x", "<<bearer\tabc.def~+/=-_x>>"},
      {"Bearer abcdefg", "Bearer abcdefg"},
      {"Bearer\u0085abcdefgh", "<<Bearer\u0085abcdefgh>>"},
      {"xBearer abcdefgh", "xBearer abcdefgh"},
      {"βbearer abcdefgh", "βbearer abcdefgh"},
  });
  expect_marks(BASIC_CREDENTIALS, {
      {"Basic dXNlcjpwYXNz", "<<Basic dXNlcjpwYXNz>>"},
      {"a basic understanding", "a <<basic understanding>>"},
      {"basic understanding_x", "<<basic understanding>>_x"},
      {"basic short", "basic short"},
  });
}

TEST(RulesTest, LabelledSecret) {
  expect_marks(LABELLED_SECRET, {
      {"password=hunter2 next", "<<password=hunter2>> next"},
      {"Token : \"a b c\" x", "<<Token : \"a b c\">> x"},
      {"secret='a b';x", "<<secret='a b'>>;x"},
      {"secret=\"a b", "<<secret=\"a>> b"},
      {"api_key=1,2", "<<api_key=1>>,2"},
      {"API-KEY:\n  v", "<<API-KEY:\n  v>>"},
      {"db_password=x", "db_password=x"},
      {"passwords=x", "passwords=x"},
      {"client-key-data: abc", "<<client-key-data: abc>>"},
      {"client_keydata=abc", "<<client_keydata=abc>>"},
      {"Ωpassword=x", "Ωpassword=x"},
      {"\u0301password=x", "\u0301password=x"},
      {"\u200Dpassword=x", "\u200Dpassword=x"},
      {"\u24B6password=x", "\u24B6password=x"},
      {"\u00B2password=x", "\u00B2<<password=x>>"},
      {"\u0663password=x", "\u0663password=x"},
      {"-password=x", "-<<password=x>>"},
      {"to\u212Aen=abc", "<<to\u212Aen=abc>>"},
      {"\u017Fecret=abc", "<<\u017Fecret=abc>>"},
      {"password\u00A0=\u00A0abc\u00A0d", "<<password\u00A0=\u00A0abc>>\u00A0d"},
      {"password = ", "password = "},
      {"token: |", "<<token: |>>"},
  });
}

TEST(RulesTest, YamlBlockIndicator) {
  for (const char* yes : {"|", ">", ">-", "|+", "|2", "|2-", ">-9", "|+1"}) {
    EXPECT_TRUE(YAML_BLOCK_INDICATOR.contains(yes)) << yes;
  }
  for (const char* no : {"|10", "|0", "||", "\"|\"", "", "|-+", " |", "|\n"}) {
    EXPECT_FALSE(YAML_BLOCK_INDICATOR.contains(no)) << no;
  }
}

TEST(RulesTest, EnvSecret) {
  expect_marks(ENV_SECRET, {
      {"DB_PASSWORD=x", "<<DB_PASSWORD=x>>"},
      {"export AWS_SECRET_ACCESS_KEY=abc", "export <<AWS_SECRET_ACCESS_KEY=abc>>"},
      {"TOKENIZER=1", "TOKENIZER=1"},
      {"MY_TOKEN_2: 'v v'", "<<MY_TOKEN_2: 'v v'>>"},
      {"github_token=abc", "<<github_token=abc>>"},
      {"X_CREDENTIALS=1 Y_CREDENTIAL=2", "<<X_CREDENTIALS=1>> <<Y_CREDENTIAL=2>>"},
      {"MY_TOKEN =x", "<<MY_TOKEN =x>>"},
      {"MY_TOKEN_=x", "MY_TOKEN_=x"},
      {"éTOKEN=x", "éTOKEN=x"},
      {"é_TOKEN=x", "é_TOKEN=x"},
      {"PASSWORD_STORE=~/.pw", "<<PASSWORD_STORE=~/.pw>>"},
      {"\u212A_TOKEN=x", "<<\u212A_TOKEN=x>>"},
  });
}

TEST(RulesTest, VendorKey) {
  expect_marks(VENDOR_KEYS[0], {
      {"key sk-abcdefgh end", "key <<sk-abcdefgh>> end"},
      {"sk-abcdefg", "sk-abcdefg"},
      {"sk-proj-abcdefgh", "<<sk-proj-abcdefgh>>"},
      {"sk-proj-abc", "<<sk-proj-abc>>"},
      {"sk-proj-ab", "sk-proj-ab"},
      {"xsk-abcdefgh", "xsk-abcdefgh"},
      {"_sk-abcdefgh", "_sk-abcdefgh"},
      {"9sk-abcdefgh", "9sk-abcdefgh"},
      {"-sk-abcdefgh", "-<<sk-abcdefgh>>"},
      {"sk-abcdefgh-", "<<sk-abcdefgh>>-"},
      {"sk-abcdefgh--é", "<<sk-abcdefgh-->>é"},
      {"sk-abcdefghé", "sk-abcdefghé"},
      {"sk-abcd-efghé", "sk-abcd-efghé"},
      {"sk-abcdefg-hé", "<<sk-abcdefg->>hé"},
      {"xai-abcdefgh xai-abcdefg", "<<xai-abcdefgh>> xai-abcdefg"},
      {"ghp_abcdefgh ghx_abcdefgh", "<<ghp_abcdefgh>> ghx_abcdefgh"},
      {"ghs_abcdefgh_x", "ghs_abcdefgh_x"},
      {"github_pat_abc_defgh", "<<github_pat_abc_defgh>>"},
      {"glpat-abcdefgh npm_abcdefgh", "<<glpat-abcdefgh>> <<npm_abcdefgh>>"},
      {"xoxb-1234-5678 xoxq-12345678", "<<xoxb-1234-5678>> xoxq-12345678"},
      {"xoxp-abcdefgh_", "xoxp-abcdefgh_"},
      {"AKIAABCDEFGHIJKL ASIAABCDEFGHIJK", "<<AKIAABCDEFGHIJKL>> ASIAABCDEFGHIJK"},
      {"AKIAabcdefghijkl", "AKIAabcdefghijkl"},
      {"AIza" + std::string(20, 'x') + " AIza" + std::string(19, 'x'),
       "<<AIza" + std::string(20, 'x') + ">> AIza" + std::string(19, 'x')},
      {"SK-abcdefgh", "SK-abcdefgh"},
      {"sk-\u212Aabcdefgh", "sk-\u212Aabcdefgh"},
  });
}

// A failed trailing boundary must not hide a later key.
TEST(RulesTest, VendorKeyAfterRejectedCandidate) {
  expect_marks(VENDOR_KEYS[0], {{"ghp_abcdefghé ghp_12345678", "ghp_abcdefghé <<ghp_12345678>>"}});
}

TEST(RulesTest, KeyNameRulesSearchAnywhere) {
  EXPECT_TRUE(KEY_NAME_CLIENT_KEY.contains("my_client_key"));
  EXPECT_FALSE(KEY_NAME_CLIENT_KEY.contains("client_key_file"));
  EXPECT_TRUE(KEY_NAME_TOKEN.contains("a_tokens_b"));
  EXPECT_FALSE(KEY_NAME_TOKEN.contains("atoken"));
  EXPECT_TRUE(KEY_NAME_KEYS.contains("apikey"));
  EXPECT_FALSE(KEY_NAME_KEYS.contains("privatekey"));
}

// Each vendor prefix with a body of the fewest characters its rule takes is
// redacted, and the shortest token a rule takes is kept one character
// short ("sk-proj-" and seven characters is still "sk-" and twelve); both
// read from the table, so a new entry is tested as it stands.
TEST(RulesTest, VendorKeysTakeTheirShortestBodiesAndNoShorter) {
  TokenMaker maker;
  for (const Rule& rule : VENDOR_KEYS) {
    pattern_facts::Prefix prefix = pattern_facts::prefix(rule.pattern());
    ASSERT_TRUE(prefix.rest_known && prefix.words.count > 0) << rule.label();
    std::string body = maker.from_pattern(prefix.rest, TokenMaker::Length::LEAST);
    for (std::size_t i = 0; i < prefix.words.count; ++i) {
      std::string token = std::string(prefix.words[i]) + body;
      EXPECT_EQ(by_default("key " + token + "\n"), "key [REDACTED]\n") << rule.label();
    }
    std::string shortest =
        maker.from_pattern(pattern_facts::body(rule.pattern()), TokenMaker::Length::LEAST);
    EXPECT_EQ(by_default("key " + shortest + "\n"), "key [REDACTED]\n") << rule.label();
    std::string short_one = "key " + shortest.substr(0, shortest.size() - 1) + "\n";
    EXPECT_EQ(by_default(short_one), short_one) << rule.label();
  }
}

}  // namespace
}  // namespace qor
