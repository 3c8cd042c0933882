#include "qor-sanitize/internal/head_redaction.h"

#include <algorithm>

#include "qor-sanitize/internal/candidates.h"
#include "qor-sanitize/internal/redact.h"
#include "qor-text/unicode_text.h"

namespace qor {
namespace {

constexpr std::size_t NPOS = std::string_view::npos;

// The first head tried holds this many bytes per character asked for, and
// each next one is this many times the last cut. A head of more than half
// the text saves too little to be worth a try.
constexpr std::size_t FIRST_HEAD_BYTES_PER_CHAR = 4;
constexpr std::size_t HEAD_GROWTH = 8;

// What may open the line after a cut. None of these is white space (which
// would continue a separator, a YAML block line or a pair's name before its
// value line), a letter or a digit (a label, a name or a token), a token
// character among "._~+/=-" (a flag's "--" too), a separator or a quote. No
// rule starts a match with one of them and rewrites it, so it stays the
// first character after the cut through every pass.
constexpr ByteSet LINE_OPENERS("!#$%&()*,;<>?@[\\]^`{|}");

bool is_invisible(std::string_view text, std::size_t pos) {
  return INVISIBLE_CHAR_FINDER.next(text.substr(pos, utf8::char_length_at(text, pos)), 0).has_value();
}

// Whether the last character of `head` that is neither white space nor
// removed as invisible is a separator, which would take the next line as
// its value. The passes never leave a separator where another character
// ended the line.
bool ends_in_separator(std::string_view head) {
  for (std::size_t end = head.size(); end > 0;) {
    std::size_t start = utf8::previous_char_start(head, end);
    char32_t c = utf8::decode_at(head, start);
    if (!is_white_space(c) && !is_invisible(head, start)) return c == ':' || c == '=';
    end = start;
  }
  return false;
}

// The first cut at or after `from`: the offset just after a line break
// that has a line opener after it and no separator before it; NPOS when
// there is none.
std::size_t next_cut(std::string_view text, std::size_t from) {
  for (std::size_t line_break = text.find('\n', from - 1);
       line_break != NPOS && line_break + 1 < text.size();
       line_break = text.find('\n', line_break + 1)) {
    std::size_t cut = line_break + 1;
    if (LINE_OPENERS.contains(text[cut]) && !ends_in_separator(text.substr(0, cut))) return cut;
  }
  return NPOS;
}

}  // namespace

std::optional<std::string> redact_head(std::string_view text, std::size_t chars,
                                       RedactionProfile profile) {
  // Within the scan limit counted in bytes, a head is within it in
  // characters too.
  std::size_t largest = std::min(text.size() / 2, SCAN_CHAR_LIMIT);
  if (chars > largest / FIRST_HEAD_BYTES_PER_CHAR) return std::nullopt;
  for (std::size_t from = std::max<std::size_t>(chars * FIRST_HEAD_BYTES_PER_CHAR, 1);;) {
    std::size_t cut = next_cut(text, from);
    if (cut == NPOS || cut > largest) return std::nullopt;
    // A redaction that no longer ends in the cut's line break ran a match
    // to the end of the head: the whole text may end it elsewhere.
    std::string head = redact(text.substr(0, cut), profile);
    if (head.ends_with('\n') && utf8::count_chars(head) >= chars) return head;
    from = cut * HEAD_GROWTH;
  }
}

}  // namespace qor
