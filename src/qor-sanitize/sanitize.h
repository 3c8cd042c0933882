// The output sanitizer: every text that can carry something from a remote
// machine or a local file towards the model goes through `sanitize`.
//
// It removes invisible and control characters, replaces secrets by fixed
// markers in twelve passes (and the strict profile's after them), and bounds
// the result to a limit counted in Unicode characters, ending it with a
// truncation marker where it cuts.
// Input must be valid UTF-8. Nothing here fails: every text and every limit,
// 0 included, yields a text. All functions are re-entrant and thread-safe.

#ifndef QOR_SANITIZE_SANITIZE_H_
#define QOR_SANITIZE_SANITIZE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace qor {

// The most characters of any input that the redaction passes look at.
inline constexpr std::size_t SCAN_CHAR_LIMIT = 4 * 1024 * 1024;

// Which rules redact: the default table alone, or the default passes
// followed by the strict profile's (strict_rules.h), which an operator
// switches on to remove more at the price of more false alarms.
enum class RedactionProfile { DEFAULT, STRICT };

// Redacts the first SCAN_CHAR_LIMIT characters of `text` under `profile` and
// returns at most `limit` characters of the result. When the input or its redaction exceeds
// the limit, the result is a prefix followed by "[TRUNCATED <n> chars]" (or
// just the head of that marker when the limit is shorter than the marker),
// where n counts the input characters left out. Empty input gives empty
// output whatever the limit.
std::string sanitize(std::string_view text, std::size_t limit,
                     RedactionProfile profile);

// `sanitize` of a text held only in part, so that a caller can bound what it
// holds: `head` is the text's start, and `rest_chars` counts the characters
// after it. Only the head's first SCAN_CHAR_LIMIT characters and the whole
// count decide the result, so a head of that many characters is enough
// whenever there is a rest. `limit` must be below SCAN_CHAR_LIMIT.
std::string sanitize_head(std::string_view head, std::size_t rest_chars, std::size_t limit,
                          RedactionProfile profile);

}  // namespace qor

#endif  // QOR_SANITIZE_SANITIZE_H_
