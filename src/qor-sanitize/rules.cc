#include "qor-sanitize/rules.h"

#include "qor-sanitize/candidates.h"

namespace qor {
constinit const Rule INVISIBLE_CHARS{
    "invisible",
    R"re([\x00-\x08\x0B\x0C\x0E-\x1F\x7F-\u{009F}\u{061C}\u{200B}-\u{200F}\u{202A}-\u{202E}\u{2060}-\u{2069}\u{FEFF}])re",
    next_invisible_char};

constinit const Rule YAML_BLOCK_HEADER{
    "yaml header",
    R"re(^([ ]*)(-[ \t]+)?(?:"([^"\r\n]+)"|'([^'\r\n]+)'|([A-Za-z0-9_.-]+))(\s*:\s*)([|>])([1-9][+-]?|[+-][1-9]?|)([ \t]*(?:#.*)?)\r?$)re"};

constinit const Rule JSON_STRING_FIELD{
    "json field",
    R"re(("(?:\\[^\r\n]?|[^"\\\r\n])*")([ \t\r\n]*:[ \t\r\n]*)("(?:\\[^\r\n]?|[^"\\\r\n])*"))re",
    next_json_key};

constinit const Rule PEM_PRIVATE_KEY{
    "pem",
    R"re((?is)-----BEGIN [A-Z0-9 -]{0,64}(?:PRIVATE KEY|OPENSSH PRIVATE KEY)-----.*?(?:-----END [A-Z0-9 -]{0,64}(?:PRIVATE KEY|OPENSSH PRIVATE KEY)-----|$))re",
    next_pem_boundary};

constinit const Rule URL_USERINFO{"userinfo", R"re((?i)(\b[a-z][a-z0-9+.-]*://)([^/\s@]+)(@))re",
                                  next_url_scheme};

constinit const Rule QUERY_SECRET{
    "query",
    R"re((?i)([?&](?:access[_-]?token|auth(?:orization)?|client[_-]?secret|code|credential|id[_-]?token|key|password|passwd|pwd|refresh[_-]?token|secret|session[_-]?token|sig(?:nature)?|token|api[_-]?key|x-amz-(?:credential|security-token|signature))=)([^&#\s]*))re",
    next_query_separator};

constinit const Rule AUTH_HEADER{
    "header", R"re((?i)\b(authorization|proxy-authorization|cookie|set-cookie)(\s*:\s*)[^\r\n]*)re",
    next_auth_header_name};

constinit const Rule BEARER_TOKEN{"bearer", R"re((?i)\b(bearer)(\s+)[A-Za-z0-9._~+/=-]{8,})re",
                                  next_bearer_word};

constinit const Rule BASIC_CREDENTIALS{"basic", R"re((?i)\b(basic)(\s+)[A-Za-z0-9+/=]{8,})re",
                                       next_basic_word};

// A "\b" after the label always holds: every label ends in a letter and the
// separator after it starts with white space, "=" or ":". It is left out.
constinit const Rule LABELLED_SECRET{
    "labelled",
    R"re((?i)\b(password|passwd|pwd|passphrase|secret|token|api[_-]?key|access[_-]?key|authorization|auth[_-]?token|client[_-]?secret|credential|cookie|set-cookie|client[-_]?key(?:[-_]?data)?)(\s*[=:]\s*)("[^"\r\n]*"|'[^'\r\n]*'|[^\s,;]+))re",
    next_secret_label};

constinit const Rule YAML_BLOCK_INDICATOR{"yaml indicator",
                                          R"re(^[|>](?:[1-9][+-]?|[+-][1-9]?)?$)re"};

constinit const Rule ENV_SECRET{
    "env",
    R"re((?i)\b((?:[A-Z0-9]+_)*(?:SECRET|TOKEN|PASSWORD|PASSWD|PASSPHRASE|APIKEY|API_KEY|ACCESS_KEY|PRIVATE_KEY|CLIENT_SECRET|CREDENTIALS?)(?:_[A-Z0-9]+)*)(\s*[=:]\s*)("[^"\r\n]*"|'[^'\r\n]*'|[^\s,;]+))re",
    next_env_name};

constinit const Rule VENDOR_KEY{
    "key prefix",
    R"re(\b(?:sk-((?:proj-)?[A-Za-z0-9_-]{8,})|xai-([A-Za-z0-9_-]{8,})|gh[pousr]_([A-Za-z0-9]{8,})|github_pat_([A-Za-z0-9_]{8,})|glpat-([A-Za-z0-9_-]{8,})|npm_([A-Za-z0-9]{8,})|xox[baprs]-([A-Za-z0-9-]{8,})|A(?:KI|SI)A([A-Z0-9]{12,})|AIza([A-Za-z0-9_-]{20,}))\b)re",
    next_vendor_prefix};

constinit const Rule KEY_NAME_CLIENT_KEY{"ck", R"re((?:^|_)client_key(?:_data)?$)re"};

constinit const Rule KEY_NAME_SECRET{
    "sec", R"re((?:^|_)(?:password|passwd|pwd|passphrase|secret|credential|credentials)(?:_|$))re"};

constinit const Rule KEY_NAME_TOKEN{"tok", R"re((?:^|_)tokens?(?:_|$))re"};

constinit const Rule KEY_NAME_AUTH{"auth",
                                   R"re((?:^|_)(?:authorization|cookie|set_cookie)(?:_|$))re"};

constinit const Rule KEY_NAME_KEYS{
    "keys", R"re((?:^|_)(?:api_?key|access_key|private_key|signing_key|encryption_key)(?:_|$))re"};

namespace internal {

std::vector<const Rule*> rules_with_finders() {
  std::vector<const Rule*> rules;
  for (const Rule* rule : {&INVISIBLE_CHARS, &YAML_BLOCK_HEADER, &JSON_STRING_FIELD}) {
    if (rule->candidates() != nullptr) rules.push_back(rule);
  }
  for (const ReplacingPass& pass : REPLACING_PASSES) {
    if (pass.rule->candidates() != nullptr) rules.push_back(pass.rule);
  }
  return rules;
}

}  // namespace internal

}  // namespace qor
