// The rules of the default redaction profile: those that find text to
// replace (the vendor keys a table of their own), two that recognise YAML
// block scalars, five that classify key names. The default passes apply
// them in the order they are declared here. Each rule is one entry: its
// pass's candidate finder reads what it needs from the pattern
// (candidates.h).
//
// Patterns are kept in the rules' own Perl-style dialect (see rule.h for
// how its Unicode semantics are carried over to RE2).

#ifndef QOR_SANITIZE_INTERNAL_RULES_H_
#define QOR_SANITIZE_INTERNAL_RULES_H_

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "qor-sanitize/internal/json_fields.h"
#include "qor-sanitize/internal/pass.h"
#include "qor-sanitize/internal/rule.h"

namespace qor {

// The rewrite of LABELLED_SECRET and ENV_SECRET: groups 1 and 2 and the
// marker, unless group 3 is a whole YAML block indicator, which keeps the
// match, so that a block header keeps its key and indicator.
void redact_unless_block_indicator(const RuleMatch& match, std::string* out);

// Control, format and bidirectional characters; removed outright.
inline constexpr Rule INVISIBLE_CHARS{
    "invisible",
    R"re([\x00-\x08\x0B\x0C\x0E-\x1F\x7F-\u{009F}\u{061C}\u{200B}-\u{200F}\u{202A}-\u{202E}\u{2060}-\u{2069}\u{FEFF}])re",
    ""};

// One line opening a YAML block scalar: groups 1 indentation, 2 list dash,
// 3/4/5 double-quoted, single-quoted or bare key, 6 colon, 7 indicator,
// 8 indentation and chomping indicators, 9 trailing blanks and comment.
inline constexpr Rule YAML_BLOCK_HEADER{
    "yaml header",
    R"re(^([ ]*)(-[ \t]+)?(?:"([^"\r\n]+)"|'([^'\r\n]+)'|([A-Za-z0-9_.-]+))(\s*:\s*)([|>])([1-9][+-]?|[+-][1-9]?|)([ \t]*(?:#.*)?)\r?$)re"};

// A JSON-style member with a string value: groups 1 key literal,
// 2 separator, 3 value literal.
inline constexpr Rule JSON_STRING_FIELD{
    "json field",
    R"re(("(?:\\[^\r\n]?|[^"\\\r\n])*")([ \t\r\n]*:[ \t\r\n]*)("(?:\\[^\r\n]?|[^"\\\r\n])*"))re",
    redact_json_field};

// A private key block, to its end boundary or the end of the text.
inline constexpr Rule PEM_PRIVATE_KEY{
    "pem",
    R"re((?is)-----BEGIN [A-Z0-9 -]{0,64}(?:PRIVATE KEY|OPENSSH PRIVATE KEY)-----.*?(?:-----END [A-Z0-9 -]{0,64}(?:PRIVATE KEY|OPENSSH PRIVATE KEY)-----|$))re",
    "[REDACTED PRIVATE KEY]"};

// Groups 1 scheme and "://", 2 user information, 3 "@".
inline constexpr Rule URL_USERINFO{"userinfo", R"re((?i)(\b[a-z][a-z0-9+.-]*://)([^/\s@]+)(@))re",
                                   "\\1[REDACTED]\\3"};

// Groups 1 separator, parameter name and "=", 2 value.
inline constexpr Rule QUERY_SECRET{
    "query",
    R"re((?i)([?&](?:access[_-]?token|auth(?:orization)?|client[_-]?secret|code|credential|id[_-]?token|key|password|passwd|pwd|refresh[_-]?token|secret|session[_-]?token|sig(?:nature)?|token|api[_-]?key|x-amz-(?:credential|security-token|signature))=)([^&#\s]*))re",
    "\\1[REDACTED]"};

// Groups 1 header name, 2 separator; the value runs to the line end.
inline constexpr Rule AUTH_HEADER{
    "header", R"re((?i)\b(authorization|proxy-authorization|cookie|set-cookie)(\s*:\s*)[^\r\n]*)re",
    "\\1\\2[REDACTED]"};

// Groups 1 scheme word, 2 white space; then the token.
inline constexpr Rule BEARER_TOKEN{"bearer", R"re((?i)\b(bearer)(\s+)[A-Za-z0-9._~+/=-]{8,})re",
                                   "\\1\\2[REDACTED]"};
inline constexpr Rule BASIC_CREDENTIALS{"basic", R"re((?i)\b(basic)(\s+)[A-Za-z0-9+/=]{8,})re",
                                        "\\1\\2[REDACTED]"};

// Groups 1 label, 2 separator, 3 value. A "\b" after the label always
// holds: every label ends in a letter and the separator after it starts
// with white space, "=" or ":". It is left out.
inline constexpr Rule LABELLED_SECRET{
    "labelled",
    R"re((?i)\b(password|passwd|pwd|passphrase|secret|token|api[_-]?key|access[_-]?key|authorization|auth[_-]?token|client[_-]?secret|credential|cookie|set-cookie|client[-_]?key(?:[-_]?data)?)(\s*[=:]\s*)("[^"\r\n]*"|'[^'\r\n]*'|[^\s,;]+))re",
    redact_unless_block_indicator};

// A whole block scalar indicator such as "|" or ">-".
inline constexpr Rule YAML_BLOCK_INDICATOR{"yaml indicator",
                                           R"re(^[|>](?:[1-9][+-]?|[+-][1-9]?)?$)re"};

// Groups 1 variable name, 2 separator, 3 value.
inline constexpr Rule ENV_SECRET{
    "env",
    R"re((?i)\b((?:[A-Z0-9]+_)*(?:SECRET|TOKEN|PASSWORD|PASSWD|PASSPHRASE|APIKEY|API_KEY|ACCESS_KEY|PRIVATE_KEY|CLIENT_SECRET|CREDENTIALS?)(?:_[A-Z0-9]+)*)(\s*[=:]\s*)("[^"\r\n]*"|'[^'\r\n]*'|[^\s,;]+))re",
    redact_unless_block_indicator};

// Well-known vendor token prefixes, one rule each: a prefix that starts a
// word, a body of at least so many characters from its class, and a word
// boundary, which the greedy body gives back characters to reach.
inline constexpr Rule VENDOR_KEYS[] = {
    {"key prefix sk-", R"re(\bsk-((?:proj-)?[A-Za-z0-9_-]{8,})\b)re", "[REDACTED]"},
    {"key prefix xai-", R"re(\bxai-([A-Za-z0-9_-]{8,})\b)re", "[REDACTED]"},
    {"key prefix gh_", R"re(\bgh[pousr]_([A-Za-z0-9]{8,})\b)re", "[REDACTED]"},
    {"key prefix github_pat_", R"re(\bgithub_pat_([A-Za-z0-9_]{8,})\b)re", "[REDACTED]"},
    {"key prefix glpat-", R"re(\bglpat-([A-Za-z0-9_-]{8,})\b)re", "[REDACTED]"},
    {"key prefix npm_", R"re(\bnpm_([A-Za-z0-9]{8,})\b)re", "[REDACTED]"},
    {"key prefix xox-", R"re(\bxox[baprs]-([A-Za-z0-9-]{8,})\b)re", "[REDACTED]"},
    {"key prefix akia", R"re(\bA(?:KI|SI)A([A-Z0-9]{12,})\b)re", "[REDACTED]"},
    {"key prefix aiza", R"re(\bAIza([A-Za-z0-9_-]{20,})\b)re", "[REDACTED]"},
};

// Key-name rules, matched against a normalised (lower-case, "_" for "-")
// name, in the order `is_sensitive_key` tries them.
inline constexpr Rule KEY_NAME_CLIENT_KEY{"ck", R"re((?:^|_)client_key(?:_data)?$)re"};
inline constexpr Rule KEY_NAME_SECRET{
    "sec", R"re((?:^|_)(?:password|passwd|pwd|passphrase|secret|credential|credentials)(?:_|$))re"};
inline constexpr Rule KEY_NAME_TOKEN{"tok", R"re((?:^|_)tokens?(?:_|$))re"};
inline constexpr Rule KEY_NAME_AUTH{"auth",
                                    R"re((?:^|_)(?:authorization|cookie|set_cookie)(?:_|$))re"};
inline constexpr Rule KEY_NAME_KEYS{
    "keys", R"re((?:^|_)(?:api_?key|access_key|private_key|signing_key|encryption_key)(?:_|$))re"};

// Normalised key names that look sensitive but name tools, not secrets.
inline constexpr std::array<std::string_view, 3> EXEMPT_KEY_NAMES = {
    "password_store", "ssh_askpass", "ssh_askpass_require"};

// Pass 1, which removes the invisible characters before any other rule
// looks at the text.
extern const Pass INVISIBLE_PASS;

// Passes 3 to 12, which run after the YAML block scalars (pass 2,
// yaml_blocks.h), in their order.
std::span<const Pass> default_passes();

}  // namespace qor

#endif  // QOR_SANITIZE_INTERNAL_RULES_H_
