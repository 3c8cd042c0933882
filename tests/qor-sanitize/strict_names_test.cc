#include "qor-sanitize/internal/strict_names.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace qor {
namespace {

TEST(StrictNamesTest, ReadsTheWordsOfAName) {
  struct Case {
    const char* name;
    std::size_t count;
    const char* first;
    const char* before_last;
    const char* last;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"secretAccessKey", 3, "secret", "Access", "Key"},
           {"SecretAccessKey", 3, "Secret", "Access", "Key"},
           {"AWSSecretKey", 3, "AWS", "Secret", "Key"},
           {"oauth2Token", 2, "oauth2", "oauth2", "Token"},
           {"DB_PASSWORD", 2, "DB", "DB", "PASSWORD"},
           {"--no-password", 2, "no", "no", "password"},
           {"_a__b-", 2, "a", "a", "b"},
           {"password", 1, "password", "", "password"},
           {"--", 0, "", "", ""},
       }) {
    internal::NameWords words = internal::read_name_words(c.name);
    EXPECT_EQ(words.count, c.count) << c.name;
    EXPECT_EQ(words.first, c.first) << c.name;
    EXPECT_EQ(words.before_last, c.before_last) << c.name;
    EXPECT_EQ(words.last, c.last) << c.name;
  }
}

TEST(StrictNamesTest, JudgesNamesByTheirWords) {
  for (const char* name :
       {"secretAccessKey", "SecretAccessKey", "PrivateKey", "apiKey", "clientSecret", "DB_PASSWORD",
        "db-password", "aws.secretAccessKey", "Daws.secretAccessKey", "--token", "--api-key",
        "_authToken", "_password", "githubToken", "signingKey", "WakeOnLanPassword",
        "refreshToken", "accessToken", "idToken"}) {
    EXPECT_TRUE(is_strict_secret_name(name)) << name;
  }
  for (const char* name : {"tokenizer",
                           "secretName",
                           "passwordFile",
                           "--token-file",
                           "--password-stdin",
                           "--no-password",
                           "accessKeyId",
                           "tokenUrl",
                           "secretKeyRef",
                           "password.file",
                           "author",
                           "monkey",
                           "keyboard",
                           "",
                           "--",
                           "refreshTokens",
                           "maxTokens",
                           "secret-keyring",
                           "--delete-secret-keys",
                           "--passphrase-repeat",
                           "keyId",
                           "progressToken",
                           "nextPageToken",
                           "nextToken",
                           "continuation_token",
                           "cancellationToken"}) {
    EXPECT_FALSE(is_strict_secret_name(name)) << name;
  }
}

TEST(StrictNamesTest, TellsPlaceholdersFromValues) {
  for (const char* value : {"",
                            "$TOKEN",
                            "${TOKEN}",
                            "{{ .Values.token }}",
                            "<your token>",
                            "%API_KEY%",
                            "[REDACTED]",
                            "4096",
                            "true",
                            "Null",
                            "~",
                            "YOUR_API_KEY",
                            "********",
                            "xxxx",
                            "{",
                            "[a, b]",
                            "&anchor",
                            "!vault",
                            "|",
                            "<span",
                            "\\fR",
                            ":LWP",
                            "\"unclosed",
                            ".",
                            "\u2026"}) {
    EXPECT_TRUE(is_placeholder_value(value)) << value;
  }
  for (const char* value : {"hunter2", "s3cr3t-Value", "AKIA1234", "x", "aaab", "Password1"}) {
    EXPECT_FALSE(is_placeholder_value(value)) << value;
  }
}

}  // namespace
}  // namespace qor
