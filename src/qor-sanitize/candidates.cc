#include "qor-sanitize/internal/candidates.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "qor-sanitize/internal/folded_text.h"
#include "qor-sanitize/internal/pattern_facts.h"
#include "qor-sanitize/internal/prefix_finder.h"
#include "qor-sanitize/internal/rules.h"
#include "qor-text/unicode_text.h"

namespace qor {
namespace {

namespace facts = pattern_facts;

constexpr std::size_t NPOS = std::string_view::npos;

unsigned char byte_at(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
}

std::optional<Candidate> at(std::string_view text, std::size_t start) {
  return Candidate{start, start + utf8::char_length_at(text, start)};
}

// The ASCII characters outside a class as a ByteSet.
constexpr ByteSet byte_set_outside(const facts::CharClass& chars) {
  facts::CharClass outside;
  for (char32_t c = 0; c < 0x80; ++c) {
    if (!chars.contains(static_cast<char>(c))) outside.add(c);
  }
  return facts::ascii_byte_set(outside);
}

// The same for the character that ends at `end`, not before `from`.
std::size_t char_in_class_before(std::string_view text, std::size_t from, std::size_t end,
                                 const facts::CharClass& chars) {
  if (end <= from) return 0;
  unsigned char last = byte_at(text, end - 1);
  if (last < 0x80) return chars.contains(static_cast<char>(last)) ? 1 : 0;
  std::size_t start = utf8::previous_char_start(text, end);
  if (start < from) return 0;
  return char_in_class_at(text, start, chars) == end - start ? end - start : 0;
}

// The end of the run of `byte` that starts at `pos` (`pos` itself when the
// text has another byte there). A separator that follows its own kind cannot
// end a name, so finders cross such runs eight bytes at a time instead of
// stopping at every byte.
std::size_t run_end(std::string_view text, std::size_t pos, char byte) {
  if (pos == text.size() || text[pos] != byte) return pos;
  const std::uint64_t eight = 0x0101010101010101u * static_cast<unsigned char>(byte);
  for (std::uint64_t word; pos + sizeof word <= text.size(); pos += sizeof word) {
    std::memcpy(&word, text.data() + pos, sizeof word);
    if (word != eight) break;
  }
  while (pos < text.size() && text[pos] == byte) ++pos;
  return pos;
}

// Start of the run of white space that ends at `end`.
std::size_t white_space_run_start(std::string_view text, std::size_t end) {
  // Most separators follow a visible ASCII character, which is never white
  // space; every finder asks at every separator.
  if (end > 0 && byte_at(text, end - 1) > ' ' && byte_at(text, end - 1) < 0x7F) return end;
  while (std::size_t length = white_space_before(text, end)) end -= length;
  return end;
}

// The next "=" or ":" at or after `pos`, with the start of the white space
// before it: where a label or name that it follows must end. Both rules
// that read names before a separator take the same ones.
struct Separator {
  std::size_t at;
  std::size_t name_end;
};

constexpr std::string_view SEPARATOR_PART = facts::part(facts::group(LABELLED_SECRET.pattern(), 2), 1);
static_assert(SEPARATOR_PART == facts::part(facts::group(ENV_SECRET.pattern(), 2), 1));

constexpr ByteSet SEPARATORS = facts::ascii_byte_set(facts::chars_of(SEPARATOR_PART, false));

std::optional<Separator> next_separator(std::string_view text, std::size_t pos) {
  std::size_t at = SEPARATORS.find_in(text, pos);
  if (at == NPOS) return std::nullopt;
  return Separator{at, white_space_run_start(text, at)};
}

// The separator after `separator` that a name can end at: not one that
// follows a separator of the same kind.
std::optional<Separator> separator_after(std::string_view text, const Separator& separator) {
  return next_separator(text, run_end(text, separator.at + 1, text[separator.at]));
}

// Whether `byte` can start the lower-case `letter` of a word under case
// folding: the letter in either case, or the lead byte of a folding letter.
constexpr bool may_start_folded(char letter, unsigned char byte) {
  if (static_cast<unsigned char>(letter) == byte) return true;
  if (letter >= 'a' && letter <= 'z' && static_cast<unsigned char>(letter - 'a' + 'A') == byte) {
    return true;
  }
  std::string_view folding = folding_letter_of(letter);
  return !folding.empty() && byte == static_cast<unsigned char>(folding.front());
}

// The words of a rule that folds case (lower case) grouped by the bytes
// their first letter can start with.
class FoldedWords {
 public:
  constexpr explicit FoldedWords(const facts::Words& words) : words_(words) {
    std::size_t placed = 0;
    for (std::size_t byte = 0; byte < 256; ++byte) {
      begin_[byte] = static_cast<std::uint16_t>(placed);
      for (std::size_t i = 0; i < words.count; ++i) {
        if (may_start_folded(words[i][0], static_cast<unsigned char>(byte))) {
          ids_[placed++] = static_cast<std::uint8_t>(i);
        }
      }
    }
    begin_[256] = static_cast<std::uint16_t>(placed);
  }

