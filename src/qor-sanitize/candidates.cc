#include "qor-sanitize/candidates.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "qor-text/unicode_text.h"

namespace qor {
namespace {

using namespace std::string_view_literals;

constexpr std::size_t NPOS = std::string_view::npos;

// Under "(?i)" RE2 folds exactly two non-ASCII characters onto ASCII letters.
constexpr std::string_view LONG_S = "\u017F";  // s
constexpr std::string_view KELVIN = "\u212A";  // k

unsigned char byte_at(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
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

// Length of the text at `i` that spells `word` (lower-case ASCII) under
// simple case folding, or 0.
std::size_t folded_word_at(std::string_view text, std::size_t i, std::string_view word) {
  std::size_t start = i;
  for (char letter : word) {
    if (i >= text.size()) return 0;
    if (ascii_lower(text[i]) == letter) {
      ++i;
    } else if (letter == 's' && text.substr(i).starts_with(LONG_S)) {
      i += LONG_S.size();
    } else if (letter == 'k' && text.substr(i).starts_with(KELVIN)) {
      i += KELVIN.size();
    } else {
      return 0;
    }
  }
  return i - start;
}

// First position at or after `pos` where `word` starts under case folding;
// `first` holds the bytes its first letter can start with.
std::size_t find_folded_word(std::string_view text, std::size_t pos, std::string_view word,
                             const ByteSet& first) {
  for (std::size_t i = first.find_in(text, pos); i != NPOS; i = first.find_in(text, i + 1)) {
    if (folded_word_at(text, i, word) != 0) return i;
  }
  return NPOS;
}

std::optional<Candidate> at(std::string_view text, std::size_t start) {
  return Candidate{start, start + utf8::char_length_at(text, start)};
}

// The folding letters that stand for ASCII letters under "(?i)", at `pos`.
bool is_folding_letter_at(std::string_view text, std::size_t pos) {
  return text.substr(pos).starts_with(LONG_S) || text.substr(pos).starts_with(KELVIN);
}

// Start of the run of white space that ends at `end`.
std::size_t white_space_run_start(std::string_view text, std::size_t end) {
  // Most separators follow a visible ASCII character, which is never white
  // space; every finder asks at every separator.
  if (end > 0 && byte_at(text, end - 1) > ' ' && byte_at(text, end - 1) < 0x7F) return end;
  while (std::size_t length = white_space_before(text, end)) end -= length;
  return end;
}

// Byte length of the character ending at `end` when it is an ASCII
// character that `accepts`, or a folding letter; 0 otherwise.
template <typename Accepts>
std::size_t name_char_before(std::string_view text, std::size_t end, Accepts accepts) {
  if (end == 0) return 0;
  unsigned char last = byte_at(text, end - 1);
  if (last < 0x80) return accepts(last) ? 1 : 0;
  std::size_t start = utf8::previous_char_start(text, end);
  return is_folding_letter_at(text, start) ? end - start : 0;
}

// The next "=" or ":" at or after `pos`, with the start of the white space
// before it: where a label or name that it follows must end.
struct Separator {
  std::size_t at;
  std::size_t name_end;
};

std::optional<Separator> next_separator(std::string_view text, std::size_t pos) {
  static constexpr ByteSet SEPARATORS("=:");
  std::size_t at = SEPARATORS.find_in(text, pos);
  if (at == NPOS) return std::nullopt;
  return Separator{at, white_space_run_start(text, at)};
}

// The separator after `separator` that a name can end at: not one that
// follows a separator of the same kind.
std::optional<Separator> separator_after(std::string_view text, const Separator& separator) {
  return next_separator(text, run_end(text, separator.at + 1, text[separator.at]));
}

bool is_json_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_label_char(unsigned char c) { return is_ascii_letter(c) || c == '_' || c == '-'; }
bool is_env_name_char(unsigned char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '_'; }

// The longest LABELLED_SECRET label, "client-key-data", in characters.
constexpr std::size_t LONGEST_LABEL = 15;

// `name` in lower-case ASCII, the folding letters read as the letters they
// stand for, and without the characters in `dropped`.
std::string folded_name(std::string_view name, std::string_view dropped) {
  std::string folded;
  for (std::size_t i = 0; i < name.size(); i += utf8::char_length_at(name, i)) {
    if (name.substr(i).starts_with(LONG_S)) {
      folded.push_back('s');
    } else if (name.substr(i).starts_with(KELVIN)) {
      folded.push_back('k');
    } else if (dropped.find(name[i]) == std::string_view::npos) {
      folded.push_back(ascii_lower(name[i]));
    }
  }
  return folded;
}

// Whether `word` spells a LABELLED_SECRET label, its optional "_" or "-"
// left out.
bool is_secret_label(std::string_view word) {
  static constexpr ByteSet FIRST_LETTERS("aAcCpPsStT\xC5");  // 0xC5 leads the long s
  if (word.size() < 3 || !FIRST_LETTERS.contains(word[0])) return false;
  static constexpr std::string_view LABELS[] = {
      "password", "passwd",     "pwd",          "passphrase", "secret",    "token",
      "apikey",   "accesskey",  "authorization", "authtoken",  "clientsecret",
      "credential", "cookie",   "setcookie",    "clientkey",  "clientkeydata"};
  std::string folded = folded_name(word, "-_");
  return std::find(std::begin(LABELS), std::end(LABELS), folded) != std::end(LABELS);
}

// Whether an ENV_SECRET name can hold one of the rule's words.
bool may_hold_secret_word(std::string_view name) {
  static constexpr std::string_view WORDS[] = {"secret",     "token",       "passw",
                                               "passphrase", "apikey",      "api_key",
                                               "access_key", "private_key", "credential"};
  if (name.size() < 5) return false;  // "token", the shortest word
  std::string folded = folded_name(name, "");
  for (std::string_view word : WORDS) {
    if (folded.find(word) != std::string::npos) return true;
  }
  return false;
}

bool is_scheme_char(unsigned char c) {
  return is_ascii_letter(c) || is_ascii_digit(c) || c == '+' || c == '.' || c == '-';
}

// Byte length of a scheme character (a folding letter counts) ending at `end`.
std::size_t scheme_char_before(std::string_view text, std::size_t pos, std::size_t end) {
  if (end > pos && is_scheme_char(byte_at(text, end - 1))) return 1;
  for (std::string_view letter : {LONG_S, KELVIN}) {
    if (end >= pos + letter.size() && text.substr(0, end).ends_with(letter)) return letter.size();
  }
  return 0;
}

bool is_scheme_letter_at(std::string_view text, std::size_t i) {
  return is_ascii_letter(byte_at(text, i)) || is_folding_letter_at(text, i);
}

// Whether the user information after "://" at `colon` can end in "@": it
// runs to the first "/", "@" or white space (checked here for ASCII only,
// which can only keep more candidates).
bool has_userinfo_at(std::string_view text, std::size_t colon) {
  static constexpr ByteSet USERINFO_ENDS("/@ \t\n\v\f\r");
  std::size_t end = USERINFO_ENDS.find_in(text, colon + 3);
  return end != NPOS && end > colon + 3 && text[end] == '@';
}

bool follows_non_word(std::string_view text, std::size_t i) {
  return i == 0 || !is_word_char(utf8::decode_at(text, utf8::previous_char_start(text, i)));
}

// Whether the eight characters at `pos` that the shortest credentials take
// are all in `token_chars` (ASCII) or folding letters, which "(?i)" lets
// stand for the ASCII letters of the set.
bool has_credentials_at(std::string_view text, std::size_t pos, const ByteSet& token_chars) {
  for (int chars = 0; chars < 8; ++chars) {
    if (pos == text.size()) return false;
    if (token_chars.contains(text[pos])) {
      ++pos;
    } else if (is_folding_letter_at(text, pos)) {
      pos += utf8::char_length_at(text, pos);
    } else {
      return false;
    }
  }
  return true;
}

// The next place at or after `pos` where `scheme` (lower case, starting
// with "b") is followed by white space and then by credentials.
std::optional<Candidate> next_scheme_word(std::string_view text, std::size_t pos,
                                          std::string_view scheme, const ByteSet& token_chars) {
  static constexpr ByteSet FIRST("bB");
  for (std::size_t start = find_folded_word(text, pos, scheme, FIRST); start != NPOS;
       start = find_folded_word(text, start + 1, scheme, FIRST)) {
    std::size_t token = start + folded_word_at(text, start, scheme);
    std::size_t blanks = 0;
    for (std::size_t length = white_space_at(text, token); length != 0;
         length = white_space_at(text, token)) {
      token += length;
      ++blanks;
    }
    if (blanks != 0 && has_credentials_at(text, token, token_chars)) return at(text, start);
  }
  return std::nullopt;
}

// The start of the vendor prefix whose first "-" or "_", or leading "A",
// is at `anchor`; NPOS when there is none. The byte before the anchor tells
// the prefixes apart, so one of them is checked.
std::size_t vendor_prefix_start(std::string_view text, std::size_t anchor) {
  auto spelled_at = [text](std::size_t start, std::string_view prefix) {
    return text.substr(start).starts_with(prefix) ? start : NPOS;
  };
  // The prefix that ends at the anchor.
  auto ending_at_anchor = [&](std::string_view prefix) {
    return anchor + 1 >= prefix.size() ? spelled_at(anchor + 1 - prefix.size(), prefix) : NPOS;
  };
  auto one_of = [](char c, std::string_view set) { return set.find(c) != std::string_view::npos; };
  if (text[anchor] == 'A') {
    for (std::string_view prefix : {"AKIA", "ASIA", "AIza"}) {
      if (spelled_at(anchor, prefix) != NPOS) return anchor;
    }
    return NPOS;
  }
  if (anchor == 0) return NPOS;
  char before = text[anchor - 1];
  if (text[anchor] == '-') {
    if (before == 'k') return ending_at_anchor("sk-");
    if (before == 'i') return ending_at_anchor("xai-");
    if (before == 't') return ending_at_anchor("glpat-");
    if (one_of(before, "baprs") && anchor >= 4) return spelled_at(anchor - 4, "xox");
    return NPOS;
  }
  if (before == 'b') return anchor >= 6 ? spelled_at(anchor - 6, "github_pat_") : NPOS;
  if (before == 'm') return ending_at_anchor("npm_");
  if (one_of(before, "pousr") && anchor >= 3) return spelled_at(anchor - 3, "gh");
  return NPOS;
}


}  // namespace

std::optional<Candidate> next_invisible_char(std::string_view text, std::size_t pos) {
  // Every byte that can start a character of the set.
  static constexpr ByteSet LEADS(
      "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x0B\x0C\x0E\x0F\x10\x11\x12\x13\x14\x15\x16"
      "\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F\x7F\xC2\xD8\xE2\xEF"sv);
  for (std::size_t i = LEADS.find_in(text, pos); i != NPOS; i = LEADS.find_in(text, i + 1)) {
    unsigned char c = byte_at(text, i);
    if (c < 0x80) {
      if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return at(text, i);
      continue;
    }
    std::size_t rest = text.size() - i;
    unsigned char c1 = rest > 1 ? byte_at(text, i + 1) : 0;
    unsigned char c2 = rest > 2 ? byte_at(text, i + 2) : 0;
    bool invisible =
        (c == 0xC2 && c1 <= 0x9F) || (c == 0xD8 && c1 == 0x9C) ||
        (c == 0xE2 && c1 == 0x80 && ((c2 >= 0x8B && c2 <= 0x8F) || (c2 >= 0xAA && c2 <= 0xAE))) ||
        (c == 0xE2 && c1 == 0x81 && c2 >= 0xA0 && c2 <= 0xA9) ||
        (c == 0xEF && c1 == 0xBB && c2 == 0xBF);
    if (invisible) {
      return Candidate{i, i + utf8::char_length_at(text, i), Candidate::Kind::CERTAIN};
    }
  }
  return std::nullopt;
}

std::optional<Candidate> next_json_key(std::string_view text, std::size_t pos) {
  // A colon right after another has no key before it.
  for (std::size_t colon = text.find(':', pos); colon != NPOS;
       colon = text.find(':', run_end(text, colon + 1, ':'))) {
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

std::optional<Candidate> next_pem_boundary(std::string_view text, std::size_t pos) {
  for (std::size_t i = text.find("-----", pos); i != NPOS; i = text.find("-----", i + 1)) {
    if (folded_word_at(text, i + 5, "begin")) return at(text, i);
  }
  return std::nullopt;
}

std::optional<Candidate> next_url_scheme(std::string_view text, std::size_t pos) {
  for (std::size_t colon = text.find(':', pos); colon != NPOS; colon = text.find(':', colon + 1)) {
    // Only the last colon of a run can start "://".
    colon = run_end(text, colon + 1, ':') - 1;
    if (text.size() - colon < 3 || text[colon + 1] != '/' || text[colon + 2] != '/' ||
        !has_userinfo_at(text, colon)) {
      continue;
    }
    std::size_t run = colon;
    while (std::size_t length = scheme_char_before(text, pos, run)) run -= length;
    for (std::size_t i = run; i < colon; i += utf8::char_length_at(text, i)) {
      if (is_scheme_letter_at(text, i) && follows_non_word(text, i)) return Candidate{i, colon + 1};
    }
  }
  return std::nullopt;
}

std::optional<Candidate> next_query_separator(std::string_view text, std::size_t pos) {
  static constexpr ByteSet SEPARATORS("?&");
  std::size_t start = SEPARATORS.find_in(text, pos);
  if (start == NPOS) return std::nullopt;
  return at(text, start);
}

std::optional<Candidate> next_auth_header_name(std::string_view text, std::size_t pos) {
  // A colon right after another has no name before it.
  for (std::size_t colon = text.find(':', pos); colon != NPOS;
       colon = text.find(':', run_end(text, colon + 1, ':'))) {
    std::size_t name_end = white_space_run_start(text, colon);
    // Both names end in a letter that has no folding stand-in.
    if (name_end == 0 || std::string_view("nNeE").find(text[name_end - 1]) == NPOS) continue;
    // The name and the prefix that may stand before it, each in the byte
    // lengths its folding letters allow.
    std::optional<std::size_t> name;
    std::size_t prefix = 0;
    for (std::size_t length : {13, 6, 8}) {
      std::string_view word = length == 13 ? "authorization" : "cookie";
      if (name_end < pos + length) continue;
      if (folded_word_at(text, name_end - length, word) != length) continue;
      name = name_end - length;
      std::string_view before = length == 13 ? "proxy-" : "set-";
      for (std::size_t prefix_length : {before.size(), before.size() + 1}) {
        if (*name >= pos + prefix_length &&
            folded_word_at(text, *name - prefix_length, before) == prefix_length) {
          prefix = prefix_length;
        }
      }
      break;
    }
    if (!name) continue;
    if (prefix != 0) return Candidate{*name - prefix, *name};
    return Candidate{*name, colon + 1};
  }
  return std::nullopt;
}

std::optional<Candidate> next_bearer_word(std::string_view text, std::size_t pos) {
  static constexpr ByteSet TOKEN_CHARS(
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._~+/=-");
  return next_scheme_word(text, pos, "bearer", TOKEN_CHARS);
}

std::optional<Candidate> next_basic_word(std::string_view text, std::size_t pos) {
  static constexpr ByteSet TOKEN_CHARS(
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=");
  return next_scheme_word(text, pos, "basic", TOKEN_CHARS);
}

std::optional<Candidate> next_secret_label(std::string_view text, std::size_t pos) {
  for (std::optional<Separator> separator = next_separator(text, pos); separator;
       separator = separator_after(text, *separator)) {
    std::size_t reach = separator->name_end;
    for (std::size_t chars = 0; chars < LONGEST_LABEL && reach > pos; ++chars) {
      std::size_t length = name_char_before(text, reach, is_label_char);
      if (length == 0) break;
      reach -= length;
    }
    // A label starts a word: at the start of the run or after a hyphen.
    for (std::size_t start = reach; start < separator->name_end;
         start += utf8::char_length_at(text, start)) {
      bool word_start = start == reach ? name_char_before(text, start, is_label_char) == 0 ||
                                             text[start - 1] == '-'
                                       : text[start - 1] == '-';
      std::string_view word = text.substr(start, separator->name_end - start);
      if (word_start && text[start] != '-' && is_secret_label(word)) return at(text, start);
    }
  }
  return std::nullopt;
}

std::optional<Candidate> next_env_name(std::string_view text, std::size_t pos) {
  for (std::optional<Separator> separator = next_separator(text, pos); separator;
       separator = separator_after(text, *separator)) {
    std::size_t start = separator->name_end;
    while (std::size_t length = name_char_before(text, start, is_env_name_char)) start -= length;
    if (start >= pos && start < separator->name_end &&
        may_hold_secret_word(text.substr(start, separator->name_end - start))) {
      return Candidate{start, separator->at + 1};
    }
  }
  return std::nullopt;
}

std::optional<Candidate> next_vendor_prefix(std::string_view text, std::size_t pos) {
  // Each prefix holds a "-" or "_" a few bytes in, or starts with "A",
  // bytes far rarer in ordinary text than the prefixes' first letters. Its
  // first such byte is its anchor. No prefix starts inside another one up
  // to its anchor, so the first anchor with a prefix gives the earliest
  // start, and a failed one lets the search go on after its anchor.
  static constexpr ByteSet ANCHORS("-_A");
  for (std::size_t i = ANCHORS.find_in(text, pos); i != NPOS; i = ANCHORS.find_in(text, i + 1)) {
    std::size_t start = vendor_prefix_start(text, i);
    if (start != NPOS && start >= pos) return Candidate{start, i + 1};
  }
  return std::nullopt;
}

namespace internal {

std::optional<Candidate> every_position(std::string_view text, std::size_t pos) {
  if (pos > text.size()) return std::nullopt;
  return Candidate{pos, pos + (pos < text.size() ? utf8::char_length_at(text, pos) : 1)};
}

}  // namespace internal

}  // namespace qor
