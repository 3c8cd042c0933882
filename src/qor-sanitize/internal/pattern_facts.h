// What a rule's pattern tells its candidate finder, read from the pattern
// at compile time, so that no fact about a rule is written down twice: the
// words a match starts with, the words a group can be, the characters a
// part can hold and the fewest of them it takes.
//
// The reader knows the part of the rules' dialect that such facts come
// from: literal characters, the escapes "\t", "\n", "\r", "\f", "\v",
// "\xHH", "\u{H...}" and those of punctuation, classes, "." and "\s",
// groups (capturing, "(?:" and "(?i:"), alternation, "^", "$", "\b" and the
// quantifiers "?", "*", "+" and "{m,n}". A pattern it cannot read fails to
// compile where its facts are taken, and so does a word read under case
// folding that is not ASCII, which the finders could not spell in every
// case RE2 matches.
//
// Under case folding ("(?i)") words are given in lower case and classes
// hold both cases; a finder that reads them must accept the two non-ASCII
// letters that fold onto ASCII ones (folded_text.h) where a class says so.

#ifndef QOR_SANITIZE_INTERNAL_PATTERN_FACTS_H_
#define QOR_SANITIZE_INTERNAL_PATTERN_FACTS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "qor-base/lifetime_bound.h"
#include "qor-text/unicode_text.h"

namespace qor::pattern_facts {

inline constexpr std::size_t NPOS = std::string_view::npos;
inline constexpr std::size_t UNBOUNDED = ~std::size_t{0};

// A set of characters: ASCII ones one by one, the two folding letters, and
// whether any other non-ASCII character may belong.
class CharClass {
 public:
  constexpr void add(char32_t c) {
    if (c < 0x80) {
      ascii_[c / 64] |= std::uint64_t{1} << (c % 64);
    } else if (c == LONG_S.code_point) {
      long_s_ = true;
    } else if (c == KELVIN_SIGN.code_point) {
      kelvin_ = true;
    } else {
      other_non_ascii_ = true;
    }
  }
  constexpr void add_range(char32_t first, char32_t last) {
    for (char32_t c = first; c <= last && c < 0x80; ++c) add(c);
    if (last >= 0x80) {
      long_s_ = long_s_ || (first <= LONG_S.code_point && last >= LONG_S.code_point);
      kelvin_ = kelvin_ || (first <= KELVIN_SIGN.code_point && last >= KELVIN_SIGN.code_point);
      other_non_ascii_ = true;
    }
  }
  constexpr void add(const CharClass& other) {
    for (std::size_t i = 0; i < ascii_.size(); ++i) ascii_[i] |= other.ascii_[i];
    long_s_ = long_s_ || other.long_s_;
    kelvin_ = kelvin_ || other.kelvin_;
    other_non_ascii_ = other_non_ascii_ || other.other_non_ascii_;
  }
  // Every character not in the class.
  constexpr CharClass complement() const {
    CharClass result;
    for (std::size_t i = 0; i < ascii_.size(); ++i) result.ascii_[i] = ~ascii_[i];
    result.long_s_ = !long_s_;
    result.kelvin_ = !kelvin_;
    result.other_non_ascii_ = true;
    return result;
  }
  // Adds the other case of every ASCII letter, and the folding letters that
  // "s" and "k" bring.
  constexpr void fold_case() {
    for (char32_t c = 'a'; c <= 'z'; ++c) {
      char32_t upper = c - 'a' + 'A';
      if (contains(static_cast<char>(c)) || contains(static_cast<char>(upper))) {
        add(c);
        add(upper);
      }
    }
    if (contains(LONG_S.ascii)) long_s_ = true;
    if (contains(KELVIN_SIGN.ascii)) kelvin_ = true;
  }

  // Whether a character may belong to both classes.
  constexpr bool intersects(const CharClass& other) const {
    for (std::size_t i = 0; i < ascii_.size(); ++i) {
      if ((ascii_[i] & other.ascii_[i]) != 0) return true;
    }
    return (long_s_ && other.long_s_) || (kelvin_ && other.kelvin_) ||
           (other_non_ascii_ && other.other_non_ascii_);
  }

