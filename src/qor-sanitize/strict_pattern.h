// A pattern of the strict profile: RE2 syntax as written, compiled on first
// use and then shared read-only by every thread for the life of the process.
//
// Strict rules never search: a candidate finder tells them where a match can
// start, and the pattern is matched anchored there. "\s" and "\b" are RE2's
// ASCII forms; rules that care about Unicode word characters check them in
// their finders. A pattern that does not compile is a programming error: its
// first use throws std::logic_error carrying the rule's label.

#ifndef QOR_SANITIZE_STRICT_PATTERN_H_
#define QOR_SANITIZE_STRICT_PATTERN_H_

#include <array>
#include <cstddef>
#include <mutex>
#include <string_view>

namespace re2 {
class RE2;
}

namespace qor {

// One anchored match. A group that took no part is empty with a null data
// pointer.
struct StrictMatch {
  static constexpr std::size_t MAX_GROUPS = 8;

  std::string_view text;  // the whole text the match was found in
  std::array<std::string_view, MAX_GROUPS> groups;

  std::string_view operator[](std::size_t group) const { return groups[group]; }
  std::size_t end() const { return static_cast<std::size_t>(groups[0].end() - text.begin()); }
};

class StrictPattern {
 public:
  constexpr StrictPattern(std::string_view label, std::string_view pattern)
      : label_(label), pattern_(pattern) {}
  StrictPattern(const StrictPattern&) = delete;
  StrictPattern& operator=(const StrictPattern&) = delete;

  std::string_view label() const { return label_; }

  // Whether the pattern matches at byte offset `start` of `text`.
  bool match_at(std::string_view text, std::size_t start, StrictMatch* match) const;

 private:
  const re2::RE2& compiled() const;

  std::string_view label_;
  std::string_view pattern_;
  mutable std::once_flag compile_once_;
  mutable const re2::RE2* compiled_ = nullptr;
};

}  // namespace qor

#endif  // QOR_SANITIZE_STRICT_PATTERN_H_
