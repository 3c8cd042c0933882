#include "qor-sanitize/internal/strict_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "profiles.h"
#include "qor-sanitize/sanitize.h"
#include "table_texts.h"
#include "token_maker.h"

namespace qor {
namespace {

using testing::by_default;
using testing::strict;
using testing::strict_token_formats;
using testing::TokenFormat;
using testing::TokenMaker;

TEST(StrictRulesTest, RedactsEveryTokenShapeThatTheDefaultLeaves) {
  for (const TokenFormat& format : strict_token_formats()) {
    std::string token = format.prefix + format.longer;
    for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
             {"", ""}, {"found ", " here"}, {"(", ")"}, {"\"", "\"\n"}, {"id=", ";"}}) {
      std::string text = before + token + after;
      EXPECT_EQ(by_default(text), text) << format.label;
      EXPECT_EQ(strict(text), before + "[REDACTED]" + after) << format.label << ": " << text;
    }
  }
}

TEST(StrictRulesTest, LeavesTokensThatRunOnIntoAWord) {
  for (const TokenFormat& format : strict_token_formats()) {
    std::string token = format.prefix + format.longer;
    for (const std::string& text : {"x" + token, "_" + token, "\u00E9" + token, token + "\u00E9"}) {
      EXPECT_EQ(strict(text), text) << format.label;
    }
  }
}

struct Case {
  std::string_view what;
  std::string text;
  std::string expected;
};

std::vector<Case> context_cases() {
  TokenMaker maker;
  std::string v = maker.make("{a8}q{a31}");
  std::string uuid = maker.make("{h8}-{h4}-{h4}-{h4}-{h12}");
  return {
      {"JSON PascalCase key", "{\"SecretAccessKey\": \"" + v + "\"}",
       "{\"SecretAccessKey\": \"[REDACTED]\"}"},
      {"YAML camelCase key", "secretAccessKey: \"" + v + "\"\n",
       "secretAccessKey: \"[REDACTED]\"\n"},
      {"bare camelCase value", "  oauthClientSecret: " + v + " # prod\n",
       "  oauthClientSecret: [REDACTED] # prod\n"},
      {"single quotes and =>", "'apiKey' => '" + v + "',", "'apiKey' => '[REDACTED]',"},
      {"acronym in name", "AWSSecretKey=" + v, "AWSSecretKey=[REDACTED]"},
      {"Java system property", "java -Daws.secretAccessKey=" + v + " -jar app.jar",
       "java -Daws.secretAccessKey=[REDACTED] -jar app.jar"},
      {"Go short assignment", "privateKey := \"" + v + "\"", "privateKey := \"[REDACTED]\""},
      {"npmrc token", "//registry.npmjs.org/:_authToken=" + uuid + "\n",
       "//registry.npmjs.org/:_authToken [REDACTED]\n"},
      {"npmrc password", "_password=" + v, "_password [REDACTED]"},
      {"slack webhook",
       "url: https://hooks.slack.com/services/" + maker.make("T{u10}/B{u10}/{a24}") + "\n",
       "url: https://hooks.slack.com/services/[REDACTED]\n"},
      {"slack workflow", "https://hooks.slack.com/triggers/" + maker.make("T{u10}/{d13}/{h32}"),
       "https://hooks.slack.com/triggers/[REDACTED]"},
      {"discord webhook", "\"https://discord.com/api/webhooks/" + maker.make("{d19}/{b68}") + "\"",
       "\"https://discord.com/api/webhooks/[REDACTED]\""},
      {"teams webhook",
       "https://contoso.webhook.office.com/webhookb2/" +
           maker.make("{h8}-{h4}-{h4}-{h4}-{h12}@{h8}/IncomingWebhook/{h32}/{h8}") + " done",
       "https://contoso.webhook.office.com/webhookb2/[REDACTED] done"},
      {"other hook path", "POST https://chat.example.org/hooks/" + maker.make("{a26}"),
       "POST https://chat.example.org/hooks/[REDACTED]"},
      {"flag with space", "vault login --token " + v + " --no-print",
       "vault login --token [REDACTED] --no-print"},
      {"flag with =", "tool --secret-key=" + v + " db", "tool --secret-key=[REDACTED] db"},
      {"hyphenated flag", "tool --api-key " + v, "tool --api-key [REDACTED]"},
      {"quoted flag value", "tool --client-secret \"" + v + " x\"",
       "tool --client-secret \"[REDACTED]\""},
      {"kubernetes env pair", "        - name: DB_PASSWORD\n          value: \"" + v + "\"\n",
       "        - name: DB_PASSWORD\n          value: \"[REDACTED]\"\n"},
      {"kubernetes bare value", "- name: API_TOKEN\n  value: " + v + "\n",
       "- name: API_TOKEN\n  value: [REDACTED]\n"},
      {"JSON pair", "{\"name\": \"stripeSecretKey\", \"value\": \"" + v + "\"}",
       "{\"name\": \"stripeSecretKey\", \"value\": \"[REDACTED]\"}"},
      {"CLI pair", "ParameterKey=DbPassword,ParameterValue=" + v,
       "ParameterKey=DbPassword,ParameterValue=[REDACTED]"},
  };
}

