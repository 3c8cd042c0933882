#include "qor-sanitize/internal/rules.h"

#include "qor-sanitize/internal/candidates.h"

namespace qor {
namespace {

constexpr std::span<const Rule> only(const Rule& rule) { return std::span(&rule, 1); }

constinit const Pass DEFAULT_PASSES[] = {
    {"json fields", next_json_key, only(JSON_STRING_FIELD)},
    {"private keys", next_pem_boundary, only(PEM_PRIVATE_KEY)},
    {"url user information", next_url_scheme, only(URL_USERINFO)},
    {"query parameters", next_query_parameter, only(QUERY_SECRET)},
    {"headers", next_auth_header_name, only(AUTH_HEADER)},
    {"bearer tokens", next_bearer_word, only(BEARER_TOKEN)},
    {"basic credentials", next_basic_word, only(BASIC_CREDENTIALS)},
    {"labelled secrets", next_secret_label, only(LABELLED_SECRET)},
    {"variables", next_env_name, only(ENV_SECRET)},
    {"vendor keys", next_vendor_prefix, VENDOR_KEYS},
};

}  // namespace

constinit const Pass INVISIBLE_PASS{"invisible characters", next_invisible_char,
                                    only(INVISIBLE_CHARS)};

std::span<const Pass> default_passes() { return DEFAULT_PASSES; }

void redact_unless_block_indicator(const RuleMatch& match, std::string* out) {
  if (YAML_BLOCK_INDICATOR.contains(match[3])) {
    out->append(match[0]);
  } else {
    out->append(match[1]).append(match[2]).append("[REDACTED]");
  }
}

}  // namespace qor
