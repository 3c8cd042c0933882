#include "qor-sanitize/yaml_blocks.h"

#include <optional>

#include "qor-sanitize/rules.h"
#include "qor-sanitize/sanitize.h"
#include "qor-sanitize/unicode_sets.h"
#include "qor-sanitize/utf8.h"

namespace qor {
namespace {

constexpr std::size_t NPOS = std::string_view::npos;

// How a sensitive block header places its content lines.
struct BlockIndent {
  std::size_t base = 0;              // column where the key starts
  std::optional<std::size_t> fixed;  // set by an indentation indicator
};

std::optional<BlockIndent> sensitive_block_header(std::string_view line) {
  RuleMatch header;
  if (!YAML_BLOCK_HEADER.find(line, 0, &header)) return std::nullopt;
  std::string_view key = header[3].data() ? header[3] : header[4].data() ? header[4] : header[5];
  if (!is_sensitive_key(key)) return std::nullopt;
  BlockIndent indent;
  indent.base = header[1].size() + header[2].size();
  for (char c : header[8]) {
    if (c >= '1' && c <= '9') indent.fixed = indent.base + static_cast<std::size_t>(c - '0');
  }
  return indent;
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

// Copies the input to `out` lazily, replacing whole lines.
class LineEditor {
 public:
  LineEditor(std::string_view text, std::string* out) : text_(text), out_(out) {}

  void replace(std::size_t start, std::size_t end, std::size_t blanks, bool carriage_return) {
    if (!edited_) {
      out_->clear();
      out_->reserve(text_.size());
      edited_ = true;
    }
    out_->append(text_.substr(copied_, start - copied_));
    out_->append(blanks, ' ').append("[REDACTED]");
    if (carriage_return) out_->push_back('\r');
    copied_ = end;
  }

  bool finish() {
    if (edited_) out_->append(text_.substr(copied_));
    return edited_;
  }

 private:
  std::string_view text_;
  std::string* out_;
  std::size_t copied_ = 0;
  bool edited_ = false;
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

bool redact_yaml_blocks(std::string_view text, std::string* out) {
  LineEditor editor(text, out);
  // A header holds "|" or ">", so only lines with one are matched.
  std::size_t line = 0;
  while (line != NPOS) {
    std::size_t indicator = text.find_first_of("|>", line);
    if (indicator == NPOS) break;
    std::size_t start = indicator;
    while (start > line && text[start - 1] != '\n') --start;
    std::size_t end = line_end(text, indicator);
    std::optional<BlockIndent> indent = sensitive_block_header(text.substr(start, end - start));
    if (end == text.size()) break;
    line = indent ? redact_block(text, end + 1, *indent, &editor) : end + 1;
  }
  return editor.finish();
}

}  // namespace qor
