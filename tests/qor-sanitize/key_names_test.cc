#include <gtest/gtest.h>

#include "qor-sanitize/internal/key_names.h"

namespace qor {
namespace {

struct KeyCase {
  const char* name;
  bool sensitive;
};

TEST(IsSensitiveKeyTest, ClassifiesKeyNames) {
  const KeyCase cases[] = {
      {"password", true},        {"DB-PASSWORD", true},     {"db.password", false},
      {"passwords", false},      {"pass", false},           {"access_token", true},
      {"refresh_tokens", true},  {"tokenizer", false},      {"x-api-key", true},
      {"apikey", true},          {"PrivateKey", false},     {"Authorization", true},
      {"auth", false},           {"set-cookie", true},      {"client_key_data", true},
      {"client_key_file", false}, {"password_store", false}, {"SSH-ASKPASS", false},
      {"", false},               {"ssh_askpass_require", false},
      {"PASSWORD-STORE", false}, {"password_store_dir", true},
      {"my_client_key", true},   {"client_key_data_2", false},
      {"private_key_id", true},  {"credentials", true},      {"x_credential_y", true},
      {"Pässword", false},       {"TOKEN", true},           {"mytoken", false},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(is_sensitive_key(c.name), c.sensitive) << c.name;
  }
}

}  // namespace
}  // namespace qor