  constexpr bool contains(char c) const {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && (ascii_[byte / 64] >> (byte % 64) & 1) != 0;
  }
  constexpr bool has_long_s() const { return long_s_; }
  constexpr bool has_kelvin() const { return kelvin_; }
  // Whether non-ASCII characters other than the folding letters may belong.
  constexpr bool has_other_non_ascii() const { return other_non_ascii_; }
  // Whether a character of the class may begin with `byte` in UTF-8.
  constexpr bool may_begin_with(char byte) const {
    auto b = static_cast<unsigned char>(byte);
    if (b < 0x80) return contains(byte);
    return other_non_ascii_ || (long_s_ && byte == LONG_S.utf8.front()) ||
           (kelvin_ && byte == KELVIN_SIGN.utf8.front());
  }

  // The ASCII members, in increasing order, and how many there are.
  constexpr std::array<char, 128> ascii_members() const {
    std::array<char, 128> members{};
    std::size_t count = 0;
    for (char32_t c = 0; c < 0x80; ++c) {
      if (contains(static_cast<char>(c))) members[count++] = static_cast<char>(c);
    }
    return members;
  }
  constexpr std::size_t ascii_count() const {
    std::size_t count = 0;
    for (char32_t c = 0; c < 0x80; ++c) count += contains(static_cast<char>(c)) ? 1 : 0;
    return count;
  }

 private:
  std::array<std::uint64_t, 2> ascii_{};
  bool long_s_ = false;
  bool kelvin_ = false;
  bool other_non_ascii_ = false;
};

// The ASCII members of a class, for a scan.
constexpr ByteSet ascii_byte_set(const CharClass& chars) {
  std::array<char, 128> members = chars.ascii_members();
  return ByteSet(std::string_view(members.data(), chars.ascii_count()));
}

// A short text held by value.
struct Literal {
  static constexpr std::size_t CAPACITY = 24;

  std::array<char, CAPACITY> bytes{};
  std::size_t size = 0;

  constexpr std::string_view view() const { return std::string_view(bytes.data(), size); }
  constexpr bool append(std::string_view more) {
    if (size + more.size() > CAPACITY) return false;
    for (char c : more) bytes[size++] = c;
    return true;
  }
};

// The words a part of a pattern can match, or begin its matches with.
struct Words {
  static constexpr std::size_t CAPACITY = 96;

  std::array<Literal, CAPACITY> items{};
  std::size_t count = 0;
  // Every match is one of the words, not only begins with one.
  bool whole = true;
  // More words, or longer ones, than the capacity: the facts are unknown.
  bool overflow = false;

  constexpr std::string_view operator[](std::size_t i) const { return items[i].view(); }
  constexpr std::size_t longest() const {
    std::size_t longest = 0;
    for (std::size_t i = 0; i < count; ++i) longest = items[i].size > longest ? items[i].size : longest;
    return longest;
  }
  constexpr std::size_t shortest() const {
    std::size_t shortest = count == 0 ? 0 : UNBOUNDED;
    for (std::size_t i = 0; i < count; ++i) shortest = items[i].size < shortest ? items[i].size : shortest;
    return shortest;
  }
  constexpr bool contains(std::string_view word) const {
    for (std::size_t i = 0; i < count; ++i) {
      if (items[i].view() == word) return true;
    }
    return false;
  }
};

// Entries the finders cannot read. Neither is constexpr: where a table is
// read at compile time, a call fails the build, and the compiler's message
// names the function and the entry. Read at run time (by tests), they let
// the entry pass.
inline void a_word_that_folds_case_must_be_ascii(std::string_view word) {
  static_cast<void>(word);
}
inline void a_name_word_must_be_lower_case_letters(std::string_view word) {
  static_cast<void>(word);
}

// Whether every word is lower-case ASCII letters, as names are compared
// once folded to ASCII lower case; the build fails naming a word that is
// not.
template <typename WordList>
constexpr bool are_lower_case_letters(const WordList& words) {
  for (std::string_view word : words) {
    for (char c : word) {
      if (!(c >= 'a' && c <= 'z')) {
        a_name_word_must_be_lower_case_letters(word);
        return false;
      }
    }
  }
  return true;
}

namespace detail {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

constexpr std::size_t hex_value(std::string_view digits) {
  std::size_t value = 0;
  for (char c : digits) {
    std::size_t digit = is_digit(c) ? static_cast<std::size_t>(c - '0')
                                    : static_cast<std::size_t>(lower(c) - 'a' + 10);
    value = value * 16 + digit;
  }
  return value;
}

// The UTF-8 bytes of `c`.
constexpr Literal encode(char32_t c) {
  Literal out;
  out.size = static_cast<std::size_t>(utf8::encode(c, out.bytes.data()) - out.bytes.data());
  return out;
}

// The character at `i`, which is not a backslash, and its byte length.
struct Decoded {
  char32_t c;
  std::size_t length;
};
constexpr Decoded decode(std::string_view p, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(p[i + k])); };
  char32_t lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  if (lead < 0xE0) return {(lead & 0x1F) << 6 | (byte(1) & 0x3F), 2};
  if (lead < 0xF0) return {(lead & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F), 3};
  return {(lead & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F),
          4};
}