  // The byte length of the word spelled at `pos`, the first found, or 0.
  std::size_t spelled_at(std::string_view text, std::size_t pos) const {
    if (pos >= text.size()) return 0;
    auto byte = static_cast<unsigned char>(text[pos]);
    for (std::size_t i = begin_[byte]; i < begin_[byte + 1]; ++i) {
      if (std::size_t length = folded_word_at(text, pos, words_[ids_[i]])) return length;
    }
    return 0;
  }

  // Whether a word is spelled from `pos` to exactly `end`.
  bool spelled_between(std::string_view text, std::size_t pos, std::size_t end) const {
    if (pos >= text.size()) return false;
    auto byte = static_cast<unsigned char>(text[pos]);
    // A folding letter takes two or three bytes for one letter; without one
    // a word spans as many bytes as it has letters.
    bool ascii = is_ascii(text.substr(pos, end - pos));
    for (std::size_t i = begin_[byte]; i < begin_[byte + 1]; ++i) {
      std::string_view word = words_[ids_[i]];
      if (ascii ? end - pos != word.size()
                : end - pos < word.size() || end - pos > 3 * word.size()) {
        continue;
      }
      if (folded_word_at(text, pos, word) == end - pos) return true;
    }
    return false;
  }

 private:
  facts::Words words_;
  std::array<std::uint16_t, 257> begin_{};
  std::array<std::uint8_t, 3 * facts::Words::CAPACITY> ids_{};
};

// ---------------------------------------------------------------------------
// LABELLED_SECRET

constexpr facts::Words LABELS = facts::words(facts::group(LABELLED_SECRET.pattern(), 1), true);
static_assert(LABELS.whole && !LABELS.overflow);
constexpr FoldedWords LABELS_BY_FIRST_BYTE(LABELS);
constexpr facts::CharClass LABEL_CHARS =
    facts::chars_of(facts::group(LABELLED_SECRET.pattern(), 1), true);

// ---------------------------------------------------------------------------
// ENV_SECRET: a name of parts joined by "_", one of which is a word of the
// rule.

constexpr std::string_view ENV_NAME = facts::group(ENV_SECRET.pattern(), 1);
constexpr facts::CharClass ENV_NAME_CHARS = facts::chars_of(ENV_NAME, true);

// The byte that joins a name's parts, the last of the repeated first part.
constexpr char PART_JOINER = facts::inner(facts::part(ENV_NAME, 0)).back();
static_assert(ENV_NAME_CHARS.contains(PART_JOINER));

// Whether a name lacks a part: it starts or ends with the joiner or holds
// two in a row. The rule's parts are never empty, and its "\b" lets no
// shorter name inside a run of name characters match instead.
bool lacks_a_part(std::string_view name) {
  constexpr char TWO_JOINERS[] = {PART_JOINER, PART_JOINER};
  return name.front() == PART_JOINER || name.back() == PART_JOINER ||
         name.find(std::string_view(TWO_JOINERS, 2)) != NPOS;
}

// A name holds one of the rule's words when it holds one of those that
// hold no other.
constexpr facts::Words ENV_WORDS = facts::core_words(facts::words(facts::part(ENV_NAME, 1), true));
static_assert(ENV_WORDS.count > 0 && !ENV_WORDS.overflow);

// The bytes the words' first letters can start with under case folding.
constexpr std::array<bool, 256> first_bytes_of(const facts::Words& words) {
  std::array<bool, 256> first{};
  for (std::size_t byte = 0; byte < 256; ++byte) {
    for (std::size_t i = 0; i < words.count; ++i) {
      first[byte] = first[byte] || may_start_folded(words[i][0], static_cast<unsigned char>(byte));
    }
  }
  return first;
}

constexpr FoldedWords ENV_WORDS_BY_FIRST_BYTE(ENV_WORDS);

// Whether a name can hold one of the rule's words: one pass over the name,
// which spells only the words that can start at each byte.
bool may_hold_secret_word(std::string_view name) {
  // Each letter of a word takes a byte at least.
  for (std::size_t i = 0; i + ENV_WORDS.shortest() <= name.size(); ++i) {
    if (ENV_WORDS_BY_FIRST_BYTE.spelled_at(name, i) != 0) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// URL_USERINFO: a scheme of a letter and then scheme characters, "://", the
// user information, and "@".

constexpr std::string_view SCHEME = facts::group(URL_USERINFO.pattern(), 1);
constexpr bool URL_FOLDS = facts::folds_case(URL_USERINFO.pattern());
// Part 0 is the "\b".
constexpr facts::CharClass SCHEME_FIRST = facts::chars_of(facts::part(SCHEME, 1), URL_FOLDS);
constexpr facts::CharClass SCHEME_CHARS = facts::chars_of(facts::part(SCHEME, 2), URL_FOLDS);
constexpr facts::Words SCHEME_END = facts::words(facts::after_part(SCHEME, 2), URL_FOLDS);
static_assert(SCHEME_END.whole && SCHEME_END.count == 1 && SCHEME_END[0].size() > 1);
constexpr facts::CharClass USERINFO_CHARS =
    facts::chars_of(facts::group(URL_USERINFO.pattern(), 2), URL_FOLDS);
constexpr facts::Words USERINFO_END = facts::words(facts::group(URL_USERINFO.pattern(), 3), false);
static_assert(USERINFO_END.whole && USERINFO_END.count == 1 && USERINFO_END[0].size() == 1);

// Whether the user information after the scheme's end at `end` can be
// followed by its end mark: it runs to the first character outside its
// class (checked here for ASCII only, which can only keep more candidates).
bool has_userinfo_at(std::string_view text, std::size_t end) {
  static constexpr ByteSet USERINFO_STOPS = byte_set_outside(USERINFO_CHARS);
  std::size_t stop = USERINFO_STOPS.find_in(text, end);
  return stop != NPOS && stop > end && text[stop] == USERINFO_END[0][0];
}

// ---------------------------------------------------------------------------
// BEARER_TOKEN and BASIC_CREDENTIALS: a scheme word, white space, and
// credentials of at least so many characters from a class.

struct SchemeWord {
  facts::Words word;
  facts::CharClass credentials;
  std::size_t min_credentials;
};

constexpr SchemeWord scheme_word_of(const Rule& rule) {
  std::string_view pattern = rule.pattern();
  bool fold = facts::folds_case(pattern);
  // The credentials follow group 2, the white space.
  std::string_view rest = facts::after_part(facts::body(pattern), 2);
  return {facts::words(facts::group(pattern, 1), fold), facts::chars_of(rest, fold),
          facts::min_chars(rest)};
}

// The next place at or after `pos` where the scheme word is followed by
// white space and then by credentials.
std::optional<Candidate> next_scheme_word(std::string_view text, std::size_t pos,
                                          const SchemeWord& scheme, const ByteSet& first) {
  std::string_view word = scheme.word[0];
  for (std::size_t start = first.find_in(text, pos); start != NPOS;
       start = first.find_in(text, start + 1)) {
    std::size_t length = folded_word_at(text, start, word);
    if (length == 0) continue;
    std::size_t token = start + length;
    std::size_t blanks = 0;
    for (std::size_t space = white_space_at(text, token); space != 0;
         space = white_space_at(text, token)) {
      token += space;
      ++blanks;
    }
    if (blanks == 0) continue;
    std::size_t chars = 0;
    while (chars < scheme.min_credentials) {
      std::size_t next = char_in_class_at(text, token, scheme.credentials);
      if (next == 0) break;
      token += next;
      ++chars;
    }
    if (chars == scheme.min_credentials) return at(text, start);
  }
  return std::nullopt;
}

// The bytes a folded word's first letter can start with.
constexpr ByteSet first_byte_set(const facts::Words& words) {
  std::array<bool, 256> first = first_bytes_of(words);
  std::array<char, 256> bytes{};
  std::size_t count = 0;
  for (std::size_t b = 0; b < 256; ++b) {
    if (first[b]) bytes[count++] = static_cast<char>(b);
  }
  return ByteSet(std::string_view(bytes.data(), count));
}

constexpr SchemeWord BEARER = scheme_word_of(BEARER_TOKEN);
constexpr SchemeWord BASIC = scheme_word_of(BASIC_CREDENTIALS);
static_assert(BEARER.word.whole && BEARER.word.count == 1 && BEARER.min_credentials > 0);
static_assert(BASIC.word.whole && BASIC.word.count == 1 && BASIC.min_credentials > 0);
constexpr ByteSet BEARER_FIRST = first_byte_set(BEARER.word);
constexpr ByteSet BASIC_FIRST = first_byte_set(BASIC.word);

// ---------------------------------------------------------------------------
// AUTH_HEADER: a header name before white space and ":".

constexpr facts::Words HEADER_NAMES = facts::words(facts::group(AUTH_HEADER.pattern(), 1), true);
static_assert(HEADER_NAMES.whole && !HEADER_NAMES.overflow);
constexpr char HEADER_SEPARATOR = facts::words(facts::part(facts::group(AUTH_HEADER.pattern(), 2), 1), false)[0][0];
constexpr ByteSet HEADER_SEPARATORS{std::string_view(&HEADER_SEPARATOR, 1)};

// The bytes a header name can end with.
constexpr std::array<bool, 256> last_bytes_of(const facts::Words& words) {
  std::array<bool, 256> last{};
  for (std::size_t i = 0; i < words.count; ++i) {
    char c = words[i].back();
    last[static_cast<unsigned char>(c)] = true;
    if (c >= 'a' && c <= 'z') last[static_cast<unsigned char>(c - 'a' + 'A')] = true;
    std::string_view folding = folding_letter_of(c);
    if (!folding.empty()) last[static_cast<unsigned char>(folding.back())] = true;
  }
  return last;
}

// ---------------------------------------------------------------------------
// JSON_STRING_FIELD: the blanks around its colon.

constexpr facts::CharClass JSON_BLANKS =
    facts::chars_of(facts::part(facts::group(JSON_STRING_FIELD.pattern(), 2), 0), false);

bool is_json_blank(char c) { return JSON_BLANKS.contains(c); }

constexpr char JSON_COLON =
    facts::words(facts::part(facts::group(JSON_STRING_FIELD.pattern(), 2), 1), false)[0][0];
constexpr ByteSet JSON_COLONS{std::string_view(&JSON_COLON, 1)};

// ---------------------------------------------------------------------------
// INVISIBLE_CHARS: one character of a class of code point ranges.

constexpr facts::Ranges INVISIBLE = facts::class_ranges(INVISIBLE_CHARS.pattern());
static_assert(!INVISIBLE.unreadable && INVISIBLE.count > 0);

// The lead bytes of every character of the ranges.
constexpr ByteSet invisible_leads() {
  std::array<bool, 256> leads{};
  for (std::size_t r = 0; r < INVISIBLE.count; ++r) {
    unsigned char first = static_cast<unsigned char>(facts::detail::encode(INVISIBLE.first[r]).bytes[0]);
    unsigned char last = static_cast<unsigned char>(facts::detail::encode(INVISIBLE.last[r]).bytes[0]);
    for (unsigned lead = first; lead <= last; ++lead) leads[lead] = true;
  }
  std::array<char, 256> bytes{};
  std::size_t count = 0;
  for (std::size_t b = 0; b < 256; ++b) {
    if (leads[b]) bytes[count++] = static_cast<char>(b);
  }
  return ByteSet(std::string_view(bytes.data(), count));
}

constexpr ByteSet INVISIBLE_LEADS = invisible_leads();

bool is_invisible(char32_t c) {
  for (std::size_t r = 0; r < INVISIBLE.count; ++r) {
    if (c >= INVISIBLE.first[r] && c <= INVISIBLE.last[r]) return true;
  }
  return false;
}

std::optional<Candidate> next_invisible_char(std::string_view text, std::size_t pos) {
  std::size_t i = INVISIBLE_LEADS.find_if(text, pos, [text](std::size_t at) {
    if (byte_at(text, at) >= 0x80 && utf8::well_formed_length(text, at) == 0) return false;
    return is_invisible(utf8::decode_at(text, at));
  });
  if (i == NPOS) return std::nullopt;
  return Candidate{i, i + utf8::char_length_at(text, i), Candidate::Kind::CERTAIN};
}

std::optional<Candidate> next_json_key(std::string_view text, std::size_t pos) {
  // A colon right after another has no key before it.
  for (std::size_t colon = text.find(JSON_COLON, pos); colon != NPOS;
       colon = text.find(JSON_COLON, run_end(text, colon + 1, JSON_COLON))) {
    std::size_t key_end = colon;
    while (key_end > pos && is_json_blank(text[key_end - 1])) --key_end;
    // The closing quote of the key, with an opening one at or after `pos`.
    if (key_end < pos + 2 || text[key_end - 1] != '"') continue;
    std::size_t value = colon + 1;
    while (value < text.size() && is_json_blank(text[value])) ++value;
    if (value == text.size() || text[value] != '"') continue;
    // A key literal holds no line break: its opening quote is on this line.
    std::size_t line = key_end - 1;
    while (line > pos && text[line - 1] != '\r' && text[line - 1] != '\n') --line;
    std::size_t opening = text.find('"', line);
    if (opening < key_end - 1) return Candidate{opening, opening + 1, Candidate::Kind::SEARCH};
  }
  return std::nullopt;
}

constexpr std::span<const Rule> PEM_RULES(&PEM_PRIVATE_KEY, 1);
constexpr PrefixFinder<prefix_word_count(PEM_RULES)> PEM_BOUNDARIES(PEM_RULES);
static_assert(PEM_BOUNDARIES.complete());

std::optional<Candidate> next_pem_boundary(std::string_view text, std::size_t pos) {
  std::optional<Candidate> boundary = PEM_BOUNDARIES.next(text, pos);
  if (boundary) boundary->kind = Candidate::Kind::SEARCH;
  return boundary;
}

constexpr ByteSet SCHEME_END_STARTS{SCHEME_END[0].substr(0, 1)};

std::optional<Candidate> next_url_scheme(std::string_view text, std::size_t pos) {
  const std::string_view end_mark = SCHEME_END[0];
  for (std::size_t colon = text.find(end_mark[0], pos); colon != NPOS;
       colon = text.find(end_mark[0], colon + 1)) {
    // Only the last byte of a run of the mark's first byte can start it.
    colon = run_end(text, colon + 1, end_mark[0]) - 1;
    if (!text.substr(colon).starts_with(end_mark) ||
        !has_userinfo_at(text, colon + end_mark.size())) {
      continue;
    }
    std::size_t run = colon;
    while (std::size_t length = char_in_class_before(text, pos, run, SCHEME_CHARS)) run -= length;
    for (std::size_t i = run; i < colon; i += utf8::char_length_at(text, i)) {
      if (char_in_class_at(text, i, SCHEME_FIRST) != 0 && !is_word_char_before(text, i)) {
        return Candidate{i, colon + 1};
      }
    }
  }
  return std::nullopt;
}

constexpr std::span<const Rule> QUERY_RULES(&QUERY_SECRET, 1);
constexpr PrefixFinder<prefix_word_count(QUERY_RULES)> QUERY_PARAMETERS(QUERY_RULES);
static_assert(QUERY_PARAMETERS.complete());

std::optional<Candidate> next_auth_header_name(std::string_view text, std::size_t pos) {
  static constexpr std::array<bool, 256> LAST = last_bytes_of(HEADER_NAMES);
  // A separator right after another has no name before it.
  for (std::size_t colon = text.find(HEADER_SEPARATOR, pos); colon != NPOS;
       colon = text.find(HEADER_SEPARATOR, run_end(text, colon + 1, HEADER_SEPARATOR))) {
    std::size_t name_end = white_space_run_start(text, colon);
    if (name_end <= pos || !LAST[byte_at(text, name_end - 1)]) continue;
    // Every name that ends here, earliest first; a name may end in another.
    std::size_t first = NPOS;
    std::size_t second = NPOS;
    for (std::size_t i = 0; i < HEADER_NAMES.count; ++i) {
      std::size_t start = folded_word_ending_at(text, pos, name_end, HEADER_NAMES[i]);
      if (start == NPOS || start == first) continue;
      if (start < first) {
        second = first;
        first = start;
      } else if (start < second) {
        second = start;
      }
    }
    if (first == NPOS) continue;
    return Candidate{first, second != NPOS ? second : colon + 1};
  }
  return std::nullopt;
}

std::optional<Candidate> next_bearer_word(std::string_view text, std::size_t pos) {
  return next_scheme_word(text, pos, BEARER, BEARER_FIRST);
}

std::optional<Candidate> next_basic_word(std::string_view text, std::size_t pos) {
  return next_scheme_word(text, pos, BASIC, BASIC_FIRST);
}

std::optional<Candidate> next_secret_label(std::string_view text, std::size_t pos) {
  for (std::optional<Separator> separator = next_separator(text, pos); separator;
       separator = separator_after(text, *separator)) {
    std::size_t reach = separator->name_end;
    for (std::size_t chars = 0; chars < LABELS.longest(); ++chars) {
      std::size_t length = char_in_class_before(text, pos, reach, LABEL_CHARS);
      if (length == 0) break;
      reach -= length;
    }
    // A label starts a word: no word character stands before it. Each of
    // its letters takes a byte at least.
    for (std::size_t start = reach; start + LABELS.shortest() <= separator->name_end;
         start += utf8::char_length_at(text, start)) {
      if (!is_word_char_before(text, start) &&
          LABELS_BY_FIRST_BYTE.spelled_between(text, start, separator->name_end)) {
        return at(text, start);
      }
    }
  }
  return std::nullopt;
}

std::optional<Candidate> next_env_name(std::string_view text, std::size_t pos) {
  for (std::optional<Separator> separator = next_separator(text, pos); separator;
       separator = separator_after(text, *separator)) {
    std::size_t start = separator->name_end;
    while (std::size_t length = char_in_class_before(text, 0, start, ENV_NAME_CHARS)) {
      start -= length;
    }
    std::string_view name = text.substr(start, separator->name_end - start);
    if (start >= pos && !name.empty() && !lacks_a_part(name) && may_hold_secret_word(name)) {
      return Candidate{start, separator->at + 1};
    }
  }
  return std::nullopt;
}

constexpr PrefixFinder<prefix_word_count(VENDOR_KEYS)> VENDOR_PREFIXES(VENDOR_KEYS);
static_assert(VENDOR_PREFIXES.complete());

}  // namespace

constinit const CandidateFinder INVISIBLE_CHAR_FINDER{next_invisible_char, &INVISIBLE_LEADS};
constinit const CandidateFinder JSON_KEY_FINDER{next_json_key, &JSON_COLONS};
constinit const CandidateFinder PEM_BOUNDARY_FINDER{next_pem_boundary, &PEM_BOUNDARIES.anchors()};
constinit const CandidateFinder URL_SCHEME_FINDER{next_url_scheme, &SCHEME_END_STARTS};
constinit const CandidateFinder QUERY_PARAMETER_FINDER = PREFIX_CANDIDATES<QUERY_PARAMETERS>;
constinit const CandidateFinder AUTH_HEADER_NAME_FINDER{next_auth_header_name, &HEADER_SEPARATORS};
constinit const CandidateFinder BEARER_WORD_FINDER{next_bearer_word, &BEARER_FIRST};
constinit const CandidateFinder BASIC_WORD_FINDER{next_basic_word, &BASIC_FIRST};
constinit const CandidateFinder SECRET_LABEL_FINDER{next_secret_label, &SEPARATORS};
constinit const CandidateFinder ENV_NAME_FINDER{next_env_name, &SEPARATORS};
constinit const CandidateFinder VENDOR_PREFIX_FINDER = PREFIX_CANDIDATES<VENDOR_PREFIXES>;

}  // namespace qor
