// The strict profile's judgement of names and values: which key, flag or
// variable names name a secret, and which values are only placeholders.
//
// Names are read the way programs write them: camelCase and PascalCase words
// ("secretAccessKey", "AWSSecretKey"), words joined by "_" or "-", dotted
// paths whose last part counts ("aws.secretAccessKey"), and flags with their
// leading hyphens. A name is a secret's when its last word names one
// ("password", "token", "secret", ...) or is "key" after a word that makes
// it a secret key ("api", "access", "private", ...), unless its first word
// negates ("no-password") or "token" follows a word that makes it a
// protocol's handle ("progressToken", "nextPageToken"). So "passwordFile",
// "tokenUrl" and "--token-file" name something about a secret, not the
// secret.

#ifndef QOR_SANITIZE_INTERNAL_STRICT_NAMES_H_
#define QOR_SANITIZE_INTERNAL_STRICT_NAMES_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "qor-base/lifetime_bound.h"
#include "qor-text/unicode_text.h"

namespace qor {

// Last words that name a secret on their own.
inline constexpr std::array<std::string_view, 10> SECRET_WORDS = {
    "password", "passwd", "pwd",        "passphrase",  "secret",
    "token",    "apikey", "credential", "credentials", "cookie"};

// The last word that names a secret after a qualifier, and the qualifiers.
inline constexpr std::string_view SECRET_KEY_WORD = "key";
inline constexpr std::array<std::string_view, 11> KEY_QUALIFIERS = {
    "api",    "access", "secret",  "private", "signing", "encryption",
    "client", "master", "account", "auth",    "shared"};

// Words before "token" that make it a handle in a protocol, not a secret:
// the progress token of MCP, the token of the next page or of a
// continuation, a cancellation token.
inline constexpr std::array<std::string_view, 5> HANDLE_QUALIFIERS = {
    "progress", "page", "next", "continuation", "cancellation"};

bool is_strict_secret_name(std::string_view name);

// Whether a camel-case word of a name starts at `i`: an upper-case letter
// after a lower-case one or a digit ("secretKey", "oauth2Token"), or the
// last of a run of capitals before a lower-case letter ("AWSSecret").
// Inline: the vendor names are read at every separator.
inline bool starts_camel_hump(std::string_view name, std::size_t i) {
  if (i == 0 || i >= name.size() || !is_ascii_upper(name[i])) return false;
  char before = name[i - 1];
  return is_ascii_lower(before) || is_ascii_digit(before) ||
         (is_ascii_upper(before) && i + 1 < name.size() && is_ascii_lower(name[i + 1]));
}

// Whether a value, without its quotes, stands for a secret rather than being
// one: empty, a variable or template reference ("$X", "${X}", "{{ x }}",
// "<token>", "%X%"), a marker already put there, a number, a boolean or null,
// an upper-case placeholder word ("YOUR_TOKEN"), a masked run ("*****"),
// nothing but punctuation (".", "…"), or
// the start of a structure or markup ("{", "[", "&anchor", "!tag", "|",
// "<span", "\fR") or of a quotation that never closes.
bool is_placeholder_value(std::string_view value);

namespace internal {

// The words of a name that decide whether it names a secret. Words are the
// parts between "_" and "-" and the camel-case humps: "AWSSecretKey" has
// the words "AWS", "Secret" and "Key".
struct NameWords {
  std::size_t count = 0;
  std::string_view first;
  std::string_view before_last;  // empty for a name of one word
  std::string_view last;
};

NameWords read_name_words(std::string_view name QOR_LIFETIME_BOUND);

}  // namespace internal

}  // namespace qor

#endif  // QOR_SANITIZE_INTERNAL_STRICT_NAMES_H_
