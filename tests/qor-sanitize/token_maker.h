// The one generator of tokens for the sanitizer's tests. Nothing real is
// written down: tokens are drawn from the rules' own patterns, which are the
// one table of token formats, or from a shape in the vendor table's
// notation (strict_vendor_names.h). The seed is fixed and printed once, so
// that a failure is the same on every run.

#ifndef QOR_TESTS_SANITIZE_TOKEN_MAKER_H_
#define QOR_TESTS_SANITIZE_TOKEN_MAKER_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "qor-sanitize/internal/pattern_facts.h"
#include "qor-text/unicode_text.h"

namespace qor::testing {

// The characters of a class of the vendor shapes' notation.
inline std::string_view alphabet_of(char kind) {
  switch (kind) {
    case 'a':
      return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    case 'l':
      return "abcdefghijklmnopqrstuvwxyz0123456789";
    case 'u':
      return "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    case 'h':
      return "0123456789abcdef";
    case 'x':
      return "0123456789abcdefABCDEF";
    case 'd':
      return "0123456789";
    case 'b':
      return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
    case 's':
      return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=_-";
    default:
      return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789%";
  }
}

// A value drawn from a shape, with where each character of its last run
// from a class lies and what that class is.
struct Drawn {
  std::string value;
  std::size_t last_run_start = 0;
  std::size_t last_run_size = 0;
  char last_kind = '\0';
};

class TokenMaker {
 public:
  static constexpr std::uint64_t SEED = 20261216;

  // For a run of a range: its least or most count, or one at random.
  enum class Length { LEAST, MOST, ANY };

  TokenMaker() {
    static const bool printed = (std::printf("Tokens are drawn with seed %llu\n",
                                             static_cast<unsigned long long>(SEED)),
                                 true);
    static_cast<void>(printed);
  }

  // A number below `n`.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(random_() % n); }

  // A value of a shape: literal characters, runs "{a32}" or "{a35-38}" of a
  // class (alphabet_of), and "{uuid}".
  Drawn draw(std::string_view shape, Length length) {
    Drawn drawn;
    for (std::size_t i = 0; i < shape.size(); ++i) {
      if (shape[i] != '{') {
        drawn.value += shape[i];
        continue;
      }
      std::size_t close = shape.find('}', i);
      std::string spec(shape.substr(i + 1, close - i - 1));
      i = close;
      if (spec == "uuid") {
        Drawn uuid = draw("{x8}-{x4}-{x4}-{x4}-{x12}", length);
        drawn.last_run_start = drawn.value.size() + uuid.last_run_start;
        drawn.last_run_size = uuid.last_run_size;
        drawn.last_kind = uuid.last_kind;
        drawn.value += uuid.value;
        continue;
      }
      std::size_t dash = spec.find('-');
      std::size_t least = std::stoul(spec.substr(1, dash == std::string::npos ? dash : dash - 1));
      std::size_t most = dash == std::string::npos ? least : std::stoul(spec.substr(dash + 1));
      std::size_t count = length == Length::LEAST ? least
                          : length == Length::MOST ? most
                                                   : least + below(most - least + 1);
      std::string_view alphabet = alphabet_of(spec[0]);
      drawn.last_run_start = drawn.value.size();
      drawn.last_run_size = count;
      drawn.last_kind = spec[0];
      for (std::size_t n = 0; n < count; ++n) drawn.value += alphabet[below(alphabet.size())];
    }
    return drawn;
  }

  // The value of a shape alone.
  std::string make(std::string_view shape) { return draw(shape, Length::ANY).value; }

  // A value that reads as a token: with a digit and a letter. A value of
  // letters alone may read as words, and is drawn again.
  Drawn draw_token(std::string_view shape, Length length) {
    for (;;) {
      Drawn drawn = draw(shape, length);
      const std::string& v = drawn.value;
      bool digit = std::any_of(v.begin(), v.end(), [](char c) { return is_ascii_digit(c); });
      bool letter = std::any_of(v.begin(), v.end(), [](char c) { return is_ascii_letter(c); });
      if (digit && letter) return drawn;
    }
  }

  // A text a pattern fragment of the rules' dialect matches: each element
  // as often as its quantifier's minimum (LEAST) or a few times more (ANY),
  // each group by its first alternative (LEAST) or any (ANY), and each
  // class character one of the class's ASCII letters and digits, or of its
  // other visible members when it has none.
  std::string from_pattern(std::string_view fragment, Length length) {
    namespace facts = pattern_facts;
    std::size_t alternatives = 1;
    while (!facts::alternative(fragment, alternatives).empty()) ++alternatives;
    std::string_view chosen =
        facts::alternative(fragment, length == Length::LEAST ? 0 : below(alternatives));
    std::string text;
    for (std::size_t i = 0; i < chosen.size();) {
      facts::Element e = facts::element_at(chosen, i);
      if (e.kind == facts::Element::Kind::UNKNOWN ||
          e.kind == facts::Element::Kind::END_OF_GROUP) {
        break;
      }
      std::size_t most = std::min(e.max, e.min + 8);
      std::size_t count = length == Length::LEAST ? e.min : e.min + below(most - e.min + 1);
      for (std::size_t n = 0; n < count; ++n) {
        if (e.kind == facts::Element::Kind::CHAR) {
          text += facts::detail::encode(e.c).view();
        } else if (e.kind == facts::Element::Kind::CLASS) {
          text += member_of(e.chars);
        } else if (e.kind == facts::Element::Kind::GROUP) {
          text += from_pattern(e.inner, length);
        }
      }
      i = e.end;
    }
    return text;
  }

 private:
  char member_of(const pattern_facts::CharClass& chars) {
    std::string members;
    for (char c = '!'; c < 0x7F; ++c) {
      if (chars.contains(c) && is_ascii_alnum(c)) members += c;
    }
    if (members.empty()) {
      for (char c = '!'; c < 0x7F; ++c) {
        if (chars.contains(c)) members += c;
      }
    }
    return members.empty() ? 'a' : members[below(members.size())];
  }

  std::mt19937_64 random_{SEED};
};

}  // namespace qor::testing

#endif  // QOR_TESTS_SANITIZE_TOKEN_MAKER_H_
