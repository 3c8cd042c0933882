#include "qor-sanitize/candidates.h"

#include <array>
#include <cstring>

#include "qor-sanitize/unicode_sets.h"
#include "qor-sanitize/utf8.h"

namespace qor {
namespace {

constexpr std::size_t NPOS = std::string_view::npos;

// Under "(?i)" RE2 folds exactly two non-ASCII characters onto ASCII letters.
constexpr std::string_view LONG_S = "\u017F";  // s
constexpr std::string_view KELVIN = "\u212A";  // k

unsigned char byte_at(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
}

char ascii_lower(unsigned char c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

// Length of the text at `i` that spells `word` (lower-case ASCII) under
// simple case folding, or 0.
std::size_t folded_word_at(std::string_view text, std::size_t i, std::string_view word) {
  std::size_t start = i;
  for (char letter : word) {
    if (i >= text.size()) return 0;
    if (ascii_lower(byte_at(text, i)) == letter) {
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

// First position at or after `pos` where `word` starts under case folding.
std::size_t find_folded_word(std::string_view text, std::size_t pos, std::string_view word) {
  for (std::size_t i = pos; i < text.size(); ++i) {
    if (folded_word_at(text, i, word) != 0) return i;
  }
  return NPOS;
}

std::optional<Candidate> at(std::string_view text, std::size_t start) {
  return Candidate{start, start + utf8::char_length_at(text, start)};
}

bool is_scheme_char(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '.' || c == '-';
}

bool is_ascii_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Byte length of a scheme character (a folding letter counts) ending at `end`.
std::size_t scheme_char_before(std::string_view text, std::size_t pos, std::size_t end) {
  if (end > pos && is_scheme_char(byte_at(text, end - 1))) return 1;
  for (std::string_view letter : {LONG_S, KELVIN}) {
    if (end >= pos + letter.size() && text.substr(0, end).ends_with(letter)) return letter.size();
  }
  return 0;
}

bool is_scheme_letter_at(std::string_view text, std::size_t i) {
  return is_ascii_letter(byte_at(text, i)) || text.substr(i).starts_with(LONG_S) ||
         text.substr(i).starts_with(KELVIN);
}

// Whether the user information after "://" at `colon` can end in "@": it
// runs to the first "/", "@" or white space (checked here for ASCII only,
// which can only keep more candidates).
bool has_userinfo_at(std::string_view text, std::size_t colon) {
  std::size_t end = text.find_first_of("/@ \t\n\v\f\r", colon + 3);
  return end != NPOS && end > colon + 3 && text[end] == '@';
}

bool follows_non_word(std::string_view text, std::size_t i) {
  return i == 0 || !is_word_char(utf8::decode_at(text, utf8::previous_char_start(text, i)));
}

}  // namespace

std::optional<Candidate> next_invisible_char(std::string_view text, std::size_t pos) {
  for (std::size_t i = pos; i < text.size(); ++i) {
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
    if (invisible) return at(text, i);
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
  for (std::size_t colon = text.find("://", pos); colon != NPOS;
       colon = text.find("://", colon + 1)) {
    if (!has_userinfo_at(text, colon)) continue;
    std::size_t run = colon;
    while (std::size_t length = scheme_char_before(text, pos, run)) run -= length;
    for (std::size_t i = run; i < colon; i += utf8::char_length_at(text, i)) {
      if (is_scheme_letter_at(text, i) && follows_non_word(text, i)) return Candidate{i, colon + 1};
    }
  }
  return std::nullopt;
}

std::optional<Candidate> next_query_separator(std::string_view text, std::size_t pos) {
  std::size_t start = text.find_first_of("?&", pos);
  if (start == NPOS) return std::nullopt;
  return at(text, start);
}

std::optional<Candidate> next_auth_header_name(std::string_view text, std::size_t pos) {
  for (std::size_t i = pos; i < text.size(); ++i) {
    char first = ascii_lower(byte_at(text, i));
    if (first != 'a' && first != 'c') continue;
    std::size_t prefix = 0;
    if (folded_word_at(text, i, "author")) {
      prefix = i >= pos + 6 && folded_word_at(text, i - 6, "proxy-") ? 6 : 0;
    } else if (folded_word_at(text, i, "coo")) {
      for (std::size_t length : {4, 5}) {
        if (i >= pos + length && folded_word_at(text, i - length, "set-") == length)
          prefix = length;
      }
    } else {
      continue;
    }
    return at(text, i - prefix);
  }
  return std::nullopt;
}

std::optional<Candidate> next_bearer_word(std::string_view text, std::size_t pos) {
  std::size_t start = find_folded_word(text, pos, "bearer");
  if (start == NPOS) return std::nullopt;
  return at(text, start);
}

std::optional<Candidate> next_basic_word(std::string_view text, std::size_t pos) {
  std::size_t start = find_folded_word(text, pos, "basic");
  if (start == NPOS) return std::nullopt;
  return at(text, start);
}

std::optional<Candidate> next_vendor_prefix(std::string_view text, std::size_t pos) {
  static constexpr std::array<std::string_view, 8> FIXED_PREFIXES = {
      "sk-", "xai-", "github_pat_", "glpat-", "npm_", "AKIA", "ASIA", "AIza"};
  for (std::size_t i = pos; i < text.size(); ++i) {
    unsigned char c = byte_at(text, i);
    if (c != 's' && c != 'x' && c != 'g' && c != 'n' && c != 'A') continue;
    std::string_view rest = text.substr(i);
    for (std::string_view prefix : FIXED_PREFIXES) {
      if (rest.starts_with(prefix)) return at(text, i);
    }
    bool one_of_set = (rest.size() >= 4 && rest.starts_with("gh") &&
                       std::strchr("pousr", rest[2]) != nullptr && rest[3] == '_') ||
                      (rest.size() >= 5 && rest.starts_with("xox") &&
                       std::strchr("baprs", rest[3]) != nullptr && rest[4] == '-');
    if (one_of_set) return at(text, i);
  }
  return std::nullopt;
}

}  // namespace qor
