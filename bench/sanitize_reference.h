// The reference the sanitizer's speed is held against: a mature linear-time
// regex engine (plain RE2) running the same rules, pass by pass, each pass
// as one global replace over the text of one program, the alternation of
// the pass's rules.
//
// It is a yardstick for cost, not a second sanitizer: RE2's own "\b" is
// ASCII-only, key names are not consulted (every JSON string member is
// replaced, every YAML block header is replaced by itself), block lines are
// not redacted, and a strict rule's judgement of names and values is left
// out. Every pass still crosses the whole text once with its full automaton,
// which is what a plain engine has to pay.

#ifndef QOR_BENCH_SANITIZE_REFERENCE_H_
#define QOR_BENCH_SANITIZE_REFERENCE_H_

#include <string>
#include <string_view>

#include "qor-sanitize/sanitize.h"

namespace qor::bench {

// Compiles the reference programs; call once before timing.
void prepare_reference();

std::string reference_redact(std::string_view text, RedactionProfile profile);

}  // namespace qor::bench

#endif  // QOR_BENCH_SANITIZE_REFERENCE_H_
