// Candidate finders: fast scans that tell a rule where its next match can
// start, so that RE2 only runs, anchored, at those places instead of
// crossing the whole text once per rule.
//
// A finder must never miss: every position at or after `pos` where the rule
// has a match must be returned as a candidate start, or lie in a span that a
// failed candidate lets the search skip (up to its `resume`). Candidates come
// in increasing order. Each call scans forward from `pos` to the candidate
// it returns, or a few bytes past it, and looks back only over what belongs
// to that candidate (the white space and the name before a separator), so
// that a whole replace-all stays linear. A finder may report more than the
// rule matches: RE2 decides.
//
// Two kinds of candidate say more. A certain one is a whole match,
// [start, resume), of a pattern without groups, checked by the finder
// itself. A search one says only that no match starts before `start`: the
// rule searches from there, for a pattern without "\b" at its ends whose
// starts a finder cannot point at in linear time.

#ifndef QOR_SANITIZE_CANDIDATES_H_
#define QOR_SANITIZE_CANDIDATES_H_

#include <cstddef>
#include <optional>
#include <string_view>

namespace qor {

struct Candidate {
  enum class Kind { ANCHORED, CERTAIN, SEARCH };

  std::size_t start;   // where to try an anchored match
  std::size_t resume;  // where to look on when that match fails
  Kind kind = Kind::ANCHORED;
};

using CandidateFinder = std::optional<Candidate> (*)(std::string_view text, std::size_t pos);

// INVISIBLE_CHARS: the exact characters of the rule's set, as certain
// matches.
std::optional<Candidate> next_invisible_char(std::string_view text, std::size_t pos);
// JSON_STRING_FIELD: a search from the first double quote on the line of
// the next key-closing quote (one followed by ":" between JSON blanks and a
// second quote).
std::optional<Candidate> next_json_key(std::string_view text, std::size_t pos);
// PEM_PRIVATE_KEY: five hyphens and "begin".
std::optional<Candidate> next_pem_boundary(std::string_view text, std::size_t pos);
// URL_USERINFO: the first scheme start before "://" that follows a non-word
// character; when it fails, every other start before the same "://" fails
// with it.
std::optional<Candidate> next_url_scheme(std::string_view text, std::size_t pos);
// QUERY_SECRET: "?" or "&".
std::optional<Candidate> next_query_separator(std::string_view text, std::size_t pos);
// AUTH_HEADER: the header names.
std::optional<Candidate> next_auth_header_name(std::string_view text, std::size_t pos);
// BEARER_TOKEN and BASIC_CREDENTIALS: their scheme words, followed by white
// space and the first eight characters of the credentials.
std::optional<Candidate> next_bearer_word(std::string_view text, std::size_t pos);
std::optional<Candidate> next_basic_word(std::string_view text, std::size_t pos);
// LABELLED_SECRET: a word that spells a label, ending at the white space
// ahead of an "=" or ":".
std::optional<Candidate> next_secret_label(std::string_view text, std::size_t pos);
// ENV_SECRET: the start of a run of name characters holding one of the
// rule's words, ending at the white space ahead of an "=" or ":".
std::optional<Candidate> next_env_name(std::string_view text, std::size_t pos);
// VENDOR_KEY: the nine vendor prefixes, found from the "-", "_" or "A" each
// holds.
std::optional<Candidate> next_vendor_prefix(std::string_view text, std::size_t pos);

namespace internal {

// Every character start and the end of the text: the finder that cannot
// miss, against which the tests hold the others.
std::optional<Candidate> every_position(std::string_view text, std::size_t pos);

}  // namespace internal

}  // namespace qor

#endif  // QOR_SANITIZE_CANDIDATES_H_
