#include "qor-sanitize/internal/strict_names.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(StrictNamesTest, SplitsCamelCaseWords) {
  EXPECT_EQ(internal::split_camel_case("secretAccessKey"), "secret_Access_Key");
  EXPECT_EQ(internal::split_camel_case("SecretAccessKey"), "Secret_Access_Key");
  EXPECT_EQ(internal::split_camel_case("AWSSecretKey"), "AWS_Secret_Key");
  EXPECT_EQ(internal::split_camel_case("oauth2Token"), "oauth2_Token");
  EXPECT_EQ(internal::split_camel_case("DB_PASSWORD"), "DB_PASSWORD");
  EXPECT_EQ(internal::split_camel_case("password"), "password");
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