TEST(StrictRulesTest, RedactsContextsThatTheDefaultLeaves) {
  for (const Case& c : context_cases()) {
    EXPECT_EQ(by_default(c.text), c.text) << c.what;
    EXPECT_EQ(strict(c.text), c.expected) << c.what;
  }
}

TEST(StrictRulesTest, ASecondRunChangesNothing) {
  for (const Case& c : context_cases()) EXPECT_EQ(strict(c.expected), c.expected) << c.what;
  for (const TokenFormat& format : strict_token_formats()) {
    std::string once = strict("key " + format.prefix + format.longer);
    EXPECT_EQ(strict(once), once) << format.label;
  }
}

TEST(StrictRulesTest, LeavesNearMisses) {
  for (std::string_view text : {
           "from huggingface_hub import hf_hub_download\nuse_hf_transfer = True\n",
           "HF_HOME=/data/hf_cache_directory_for_all_models_and_sets",
           "Signed, SG. Smith; see SG.1 and SG.intro.example.org",
           "helm install --token-file /var/run/secrets/token app",
           "--password-file=/etc/mysql/password.txt",
           "echo $PW | docker login --password-stdin registry.example.com",
           "psql --no-password analytics",
           "--token TOKEN\n--token <token>\n--api-key $API_KEY\n--password ${DB_PASSWORD}",
           "gh --token \"$GITHUB_TOKEN\" repo list",
           "tool --token --verbose",
           "maxTokens: 4096\nsecretName: tls-cert\ntokenUrl: https://auth.example.com/token\n",
           "accessKeyId: AKID\nsecretKeyRef:\n  name: db\n  key: password\n",
           "passwordFile: /run/secrets/db\napiKeyHeader: X-Api-Key\n",
           "dbPassword: \"<your password>\"\nstripeApiKey: YOUR_API_KEY\nslackAuthToken: "
           "\"****\"\n",
           "enableTokenRefresh: true\nrefreshToken: null\n",
           "nutPassword := t.readString (mainSection, 'password', '');",
           "const bobSecret = bob.computeSecret(aliceKey);",
           "Two new settings, SetCredential= and LoadCredential=. The first",
           "parseTokens: fix a leak\nXInputCopyCookie: Fix copying\n",
           "the new --password options; --with-secret when a pattern is given",
           "https://docs.github.com/en/webhooks/about-webhooks-for-repositories",
           "https://example.com/hooks/post-receive",
           "//registry.npmjs.org/:_authToken=${NPM_TOKEN}",
           "- name: LOG_LEVEL\n  value: debug\n",
           "SKIP_TESTS=1 make SKILL.md dapibus ops_eyes sk_live_mode",
           "keyboard: us\nmonkey: banana\n",
       }) {
    EXPECT_EQ(strict(text), text);
  }
}

TEST(StrictRulesTest, RunsAfterTheDefaultPassesAndKeepsTheLimit) {
  TokenMaker maker;
  // The default redacts an npm token's value; the strict rule then moves the
  // marker over the "=" as it does for any other value.
  EXPECT_EQ(strict("//registry.npmjs.org/:_authToken=npm_" + maker.make("{a36}")),
            "//registry.npmjs.org/:_authToken [REDACTED]");
  std::string token = maker.make("hf_{a34}");
  std::string text = "password=hunter2 " + token;
  EXPECT_EQ(strict(text), "password=[REDACTED] [REDACTED]");
  // Invisible characters are gone before the strict rules look.
  EXPECT_EQ(strict("hf_\u200B" + token.substr(3)), "[REDACTED]");

  std::string long_text(100, 'x');
  long_text += " " + token;
  std::string cut = sanitize(long_text, 60, RedactionProfile::STRICT);
  EXPECT_EQ(cut, std::string(40, 'x') + "[TRUNCATED 98 chars]");
  EXPECT_EQ(sanitize("", 10, RedactionProfile::STRICT), "");
}

}  // namespace
}  // namespace qor
