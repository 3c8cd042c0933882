#include "qor-sanitize/pattern_syntax.h"

#include "qor-sanitize/unicode_sets.h"

namespace qor {
namespace {

constexpr std::string_view BOUNDARY = "\\b";

std::string_view take_flags(std::string_view* pattern) {
  if (!pattern->starts_with("(?")) return {};
  std::size_t close = pattern->find(')');
  std::string_view flags = pattern->substr(0, close + 1);
  if (flags.find(':') != std::string_view::npos) return {};
  pattern->remove_prefix(flags.size());
  return flags;
}

// Removes a "\b" that opens the pattern or its first group; the group's
// parenthesis moves to `body`.
bool take_leading_boundary(std::string_view* pattern, std::string* body) {
  if (pattern->starts_with(BOUNDARY)) {
    pattern->remove_prefix(BOUNDARY.size());
    return true;
  }
  if (pattern->starts_with("(\\b")) {
    pattern->remove_prefix(1 + BOUNDARY.size());
    body->push_back('(');
    return true;
  }
  return false;
}

bool take_trailing_boundary(std::string_view* pattern) {
  if (!pattern->ends_with(BOUNDARY)) return false;
  std::size_t backslashes = 0;
  for (std::size_t i = pattern->size() - BOUNDARY.size(); i > 0 && (*pattern)[i - 1] == '\\'; --i) {
    ++backslashes;
  }
  if (backslashes % 2 != 0) return false;
  pattern->remove_suffix(BOUNDARY.size());
  return true;
}

// Rewrites the escapes RE2 reads differently; copies everything else.
bool rewrite_escapes(std::string_view pattern, std::string* out) {
  bool in_class = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c != '\\') {
      if (c == '[') in_class = true;
      if (c == ']') in_class = false;
      out->push_back(c);
      continue;
    }
    if (i + 1 == pattern.size()) return false;
    char escaped = pattern[++i];
    switch (escaped) {
      case 's':
        if (!in_class) out->push_back('[');
        out->append(WHITE_SPACE_CLASS);
        if (!in_class) out->push_back(']');
        break;
      case 'S':
        if (in_class) return false;
        out->append("[^").append(WHITE_SPACE_CLASS).append("]");
        break;
      case 'u':
        out->append("\\x");
        break;
      case 'b':
        return false;
      default:
        out->push_back('\\');
        out->push_back(escaped);
    }
  }
  return true;
}

}  // namespace

std::optional<Re2Pattern> translate_pattern(std::string_view pattern) {
  Re2Pattern result;
  result.flags = take_flags(&pattern);
  result.leading_word_boundary = take_leading_boundary(&pattern, &result.body);
  result.trailing_word_boundary = take_trailing_boundary(&pattern);
  if (!rewrite_escapes(pattern, &result.body)) return std::nullopt;
  return result;
}

}  // namespace qor
