// The reference the sanitizer's speed is held against: a mature linear-time
// regex engine (plain RE2) running the same rules, pass by pass, each as one
// global replace of the rule's whole pattern over the text.
//
// It is a yardstick for cost, not a second sanitizer: RE2's own "\b" is
// ASCII-only, key names are not consulted (every JSON string member is
// replaced, every YAML block header is replaced by itself) and block lines
// are not redacted. Every pass still crosses the whole text once with the
// rule's full automaton, which is what a plain engine has to pay.

#ifndef QOR_BENCH_SANITIZE_REFERENCE_H_
#define QOR_BENCH_SANITIZE_REFERENCE_H_

#include <string>
#include <string_view>

namespace qor::bench {

// Compiles the reference programs; call once before timing.
void prepare_reference();

std::string reference_redact(std::string_view text);

}  // namespace qor::bench

#endif  // QOR_BENCH_SANITIZE_REFERENCE_H_