// An escape at `i` (a backslash): the character it stands for, or a class
// of several ("\s", "\S", "\b" as zero-width); `length` its byte length.
struct Escape {
  enum class Kind { CHAR, WHITE_SPACE, NOT_WHITE_SPACE, BOUNDARY, UNKNOWN };
  Kind kind;
  char32_t c = 0;
  std::size_t length = 2;
};
constexpr Escape escape(std::string_view p, std::size_t i) {
  if (i + 1 >= p.size()) return {Escape::Kind::UNKNOWN};
  char e = p[i + 1];
  switch (e) {
    case 't': return {Escape::Kind::CHAR, '\t'};
    case 'n': return {Escape::Kind::CHAR, '\n'};
    case 'r': return {Escape::Kind::CHAR, '\r'};
    case 'f': return {Escape::Kind::CHAR, '\f'};
    case 'v': return {Escape::Kind::CHAR, '\v'};
    case 's': return {Escape::Kind::WHITE_SPACE};
    case 'S': return {Escape::Kind::NOT_WHITE_SPACE};
    case 'b': return {Escape::Kind::BOUNDARY};
    case 'x':
    case 'u': {
      if (i + 2 < p.size() && p[i + 2] == '{') {
        std::size_t close = p.find('}', i + 3);
        if (close == NPOS) return {Escape::Kind::UNKNOWN};
        return {Escape::Kind::CHAR, static_cast<char32_t>(hex_value(p.substr(i + 3, close - i - 3))),
                close + 1 - i};
      }
      if (e == 'u' || i + 4 > p.size()) return {Escape::Kind::UNKNOWN};
      return {Escape::Kind::CHAR, static_cast<char32_t>(hex_value(p.substr(i + 2, 2))), 4};
    }
    default:
      if (is_letter(e) || is_digit(e)) return {Escape::Kind::UNKNOWN};
      return {Escape::Kind::CHAR, static_cast<char32_t>(static_cast<unsigned char>(e))};
  }
}

// Unicode White_Space, which "\s" stands for in the rules.
constexpr CharClass white_space() {
  CharClass space;
  space.add_range(0x09, 0x0D);
  space.add(0x20);
  space.add(0x85);  // and the other non-ASCII white space
  return space;
}

// The end of the class that opens at `i` (just after its "]").
constexpr std::size_t class_end(std::string_view p, std::size_t i) {
  std::size_t k = i + 1;
  if (k < p.size() && p[k] == '^') ++k;
  if (k < p.size() && p[k] == ']') ++k;
  while (k < p.size() && p[k] != ']') k += p[k] == '\\' ? 2 : 1;
  return k < p.size() ? k + 1 : NPOS;
}

// The end of the group that opens at `i` (just after its ")").
constexpr std::size_t group_end(std::string_view p, std::size_t i) {
  std::size_t depth = 0;
  for (std::size_t k = i; k < p.size();) {
    char c = p[k];
    if (c == '\\') {
      k += 2;
    } else if (c == '[') {
      k = class_end(p, k);
      if (k == NPOS) return NPOS;
    } else {
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) return k + 1;
      ++k;
    }
  }
  return NPOS;
}

}  // namespace detail

// One element of a pattern with its quantifier.
struct Element {
  enum class Kind { CHAR, CLASS, GROUP, ZERO_WIDTH, END_OF_GROUP, UNKNOWN };

  Kind kind = Kind::UNKNOWN;
  char32_t c = 0;          // CHAR
  CharClass chars;         // CHAR and CLASS: what it matches, before folding
  std::string_view inner;  // GROUP: between its parentheses and flags
  bool capturing = false;  // GROUP
  bool folds = false;      // GROUP: opened with "(?i:"
  std::size_t min = 1;
  std::size_t max = 1;
  std::size_t end = 0;  // where the next element starts
};

