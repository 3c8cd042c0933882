// Fuzzes the whole message path: the bytes of one input line in, the bytes
// the loop writes for it out, through the same function the loop calls.
//
// A line that is not valid UTF-8 stops the loop and gets no reply. For
// every other line:
// - a line gets a reply exactly when it parses to a value that is not an
//   object, to an object whose "jsonrpc" is not "2.0", or to an object with
//   an "id"; nothing else is ever answered;
// - a reply is one line: compact JSON followed by a single line feed, with
//   no white space between tokens, strings escaped only where they must be,
//   no object holding a key twice, and valid UTF-8 throughout;
// - a reply begins with "jsonrpc":"2.0" and then the request's id as the
//   writer renders it (null when the message is not an object or has none),
//   followed by "result" or "error";
// - the same line gets the same reply when it comes again.
// Crashes, sanitizer reports and hangs are findings of libFuzzer itself.
//
// The handlers read the environment and the operator's files, so the fuzzer
// first builds a fixed world of its own in a temporary directory and points
// every variable there: the operator's real files are never read.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "qor-companion/settings.h"
#include "qor-companion/stdio_loop.h"
#include "qor-contracts/json.h"
#include "qor-text/unicode_text.h"

namespace {

namespace fs = std::filesystem;

fs::path& world_dir() {
  static fs::path dir;
  return dir;
}

void write_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(),
                                              static_cast<std::streamsize>(bytes.size()));
}

void remove_world() {
  std::error_code ignored;
  fs::remove_all(world_dir(), ignored);
}

// A home with an SSH configuration and both memory files, memory switched
// on; every other variable the server reads is unset.
void build_world() {
  std::string dir = (fs::temp_directory_path() / "qor-message-fuzzer-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) std::abort();
  world_dir() = dir;
  std::atexit(remove_world);
  write_file(world_dir() / ".ssh/config", "Host bastion\nHost web1 web2\nHost *\n");
  write_file(world_dir() / "memory/PROFILE.md", "prefers short answers\n");
  write_file(world_dir() / "memory/VOLATILE.md", "password=hunter2 during the move\n");
  for (const qor::SettingVariable& variable : qor::SETTING_VARIABLES) {
    ::unsetenv(variable.name.data());
  }
  ::setenv("HOME", dir.c_str(), 1);
  ::setenv("QOR_MEMORY", "1", 1);
  ::setenv("QOR_MEMORY_DIR", (world_dir() / "memory").c_str(), 1);
}

// Checks one JSON text in the server's compact form.
class CompactJson {
 public:
  explicit CompactJson(std::string_view text) : text_(text) {}

  bool valid() { return value(0) && pos_ == text_.size(); }

 private:
  // Deeper than any reply can be, however deep the request's id.
  static constexpr int MAX_DEPTH = 300;

  bool value(int depth) {
    if (depth > MAX_DEPTH || pos_ >= text_.size()) return false;
    switch (text_[pos_]) {
      case '{': return object(depth);
      case '[': return array(depth);
      case '"': return string(nullptr);
      case 't': return literal("true");
      case 'f': return literal("false");
      case 'n': return literal("null");
      default: return number();
    }
  }

  bool object(int depth) {
    ++pos_;
    if (take('}')) return true;
    std::set<std::string_view> keys;
    do {
      std::string_view key;
      if (!string(&key) || !keys.insert(key).second || !take(':') || !value(depth + 1)) {
        return false;
      }
    } while (take(','));
    return take('}');
  }

  bool array(int depth) {
    ++pos_;
    if (take(']')) return true;
    do {
      if (!value(depth + 1)) return false;
    } while (take(','));
    return take(']');
  }

  // Only the escapes the writer must use: the quotation mark, the reverse
  // solidus, the five short control escapes, and \u00xx in lower-case hex
  // for the other control characters.
  bool string(std::string_view* raw) {
    std::size_t begin = pos_++;
    while (pos_ < text_.size()) {
      auto c = static_cast<unsigned char>(text_[pos_++]);
      if (c == '"') {
        if (raw) *raw = text_.substr(begin, pos_ - begin);
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\' && !escape()) return false;
    }
    return false;
  }

  bool escape() {
    if (pos_ >= text_.size()) return false;
    char c = text_[pos_++];
    if (std::string_view("\"\\btnfr").find(c) != std::string_view::npos) return true;
    if (c != 'u' || text_.substr(pos_, 2) != "00" || pos_ + 4 > text_.size()) return false;
    int code = 0;
    for (char digit : text_.substr(pos_ + 2, 2)) {
      std::size_t d = std::string_view("0123456789abcdef").find(digit);
      if (d == std::string_view::npos) return false;
      code = code * 16 + static_cast<int>(d);
    }
    pos_ += 4;
    return code < 0x20 && code != '\b' && code != '\t' && code != '\n' && code != '\f' &&
           code != '\r';
  }

  bool number() {
    take('-');
    if (!take('0')) {
      if (!peek_digit() || text_[pos_] == '0') return false;
      digits();
    }
    if (take('.') && !digits()) return false;
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    return true;
  }

  bool digits() {
    std::size_t begin = pos_;
    while (peek_digit()) ++pos_;
    return pos_ > begin;
  }

  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  bool peek_digit() const { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; }

  bool take(char c) {
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// What the request line asks for, as the message rules read it.
struct Expectation {
  bool reply = false;
  std::string id = "null";  // as the writer renders it
};

Expectation expectation_for(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  qor::Expected<qor::JsonDocument, qor::NotJson> message = qor::parse_json(qor::trim_white_space(line));
  Expectation expected;
  if (!message) return expected;
  qor::JsonView root = message->root();
  if (!root.is_object()) {
    expected.reply = true;
    return expected;
  }
  std::optional<qor::JsonView> id = root.find("id");
  if (id) expected.id = qor::write_json(*id);
  std::optional<qor::JsonView> jsonrpc = root.find("jsonrpc");
  bool versioned = jsonrpc && jsonrpc->is_string() && jsonrpc->as_string() == "2.0";
  expected.reply = !versioned || id.has_value();
  return expected;
}

// The bytes the loop writes for the line.
std::string answer(std::string_view line) {
  std::string written;
  std::string buffer;
  auto collect = [&written](std::string_view bytes) {
    written += bytes;
    return true;
  };
  if (!qor::answer_line(line, buffer, collect)) std::abort();
  return written;
}

bool is_reply_to(std::string_view reply, const Expectation& expected) {
  if (!reply.ends_with('\n')) return false;
  reply.remove_suffix(1);
  std::string head = R"({"jsonrpc":"2.0","id":)" + expected.id + ",";
  std::string_view rest = reply.substr(std::min(head.size(), reply.size()));
  return reply.starts_with(head) &&
         (rest.starts_with(R"("result":)") || rest.starts_with(R"("error":)")) &&
         qor::is_valid_utf8(reply) && CompactJson(reply).valid();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  build_world();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view line = input.substr(0, input.find('\n'));
  if (!qor::is_valid_utf8(line)) {
    std::string buffer;
    bool wrote = false;
    auto note = [&wrote](std::string_view) { return wrote = true; };
    if (qor::answer_line(line, buffer, note) || wrote) std::abort();
    return 0;
  }

  std::string reply = answer(line);
  Expectation expected = expectation_for(line);
  if (reply.empty() == expected.reply) std::abort();
  if (!reply.empty() && !is_reply_to(reply, expected)) std::abort();
  if (answer(line) != reply) std::abort();
  return 0;
}
