// Candidate finders: fast scans that tell a rule where its next match can
// start, so that RE2 only runs, anchored, at those places instead of
// crossing the whole text once per rule.
//
// A finder must never miss: every position at or after `pos` where the rule
// has a match must be returned as a candidate start, or lie in a span that a
// failed candidate lets the search skip (up to its `resume`). Candidates come
// in increasing order, and each call scans only from `pos` to the candidate
// it returns, so that a whole replace-all stays linear.

#ifndef QOR_SANITIZE_CANDIDATES_H_
#define QOR_SANITIZE_CANDIDATES_H_

#include <cstddef>
#include <optional>
#include <string_view>

namespace qor {

struct Candidate {
  std::size_t start;   // where to try an anchored match
  std::size_t resume;  // where to look on when that match fails
};

using CandidateFinder = std::optional<Candidate> (*)(std::string_view text, std::size_t pos);

// INVISIBLE_CHARS: the exact characters of the rule's set.
std::optional<Candidate> next_invisible_char(std::string_view text, std::size_t pos);
// PEM_PRIVATE_KEY: five hyphens.
std::optional<Candidate> next_pem_boundary(std::string_view text, std::size_t pos);
// URL_USERINFO: the first scheme start before "://" that follows a non-word
// character; when it fails, every other start before the same "://" fails
// with it.
std::optional<Candidate> next_url_scheme(std::string_view text, std::size_t pos);
// QUERY_SECRET: "?" or "&".
std::optional<Candidate> next_query_separator(std::string_view text, std::size_t pos);
// AUTH_HEADER: the header names, found by "author" and "coo".
std::optional<Candidate> next_auth_header_name(std::string_view text, std::size_t pos);
// BEARER_TOKEN and BASIC_CREDENTIALS: their scheme words.
std::optional<Candidate> next_bearer_word(std::string_view text, std::size_t pos);
std::optional<Candidate> next_basic_word(std::string_view text, std::size_t pos);
// VENDOR_KEY: the nine vendor prefixes.
std::optional<Candidate> next_vendor_prefix(std::string_view text, std::size_t pos);

}  // namespace qor

#endif  // QOR_SANITIZE_CANDIDATES_H_