// Calls `add_range(first, last)` for every member range of the class whose
// text, brackets included, is p[i, end), and `add_class` for "\s" and "\S";
// returns whether the class is negated.
template <typename AddRange, typename AddClass>
constexpr bool visit_class(std::string_view p, std::size_t i, std::size_t end, AddRange add_range,
                           AddClass add_class) {
  std::size_t k = i + 1;
  bool negated = k < end && p[k] == '^';
  if (negated) ++k;
  auto char_at = [&](std::size_t at) -> detail::Decoded {
    if (p[at] != '\\') return detail::decode(p, at);
    detail::Escape e = detail::escape(p, at);
    return {e.c, e.length};
  };
  while (k < end - 1) {
    if (p[k] == '\\') {
      detail::Escape e = detail::escape(p, k);
      if (e.kind == detail::Escape::Kind::WHITE_SPACE) {
        add_class(detail::white_space());
        k += e.length;
        continue;
      }
      if (e.kind == detail::Escape::Kind::NOT_WHITE_SPACE) {
        add_class(detail::white_space().complement());
        k += e.length;
        continue;
      }
    }
    detail::Decoded from = char_at(k);
    k += from.length;
    if (k + 1 < end - 1 && p[k] == '-') {
      detail::Decoded to = char_at(k + 1);
      k += 1 + to.length;
      add_range(from.c, to.c);
    } else {
      add_range(from.c, from.c);
    }
  }
  return negated;
}

// The class whose text, brackets included, is p[i, end).
constexpr CharClass read_class(std::string_view p, std::size_t i, std::size_t end) {
  CharClass chars;
  bool negated = visit_class(
      p, i, end, [&chars](char32_t first, char32_t last) { chars.add_range(first, last); },
      [&chars](const CharClass& other) { chars.add(other); });
  return negated ? chars.complement() : chars;
}

// The code point ranges of a class without negation or "\s", in the order
// written.
struct Ranges {
  static constexpr std::size_t CAPACITY = 32;

  std::array<char32_t, CAPACITY> first{};
  std::array<char32_t, CAPACITY> last{};
  std::size_t count = 0;
  bool unreadable = false;
};

constexpr Ranges class_ranges(std::string_view class_text) {
  Ranges ranges;
  bool negated = visit_class(
      class_text, 0, class_text.size(),
      [&ranges](char32_t first, char32_t last) {
        if (ranges.count == Ranges::CAPACITY) {
          ranges.unreadable = true;
          return;
        }
        ranges.first[ranges.count] = first;
        ranges.last[ranges.count++] = last;
      },
      [&ranges](const CharClass&) { ranges.unreadable = true; });
  ranges.unreadable = ranges.unreadable || negated || !class_text.starts_with("[");
  return ranges;
}

