// The candidate finders of the default profile's passes (pass.h says what a
// finder must do), each named after what it finds. Every word, class and
// count a finder checks is read from its rule's pattern at compile time
// (pattern_facts.h); the finders know only where in the text to look.

#ifndef QOR_SANITIZE_INTERNAL_CANDIDATES_H_
#define QOR_SANITIZE_INTERNAL_CANDIDATES_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "qor-sanitize/internal/pass.h"

namespace qor {

// INVISIBLE_CHARS: the exact characters of the rule's class, as certain
// matches.
std::optional<Candidate> next_invisible_char(std::string_view text, std::size_t pos);
// JSON_STRING_FIELD: a search from the first double quote on the line of
// the next key-closing quote (one followed by ":" between the rule's blanks
// and a second quote).
std::optional<Candidate> next_json_key(std::string_view text, std::size_t pos);
// PEM_PRIVATE_KEY: a search from the first opening boundary's words
// (prefix_finder.h): up to 64 label characters may follow them, so the
// boundaries of one label overlap those of the next, and where they are
// many one search crosses them once.
std::optional<Candidate> next_pem_boundary(std::string_view text, std::size_t pos);
// URL_USERINFO: the first scheme start before "://" that follows a non-word
// character; when it fails, every other start before the same "://" fails
// with it.
std::optional<Candidate> next_url_scheme(std::string_view text, std::size_t pos);
// QUERY_SECRET: a separator and a parameter name (prefix_finder.h).
std::optional<Candidate> next_query_parameter(std::string_view text, std::size_t pos);
// AUTH_HEADER: the header names, ending at the white space ahead of a ":".
std::optional<Candidate> next_auth_header_name(std::string_view text, std::size_t pos);
// BEARER_TOKEN and BASIC_CREDENTIALS: their scheme words, followed by white
// space and as many characters of the credentials' class as they take at
// least.
std::optional<Candidate> next_bearer_word(std::string_view text, std::size_t pos);
std::optional<Candidate> next_basic_word(std::string_view text, std::size_t pos);
// LABELLED_SECRET: a word that spells a label, ending at the white space
// ahead of an "=" or ":".
std::optional<Candidate> next_secret_label(std::string_view text, std::size_t pos);
// ENV_SECRET: the start of a run of name characters holding one of the
// rule's words, ending at the white space ahead of an "=" or ":".
std::optional<Candidate> next_env_name(std::string_view text, std::size_t pos);
// VENDOR_KEYS: the vendor prefixes with enough of their bodies
// (prefix_finder.h).
std::optional<Candidate> next_vendor_prefix(std::string_view text, std::size_t pos);

}  // namespace qor

#endif  // QOR_SANITIZE_INTERNAL_CANDIDATES_H_
