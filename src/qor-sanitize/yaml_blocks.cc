#include "qor-sanitize/internal/yaml_blocks.h"

#include <optional>

#include "qor-sanitize/internal/key_names.h"
#include "qor-sanitize/internal/pattern_facts.h"
#include "qor-sanitize/internal/rules.h"
#include "qor-text/unicode_text.h"

namespace qor {
namespace {

constexpr std::size_t NPOS = std::string_view::npos;

// How a sensitive block header places its content lines.
struct BlockIndent {
  std::size_t base = 0;              // column where the key starts
  std::optional<std::size_t> fixed;  // set by an indentation indicator
};

std::optional<BlockIndent> sensitive_block_header(std::string_view line) {
  std::optional<RuleMatch> header = YAML_BLOCK_HEADER.search(line);
  if (!header) return std::nullopt;
  const RuleMatch& h = *header;
  std::string_view key = h[3].data() ? h[3] : h[4].data() ? h[4] : h[5];
  if (!is_sensitive_key(key)) return std::nullopt;
  BlockIndent indent;
  indent.base = h[1].size() + h[2].size();
  for (char c : h[8]) {
    if (is_ascii_digit(c)) indent.fixed = indent.base + static_cast<std::size_t>(c - '0');
  }
  return indent;
}

// A header's indicator follows its colon across white space only.
bool follows_colon(std::string_view text, std::size_t line, std::size_t indicator) {
  std::size_t end = indicator;
  while (end > line) {
    std::size_t length = white_space_before(text, end);
    if (length == 0) break;
    end -= length;
  }
  return end > line && text[end - 1] == ':';
}

bool is_blank(std::string_view line) {
  for (std::size_t pos = 0; pos < line.size(); pos += utf8::char_length_at(line, pos)) {
    if (!is_white_space(utf8::decode_at(line, pos))) return false;
  }
  return true;
}

std::size_t leading_blanks(std::string_view line) {
  std::size_t count = line.find_first_not_of(' ');
  return count == NPOS ? line.size() : count;
}

std::size_t line_end(std::string_view text, std::size_t start) {
  std::size_t end = text.find('\n', start);
  return end == NPOS ? text.size() : end;
}

// Copies the input lazily, replacing whole lines.
class LineEditor {
 public:
  explicit LineEditor(std::string_view text) : text_(text) {}

  void replace(std::size_t start, std::size_t end, std::size_t blanks, bool carriage_return) {
    if (!out_) {
      out_.emplace();
      out_->reserve(text_.size());
    }
    out_->append(text_, copied_, start - copied_);
    out_->append(blanks, ' ').append("[REDACTED]");
    if (carriage_return) out_->push_back('\r');
    copied_ = end;
  }

  std::optional<std::string> finish() {
    if (out_) out_->append(text_, copied_);
    return std::move(out_);
  }

 private:
  std::string_view text_;
  std::optional<std::string> out_;
  std::size_t copied_ = 0;
};

// Redacts the content lines of a block whose first line starts at `start`;
// returns the start of the line that ended the block, or NPOS at the end.
std::size_t redact_block(std::string_view text, std::size_t start, BlockIndent indent,
                         LineEditor* editor) {
  for (std::size_t line = start;;) {
    std::size_t end = line_end(text, line);
    std::string_view content = text.substr(line, end - line);
    bool carriage_return = content.ends_with('\r');
    if (carriage_return) content.remove_suffix(1);
    if (!is_blank(content)) {
      std::size_t blanks = leading_blanks(content);
      if (indent.fixed ? blanks < *indent.fixed : blanks <= indent.base) return line;
      if (!indent.fixed) indent.fixed = blanks;
      editor->replace(line, end, blanks, carriage_return);
    }
    if (end == text.size()) return NPOS;
    line = end + 1;
  }
}

}  // namespace

// A header holds an indicator after its colon, so only lines with one are
// matched.
constinit const ByteSet YAML_BLOCK_INDICATORS = pattern_facts::ascii_byte_set(
    pattern_facts::chars_of(pattern_facts::group(YAML_BLOCK_HEADER.pattern(), 7), false));

std::optional<std::string> redact_yaml_blocks(std::string_view text) {
  LineEditor editor(text);
  // The start of the indicator's line, and the first line break at or
  // after it, each found once however many indicators a line holds.
  std::size_t line = 0;
  std::size_t line_break = text.find('\n');
  for (std::size_t indicator = YAML_BLOCK_INDICATORS.find_in(text, 0); indicator != NPOS;
       indicator = YAML_BLOCK_INDICATORS.find_in(text, indicator + 1)) {
    if (line_break < line) line_break = text.find('\n', line);
    while (line_break < indicator) {
      line = line_break + 1;
      line_break = text.find('\n', line);
    }
    if (!follows_colon(text, line, indicator)) continue;
    std::size_t end = line_end(text, indicator);
    std::optional<BlockIndent> indent = sensitive_block_header(text.substr(line, end - line));
    if (end == text.size()) break;
    if (!indent) {
      line = end + 1;
      indicator = end;
      continue;
    }
    line = redact_block(text, end + 1, *indent, &editor);
    if (line == NPOS) break;
    indicator = line - 1;
  }
  return editor.finish();
}

}  // namespace qor