// The element of `p` that starts at `i`, with its quantifier.
constexpr Element element_at(std::string_view p, std::size_t i) {
  Element e;
  char c = p[i];
  std::size_t end = i + 1;
  if (c == ')') {
    e.kind = Element::Kind::END_OF_GROUP;
    e.end = end;
    return e;
  }
  if (c == '(') {
    end = detail::group_end(p, i);
    if (end == NPOS) return e;
    std::string_view inside = p.substr(i + 1, end - i - 2);
    e.kind = Element::Kind::GROUP;
    e.capturing = !inside.starts_with("?");
    if (!e.capturing) {
      std::size_t colon = inside.find(':');
      if (colon == NPOS || inside.substr(1, colon - 1).find_first_not_of("imsU") != NPOS) return e;
      e.folds = inside.substr(1, colon - 1).find('i') != NPOS;
      inside.remove_prefix(colon + 1);
    }
    e.inner = inside;
  } else if (c == '[') {
    end = detail::class_end(p, i);
    if (end == NPOS) return e;
    e.kind = Element::Kind::CLASS;
    e.chars = read_class(p, i, end);
  } else if (c == '^' || c == '$') {
    e.kind = Element::Kind::ZERO_WIDTH;
  } else if (c == '.') {
    e.kind = Element::Kind::CLASS;
    CharClass line_feed;
    line_feed.add('\n');
    e.chars = line_feed.complement();
  } else if (c == '\\') {
    detail::Escape escaped = detail::escape(p, i);
    end = i + escaped.length;
    switch (escaped.kind) {
      case detail::Escape::Kind::CHAR:
        e.kind = Element::Kind::CHAR;
        e.c = escaped.c;
        e.chars.add(e.c);
        break;
      case detail::Escape::Kind::WHITE_SPACE:
        e.kind = Element::Kind::CLASS;
        e.chars = detail::white_space();
        break;
      case detail::Escape::Kind::NOT_WHITE_SPACE:
        e.kind = Element::Kind::CLASS;
        e.chars = detail::white_space().complement();
        break;
      case detail::Escape::Kind::BOUNDARY:
        e.kind = Element::Kind::ZERO_WIDTH;
        break;
      case detail::Escape::Kind::UNKNOWN:
        return e;
    }
  } else if (c == '|' || c == '*' || c == '+' || c == '?' || c == '{') {
    return e;
  } else {
    detail::Decoded d = detail::decode(p, i);
    e.kind = Element::Kind::CHAR;
    e.c = d.c;
    e.chars.add(d.c);
    end = i + d.length;
  }
  // The quantifier, lazy or not.
  if (end < p.size()) {
    char q = p[end];
    if (q == '?' || q == '*' || q == '+') {
      e.min = q == '+' ? 1 : 0;
      e.max = q == '?' ? 1 : UNBOUNDED;
      ++end;
    } else if (q == '{') {
      std::size_t close = p.find('}', end);
      if (close == NPOS) {
        e.kind = Element::Kind::UNKNOWN;
        return e;
      }
      std::string_view counts = p.substr(end + 1, close - end - 1);
      std::size_t comma = counts.find(',');
      auto number = [](std::string_view digits) {
        std::size_t value = 0;
        for (char d : digits) value = value * 10 + static_cast<std::size_t>(d - '0');
        return value;
      };
      e.min = number(counts.substr(0, comma));
      e.max = comma == NPOS ? e.min
              : comma + 1 == counts.size() ? UNBOUNDED
                                           : number(counts.substr(comma + 1));
      end = close + 1;
    }
    if (end < p.size() && p[end] == '?' && (e.min != 1 || e.max != 1)) ++end;
  }
  e.end = end;
  return e;
}

// The flag group that opens a pattern, such as "(?i)", or empty.
constexpr std::string_view flags(std::string_view pattern QOR_LIFETIME_BOUND) {
  if (!pattern.starts_with("(?")) return {};
  std::size_t close = pattern.find(')');
  std::string_view group = pattern.substr(0, close + 1);
  return group.find(':') == NPOS ? group : std::string_view();
}

constexpr bool folds_case(std::string_view pattern) { return flags(pattern).find('i') != NPOS; }

// The pattern without its flag group.
constexpr std::string_view body(std::string_view pattern QOR_LIFETIME_BOUND) {
  return pattern.substr(flags(pattern).size());
}

// What capturing group `n` (from 1) holds, between its parentheses.
constexpr std::string_view group(std::string_view pattern QOR_LIFETIME_BOUND, std::size_t n) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < pattern.size();) {
    char c = pattern[i];
    if (c == '\\') {
      i += 2;
    } else if (c == '[') {
      i = detail::class_end(pattern, i);
      if (i == NPOS) break;
    } else {
      if (c == '(' && (i + 1 == pattern.size() || pattern[i + 1] != '?') && ++seen == n) {
        std::size_t end = detail::group_end(pattern, i);
        return end == NPOS ? std::string_view() : pattern.substr(i + 1, end - i - 2);
      }
      ++i;
    }
  }
  return {};
}

// The `k`th element (from 0) of a fragment without alternation at its top,
// quantifier included.
constexpr std::string_view part(std::string_view fragment QOR_LIFETIME_BOUND, std::size_t k) {
  for (std::size_t i = 0, index = 0; i < fragment.size(); ++index) {
    Element e = element_at(fragment, i);
    if (e.kind == Element::Kind::UNKNOWN) return {};
    if (index == k) return fragment.substr(i, e.end - i);
    i = e.end;
  }
  return {};
}

