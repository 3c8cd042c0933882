// Texts for the sanitizer benchmark: a realistic mix of tool output with
// secrets sprinkled in, and adversarial families built to push each pass
// towards its worst case. Every text is generated deterministically and has
// exactly the requested number of characters.

#ifndef QOR_BENCH_SANITIZE_CORPUS_H_
#define QOR_BENCH_SANITIZE_CORPUS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qor::bench {

// Logs, shell transcripts, JSON, YAML, .env files, HTTP headers, private
// keys and prose in many scripts: the text tools and files hand back, with
// fake secrets in it. Also the text of the efficiency benchmark's large
// request (see mixed_text_main.cc).
std::string mixed_text(std::size_t chars);

struct Family {
  std::string_view name;
  std::string (*make)(std::size_t chars);
};

const std::vector<Family>& adversarial_families();

// Families that push the strict profile's finders and rules towards their
// worst case: runs of token prefixes, names before separators, flags, hook
// paths and unfinished name/value pairs.
const std::vector<Family>& strict_adversarial_families();

}  // namespace qor::bench

#endif  // QOR_BENCH_SANITIZE_CORPUS_H_
