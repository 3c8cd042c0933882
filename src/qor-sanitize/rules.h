// The fixed table of redaction rules: eleven find text to replace, two
// recognise YAML block scalars, five classify key names. The redaction
// passes apply them in the order they are declared here; all but the first
// three replacing rules run from one table of passes, so adding a rule is
// one rule with its candidate finder and one entry in REPLACING_PASSES.
//
// Patterns are kept in the rules' own Perl-style dialect (see rule.h for
// how its Unicode semantics are carried over to RE2).

#ifndef QOR_SANITIZE_RULES_H_
#define QOR_SANITIZE_RULES_H_

#include <array>
#include <string_view>
#include <vector>

#include "qor-sanitize/rule.h"

namespace qor {

// Control, format and bidirectional characters; removed outright.
extern const Rule INVISIBLE_CHARS;
// One line opening a YAML block scalar: groups 1 indentation, 2 list dash,
// 3/4/5 double-quoted, single-quoted or bare key, 6 colon, 7 indicator,
// 8 indentation and chomping indicators, 9 trailing blanks and comment.
extern const Rule YAML_BLOCK_HEADER;
// A JSON-style member with a string value: groups 1 key literal,
// 2 separator, 3 value literal.
extern const Rule JSON_STRING_FIELD;
// A private key block, to its end boundary or the end of the text.
extern const Rule PEM_PRIVATE_KEY;
// Groups 1 scheme and "://", 2 user information, 3 "@".
extern const Rule URL_USERINFO;
// Groups 1 separator, parameter name and "=", 2 value.
extern const Rule QUERY_SECRET;
// Groups 1 header name, 2 separator; the value runs to the line end.
extern const Rule AUTH_HEADER;
// Groups 1 scheme word, 2 white space; then the token.
extern const Rule BEARER_TOKEN;
extern const Rule BASIC_CREDENTIALS;
// Groups 1 label or variable name, 2 separator, 3 value.
extern const Rule LABELLED_SECRET;
// A whole block scalar indicator such as "|" or ">-".
extern const Rule YAML_BLOCK_INDICATOR;
extern const Rule ENV_SECRET;
// Well-known vendor token prefixes with their bodies.
extern const Rule VENDOR_KEY;

// Key-name rules, matched against a normalised (lower-case, "_" for "-")
// name, in the order `is_sensitive_key` tries them.
extern const Rule KEY_NAME_CLIENT_KEY;
extern const Rule KEY_NAME_SECRET;
extern const Rule KEY_NAME_TOKEN;
extern const Rule KEY_NAME_AUTH;
extern const Rule KEY_NAME_KEYS;

// A pass that replaces every match of its rule by `rewrite`, in which "\1"
// to "\9" stand for the text of the match's groups.
struct ReplacingPass {
  const Rule* rule;
  std::string_view rewrite;
  // A match whose group 3 is a whole YAML block indicator stays unchanged,
  // so that a block header keeps its key and indicator.
  bool keeps_block_indicator = false;
};

// Passes 4 to 12, in the order they run after the invisible characters,
// the YAML blocks and the JSON fields.
inline constexpr ReplacingPass REPLACING_PASSES[] = {
    {&PEM_PRIVATE_KEY, "[REDACTED PRIVATE KEY]"},
    {&URL_USERINFO, "\\1[REDACTED]\\3"},
    {&QUERY_SECRET, "\\1[REDACTED]"},
    {&AUTH_HEADER, "\\1\\2[REDACTED]"},
    {&BEARER_TOKEN, "\\1\\2[REDACTED]"},
    {&BASIC_CREDENTIALS, "\\1\\2[REDACTED]"},
    {&LABELLED_SECRET, "\\1\\2[REDACTED]", true},
    {&ENV_SECRET, "\\1\\2[REDACTED]", true},
    {&VENDOR_KEY, "[REDACTED]"},
};

// Normalised key names that look sensitive but name tools, not secrets.
inline constexpr std::array<std::string_view, 3> EXEMPT_KEY_NAMES = {
    "password_store", "ssh_askpass", "ssh_askpass_require"};

namespace internal {

// Every rule that has a candidate finder, for the checks that hold each
// finder to the same pattern tried at every position.
std::vector<const Rule*> rules_with_finders();

}  // namespace internal

}  // namespace qor

#endif  // QOR_SANITIZE_RULES_H_