// What a group, given as its whole text, holds between its parentheses and
// flags.
constexpr std::string_view inner(std::string_view group_text QOR_LIFETIME_BOUND) {
  return element_at(group_text, 0).inner;
}

// What follows the `k`th element (from 0) of a fragment without
// alternation at its top.
constexpr std::string_view after_part(std::string_view fragment QOR_LIFETIME_BOUND,
                                      std::size_t k) {
  std::string_view element = part(fragment, k);
  if (element.empty()) return {};
  return fragment.substr(static_cast<std::size_t>(element.data() - fragment.data()) + element.size());
}

// Every character a match of `fragment` can hold.
constexpr CharClass chars_of(std::string_view fragment, bool fold) {
  CharClass chars;
  for (std::size_t i = 0; i < fragment.size();) {
    if (fragment[i] == '|') {
      ++i;
      continue;
    }
    Element e = element_at(fragment, i);
    if (e.kind == Element::Kind::UNKNOWN) {
      chars.add(CharClass().complement());
      return chars;
    }
    if (e.kind == Element::Kind::GROUP) {
      chars.add(chars_of(e.inner, fold || e.folds));
    } else if (e.kind == Element::Kind::CHAR || e.kind == Element::Kind::CLASS) {
      CharClass element_chars = e.chars;
      if (fold) element_chars.fold_case();
      chars.add(element_chars);
    }
    i = e.end;
  }
  return chars;
}

// The fewest characters a match of `fragment` takes. A ")" that closes a
// group opened before the fragment only ends that group.
constexpr std::size_t min_chars(std::string_view fragment) {
  std::size_t shortest = UNBOUNDED;
  std::size_t total = 0;
  for (std::size_t i = 0; i <= fragment.size();) {
    if (i == fragment.size() || fragment[i] == '|') {
      shortest = total < shortest ? total : shortest;
      total = 0;
      ++i;
      continue;
    }
    Element e = element_at(fragment, i);
    std::size_t one = 0;
    if (e.kind == Element::Kind::GROUP) {
      one = min_chars(e.inner);
    } else if (e.kind == Element::Kind::CHAR || e.kind == Element::Kind::CLASS) {
      one = 1;
    } else if (e.kind == Element::Kind::UNKNOWN) {
      return 0;
    }
    total += one * e.min;
    i = e.end;
  }
  return shortest;
}

