// Adversarial families for the sanitizer, made from the rule tables of both
// redaction profiles rather than picked by hand: for every rule, each of its
// words repeated bare, with a blank and with a line break, a word one letter
// off before a separator, a prefix whose body is one character short; and
// for the whole table, runs of every invisible and every white-space
// character, quotes and escapes nested and left open, separators at every
// line end, and variable names of many parts without a keyword. A family is
// a unit of text repeated to the size asked for.

#ifndef QOR_BENCH_SANITIZE_FAMILIES_H_
#define QOR_BENCH_SANITIZE_FAMILIES_H_

#include <cstddef>
#include <string>
#include <vector>

namespace qor::bench {

struct Family {
  std::string name;
  std::string unit;
};

// Every family, each unit once, in the order of the rules.
std::vector<Family> generated_families();

// `family.unit` repeated to `bytes` bytes, cut at a character boundary.
std::string family_text(const Family& family, std::size_t bytes);

}  // namespace qor::bench

#endif  // QOR_BENCH_SANITIZE_FAMILIES_H_
