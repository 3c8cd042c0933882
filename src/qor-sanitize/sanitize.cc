#include "qor-sanitize/sanitize.h"

#include <algorithm>
#include <optional>
#include <string>

#include "qor-sanitize/internal/head_redaction.h"
#include "qor-sanitize/internal/redact.h"
#include "qor-text/unicode_text.h"

namespace qor {
namespace {

std::size_t saturating_sub(std::size_t a, std::size_t b) { return a > b ? a - b : 0; }

std::string truncation_marker(std::size_t omitted) {
  return "[TRUNCATED " + std::to_string(omitted) + " chars]";
}

// Cuts `redacted` so that it and the marker fit `limit` characters. The
// marker counts input characters left out; since its own length depends on
// that count, the count is estimated twice.
std::string truncate_with_marker(std::string_view redacted, std::size_t input_chars,
                                 std::size_t limit) {
  std::size_t first_omitted = std::max<std::size_t>(saturating_sub(input_chars, limit), 1);
  std::size_t first_kept = saturating_sub(limit, truncation_marker(first_omitted).size());
  std::size_t omitted = std::max<std::size_t>(saturating_sub(input_chars, first_kept), 1);
  std::string marker = truncation_marker(omitted);
  std::size_t keep = saturating_sub(limit, marker.size());
  std::string result(redacted.substr(0, utf8::prefix_bytes(redacted, keep)));
  std::size_t room = limit - utf8::count_chars(result);
  result.append(marker, 0, std::min(room, marker.size()));
  return result;
}

// A character takes a byte at least, so a text no longer in bytes than
// `limit` needs no counting.
bool fits(std::string_view text, std::size_t limit) {
  return text.size() <= limit || utf8::count_chars(text) <= limit;
}

// The redaction of the text's scanned part.
std::string redact_scanned(std::string_view text, RedactionProfile profile) {
  if (text.size() > SCAN_CHAR_LIMIT) text = text.substr(0, utf8::prefix_bytes(text, SCAN_CHAR_LIMIT));
  return redact(text, profile);
}

// The cut redaction of an input of `input_chars` characters, more than
// `limit`, that starts with `text`.
std::string sanitize_too_long(std::string_view text, std::size_t input_chars, std::size_t limit,
                              RedactionProfile profile) {
  // Only the head of the redaction survives the cut.
  std::optional<std::string> head = redact_head(text, limit, profile);
  return truncate_with_marker(head ? *head : redact_scanned(text, profile), input_chars, limit);
}

}  // namespace

std::string sanitize(std::string_view text, std::size_t limit, RedactionProfile profile) {
  if (text.empty()) return {};
  if (fits(text, limit)) {
    std::string redacted = redact_scanned(text, profile);
    if (fits(redacted, limit)) return redacted;
    return truncate_with_marker(redacted, utf8::count_chars(text), limit);
  }
  return sanitize_too_long(text, utf8::count_chars(text), limit, profile);
}

std::string sanitize_head(std::string_view head, std::size_t rest_chars, std::size_t limit,
                          RedactionProfile profile) {
  if (rest_chars == 0) return sanitize(head, limit, profile);
  return sanitize_too_long(head, utf8::count_chars(head) + rest_chars, limit, profile);
}

}  // namespace qor
