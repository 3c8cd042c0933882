// Redacting only the head of a long text, for callers that keep no more than
// its first characters.
//
// The text is cut just after a line break that no rule of either profile
// can match across, whatever the passes before it did: the line after it
// starts with a character that no label, separator, token, quoted value or
// indented block line can continue with, and the line before it does not
// end in a separator (":" or "=") that would take the next line as its
// value. Such a cut splits every pass in two, so redacting the part before
// it gives the head of the redaction of the whole text. One case is only
// known once the head has been redacted, a private key block without its
// end boundary, which runs to the end of the text: the head's final line
// break must come through every pass untouched.
//
// When no cut is found early in the text, or the head redacts to fewer
// characters than asked for, the answer is nullopt and the caller redacts
// the whole text.

#ifndef QOR_SANITIZE_INTERNAL_HEAD_REDACTION_H_
#define QOR_SANITIZE_INTERNAL_HEAD_REDACTION_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "qor-sanitize/sanitize.h"

namespace qor {

// A prefix of redact(text, profile) of at least `chars` characters, or
// nullopt.
std::optional<std::string> redact_head(std::string_view text, std::size_t chars,
                                       RedactionProfile profile);

}  // namespace qor

#endif  // QOR_SANITIZE_INTERNAL_HEAD_REDACTION_H_