namespace detail {

// Appends every word of `tail` to every word of `words`.
constexpr void concatenate(Words& words, const Words& tail) {
  if (words.overflow || tail.overflow || words.count * tail.count > Words::CAPACITY) {
    words.overflow = true;
    return;
  }
  Words product;
  for (std::size_t i = 0; i < words.count; ++i) {
    for (std::size_t j = 0; j < tail.count; ++j) {
      Literal word = words.items[i];
      if (!word.append(tail.items[j].view())) {
        words.overflow = true;
        return;
      }
      product.items[product.count++] = word;
    }
  }
  product.whole = words.whole && tail.whole;
  words = product;
}

constexpr void unite(Words& words, const Words& more) {
  if (words.overflow || more.overflow) {
    words.overflow = true;
    return;
  }
  for (std::size_t i = 0; i < more.count; ++i) {
    if (words.contains(more[i])) continue;
    if (words.count == Words::CAPACITY) {
      words.overflow = true;
      return;
    }
    words.items[words.count++] = more.items[i];
  }
  words.whole = words.whole && more.whole;
}

// The members of a small class, as one-character words; overflow for a
// class of more than eight characters or of non-ASCII ones.
constexpr Words class_words(const CharClass& chars) {
  Words words;
  if (chars.has_long_s() || chars.has_kelvin() || chars.has_other_non_ascii() ||
      chars.ascii_count() > 8) {
    words.overflow = true;
    return words;
  }
  std::array<char, 128> members = chars.ascii_members();
  for (std::size_t i = 0; i < chars.ascii_count(); ++i) {
    words.items[words.count].bytes[0] = members[i];
    words.items[words.count++].size = 1;
  }
  return words;
}

// The words read from the start of a fragment, and the offset in the whole
// pattern where reading stopped, NPOS when that is not one place.
struct Reading {
  Words words;
  std::size_t stop = NPOS;
};

constexpr Words empty_word() {
  Words words;
  words.count = 1;
  return words;
}

// Where the alternative that starts at `i` ends: at a "|" or ")" of its
// own level, or the end of the fragment.
constexpr std::size_t alternative_end(std::string_view p, std::size_t i) {
  while (i < p.size() && p[i] != '|' && p[i] != ')') {
    Element e = element_at(p, i);
    if (e.kind == Element::Kind::UNKNOWN) return p.size();
    i = e.end;
  }
  return i;
}

constexpr Reading read_alternation(std::string_view all, std::string_view p);

// The finite set of texts of a plain element, or overflow.
constexpr Words texts_of(std::string_view all, const Element& e, bool* whole,
                         std::size_t* inner_stop) {
  Words texts;
  *whole = true;
  switch (e.kind) {
    case Element::Kind::ZERO_WIDTH:
      return empty_word();
    case Element::Kind::CHAR:
      texts.items[0] = encode(e.c);
      texts.count = 1;
      return texts;
    case Element::Kind::CLASS:
      return class_words(e.chars);
    case Element::Kind::GROUP: {
      // A group that folds case in a pattern that does not has words of
      // either case; they are not read.
      if (e.folds) break;
      Reading inner = read_alternation(all, e.inner);
      *whole = inner.words.whole;
      *inner_stop = inner.stop;
      return inner.words;
    }
    default:
      break;
  }
  texts.overflow = true;
  return texts;
}

// The words of the alternative of `p` that starts at `i`: whole words while
// every element has a finite set of texts, and the words read so far once
// one does not, with where the rest of the match starts.
constexpr Reading read_sequence(std::string_view all, std::string_view p, std::size_t i) {
  auto offset = [&](std::size_t k) { return static_cast<std::size_t>(p.data() - all.data()) + k; };
  Words words = empty_word();
  while (i < p.size() && p[i] != '|' && p[i] != ')') {
    Element e = element_at(p, i);
    bool plain = e.min == 1 && e.max == 1;
    bool optional = e.min == 0 && e.max == 1;
    bool whole = true;
    std::size_t inner_stop = NPOS;
    Words texts = (plain || optional) ? texts_of(all, e, &whole, &inner_stop) : Words{};
    if (optional && whole) unite(texts, empty_word());
    Words longer = words;
    concatenate(longer, texts);
    if (!(plain || optional) || texts.overflow || longer.overflow || (optional && !whole)) {
      words.whole = false;
      return {words, offset(i)};
    }
    words = longer;
    if (!whole) {
      words.whole = false;
      return {words, inner_stop};
    }
    i = e.end;
  }
  return {words, offset(i)};
}

constexpr Reading read_alternation(std::string_view all, std::string_view p) {
  Reading result = read_sequence(all, p, 0);
  bool several = false;
  for (std::size_t i = alternative_end(p, 0); i < p.size() && p[i] == '|';
       i = alternative_end(p, i + 1)) {
    several = true;
    unite(result.words, read_sequence(all, p, i + 1).words);
  }
  if (several) result.stop = result.words.whole ? all.size() : NPOS;
  return result;
}

// The finders spell a word that folds case letter by letter, with the
// folding letters of "s" and "k" (folded_text.h): only ASCII words fold as
// RE2 folds them.
constexpr Words lower_case(Words words) {
  for (std::size_t i = 0; i < words.count; ++i) {
    for (std::size_t k = 0; k < words.items[i].size; ++k) {
      if (static_cast<unsigned char>(words.items[i].bytes[k]) >= 0x80) {
        a_word_that_folds_case_must_be_ascii(words[i]);
      }
      words.items[i].bytes[k] = lower(words.items[i].bytes[k]);
    }
  }
  return words;
}

}  // namespace detail

// The characters a match of `fragment` can begin with, and whether it can
// be empty. Where the reading cannot tell (a ")" before any character, that
// closes a group opened before the fragment, which a quantifier may
// repeat), any character.
struct FirstChars {
  CharClass chars;
  bool may_be_empty = false;
};

