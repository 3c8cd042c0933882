// The strict profile's judgement of names and values: which key, flag or
// variable names name a secret, and which values are only placeholders.
//
// Names are read the way programs write them: camelCase and PascalCase words
// ("secretAccessKey", "AWSSecretKey"), dotted paths whose last part counts
// ("aws.secretAccessKey"), and flags with their leading hyphens. Their words
// are then judged by the default key-name classifier, except that a name
// whose last word says it holds something else (a file, a path, an id, a
// name, a type, ...) or that negates ("no-password") is not a secret.

#ifndef QOR_SANITIZE_STRICT_NAMES_H_
#define QOR_SANITIZE_STRICT_NAMES_H_

#include <string>
#include <string_view>

namespace qor {

// The name with "_" between its camel-case words: "secretAccessKey" gives
// "secret_Access_Key", "AWSSecretKey" gives "AWS_Secret_Key".
std::string split_camel_case(std::string_view name);

bool is_strict_secret_name(std::string_view name);

// Whether a value, without its quotes, stands for a secret rather than being
// one: empty, a variable or template reference ("$X", "${X}", "{{ x }}",
// "<token>", "%X%"), a marker already put there, a number, a boolean or null,
// an upper-case placeholder word ("YOUR_TOKEN"), a masked run ("*****"), or
// the start of a structure ("{", "[", "&anchor", "!tag", "|").
bool is_placeholder_value(std::string_view value);

}  // namespace qor

#endif  // QOR_SANITIZE_STRICT_NAMES_H_