constexpr FirstChars first_chars(std::string_view fragment, bool fold) {
  FirstChars first;
  for (std::size_t i = 0; i <= fragment.size();) {
    // At the start of an alternative.
    bool empty_so_far = true;
    while (i < fragment.size() && fragment[i] != '|') {
      Element e = element_at(fragment, i);
      if (e.kind == Element::Kind::END_OF_GROUP || e.kind == Element::Kind::UNKNOWN) {
        return {CharClass().complement(), true};
      }
      bool may_be_empty = e.min == 0 || e.kind == Element::Kind::ZERO_WIDTH;
      if (e.kind == Element::Kind::GROUP) {
        FirstChars inner = first_chars(e.inner, fold || e.folds);
        first.chars.add(inner.chars);
        may_be_empty = may_be_empty || inner.may_be_empty;
      } else if (e.kind != Element::Kind::ZERO_WIDTH) {
        CharClass chars = e.chars;
        if (fold) chars.fold_case();
        first.chars.add(chars);
      }
      if (!may_be_empty) {
        empty_so_far = false;
        break;
      }
      i = e.end;
    }
    if (empty_so_far) first.may_be_empty = true;
    // A ")" after a character ends what the fragment can begin with.
    std::size_t end = detail::alternative_end(fragment, i);
    if (end < fragment.size() && fragment[end] == ')') return first;
    i = end + 1;
  }
  return first;
}

// The `k`th alternative (from 0) of a fragment's top-level alternation. A
// ")" that closes a group opened before the fragment ends the last one.
constexpr std::string_view alternative(std::string_view fragment QOR_LIFETIME_BOUND,
                                       std::size_t k) {
  std::size_t start = 0;
  for (std::size_t index = 0;; ++index) {
    std::size_t end = detail::alternative_end(fragment, start);
    if (index == k) return fragment.substr(start, end - start);
    if (end >= fragment.size() || fragment[end] != '|') return {};
    start = end + 1;
  }
}

// The words every match of `fragment` begins with (Words::whole: consists
// of), in lower case when `fold` is set.
constexpr Words words(std::string_view fragment, bool fold) {
  Words words = detail::read_alternation(fragment, fragment).words;
  return fold ? detail::lower_case(words) : words;
}

// The words every match of a whole pattern begins with, and what follows
// them: the rest of the pattern, whose characters and fewest characters
// chars_of and min_chars read; unknown when the words end in different
// places of the pattern.
struct Prefix {
  Words words;
  std::string_view rest;
  bool rest_known = false;
  bool fold = false;
  bool leading_boundary = false;
};

constexpr Prefix prefix(std::string_view pattern) {
  Prefix result;
  result.fold = folds_case(pattern);
  std::string_view b = body(pattern);
  result.leading_boundary = b.starts_with("\\b") || b.starts_with("(\\b");
  detail::Reading reading = detail::read_alternation(b, b);
  result.words = result.fold ? detail::lower_case(reading.words) : reading.words;
  result.rest_known = reading.stop != NPOS;
  if (result.rest_known) result.rest = b.substr(reading.stop);
  return result;
}

// The bytes every match of a case-sensitive pattern starts with: the
// longest start its prefix words share. Empty under case folding.
constexpr Literal literal_prefix(std::string_view pattern) {
  Literal common;
  if (folds_case(pattern)) return common;
  Prefix p = prefix(pattern);
  if (p.words.overflow || p.words.count == 0) return common;
  std::string_view first = p.words[0];
  std::size_t length = first.size();
  for (std::size_t i = 1; i < p.words.count; ++i) {
    std::string_view other = p.words[i];
    std::size_t same = 0;
    while (same < length && same < other.size() && other[same] == first[same]) ++same;
    length = same;
  }
  common.append(first.substr(0, length));
  return common;
}

// Whether `text` holds `part` anywhere.
constexpr bool holds(std::string_view text, std::string_view part) {
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    if (text.substr(i, part.size()) == part) return true;
  }
  return false;
}

// The words that hold none of the others: a text holds one of `all` exactly
// when it holds one of these.
constexpr Words core_words(const Words& all) {
  Words kept;
  kept.overflow = all.overflow;
  for (std::size_t i = 0; i < all.count; ++i) {
    bool holds_another = false;
    for (std::size_t j = 0; j < all.count; ++j) {
      holds_another = holds_another || (all[i] != all[j] && holds(all[i], all[j]));
    }
    if (!holds_another && !kept.contains(all[i])) kept.items[kept.count++] = all.items[i];
  }
  return kept;
}

// The words of both.
constexpr Words united(Words words, const Words& more) {
  detail::unite(words, more);
  return words;
}

}  // namespace qor::pattern_facts

#endif  // QOR_SANITIZE_INTERNAL_PATTERN_FACTS_H_
