// write_json: the compact writer, for JsonValues and JsonViews alike.
#include "qor-contracts/json.h"
#include "qor-contracts/internal/json_numbers.h"
#include "qor-contracts/internal/json_string_scan.h"

#include <array>
#include <charconv>

namespace qor {
namespace {

std::string_view short_escape(char c) {
  switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\f': return "\\f";
    case '\r': return "\\r";
    default: return {};
  }
}

// Appends the compact form to `out`. With a flush function, hands `out` over
// whenever it reaches FLUSH_SIZE, so a huge value never sits whole in it.
class Writer {
 public:
  Writer(std::string& out, const JsonFlush* flush) : out_(out), flush_(flush) {}

  bool ok() const { return ok_; }

  // Runs without anything to escape are copied whole: replies are mostly
  // such runs.
  void string(std::string_view text) {
    put('"');
    const char* end = text.data() + text.size();
    for (const char* run = text.data();;) {
      const char* stop = find_string_stop(run, end, NonAscii::COPY);
      put(std::string_view(run, static_cast<std::size_t>(stop - run)));
      if (stop == end) break;
      escape(*stop);
      run = stop + 1;
    }
    put('"');
  }

  void value(const JsonValue& value) {
    using Type = JsonValue::value_t;
    switch (value.type()) {
      case Type::number_integer:
        integer(value.get<std::int64_t>());
        break;
      case Type::number_unsigned:
        integer(value.get<std::uint64_t>());
        break;
      case Type::number_float:
        put(format_json_double(value.get<double>()));
        break;
      case Type::boolean:
        put(value.get<bool>() ? "true" : "false");
        break;
      case Type::string:
        string(value.get_ref<const JsonValue::string_t&>());
        break;
      case Type::array:
        array(value.get_ref<const JsonValue::array_t&>());
        break;
      case Type::object:
        object(value.get_ref<const JsonValue::object_t&>());
        break;
      case Type::null:
      case Type::binary:
      case Type::discarded:
        put("null");
        break;
    }
  }

  void value(JsonView value) {
    switch (value.type()) {
      case JsonType::NULL_VALUE:
        put("null");
        break;
      case JsonType::BOOLEAN:
        put(value.as_bool() ? "true" : "false");
        break;
      case JsonType::SIGNED_INTEGER:
        integer(value.as_int64());
        break;
      case JsonType::UNSIGNED_INTEGER:
        integer(value.as_uint64());
        break;
      case JsonType::DOUBLE:
        put(format_json_double(value.as_double()));
        break;
      case JsonType::STRING:
        string(value.as_string());
        break;
      case JsonType::ARRAY:
        array(value.elements());
        break;
      case JsonType::OBJECT:
        object(value.members());
        break;
    }
  }

 private:
  static constexpr std::size_t FLUSH_SIZE = 64 * 1024;

  template <typename Integer>
  void integer(Integer number) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    put(std::string_view(buffer, result.ptr - buffer));
  }

  template <typename Elements>
  void array(const Elements& elements) {
    put('[');
    bool first = true;
    for (const auto& element : elements) {
      if (!first) put(',');
      first = false;
      value(element);
    }
    put(']');
  }

  template <typename Members>
  void object(const Members& members) {
    put('{');
    bool first = true;
    for (const auto& [key, member] : members) {
      if (!first) put(',');
      first = false;
      string(key);
      put(':');
      value(member);
    }
    put('}');
  }

  void escape(char c) {
    if (std::string_view escaped = short_escape(c); !escaped.empty()) {
      put(escaped);
      return;
    }
    static constexpr char HEX[] = "0123456789abcdef";
    const char unicode[] = {'\\', 'u', '0', '0', HEX[(c >> 4) & 0xF], HEX[c & 0xF]};
    put(std::string_view(unicode, sizeof unicode));
  }

  void put(char c) {
    if (flush_ != nullptr && out_.size() + 1 >= FLUSH_SIZE) {
      put(std::string_view(&c, 1));
      return;
    }
    out_.push_back(c);
  }

  void put(std::string_view bytes) {
    if (flush_ == nullptr || out_.size() + bytes.size() < FLUSH_SIZE) {
      out_.append(bytes);
      return;
    }
    while (out_.size() + bytes.size() >= FLUSH_SIZE) {
      std::size_t room = FLUSH_SIZE - out_.size();
      out_.append(bytes.substr(0, room));
      bytes.remove_prefix(room);
      if (ok_) ok_ = (*flush_)(out_);
      out_.clear();
    }
    out_.append(bytes);
  }

  std::string& out_;
  const JsonFlush* flush_;
  bool ok_ = true;
};

template <typename Value>
bool write_streamed(const Value& value, std::string& buffer, const JsonFlush& flush) {
  Writer writer(buffer, &flush);
  writer.value(value);
  return writer.ok();
}

template <typename Value>
std::string write_whole(const Value& value) {
  std::string out;
  Writer(out, nullptr).value(value);
  return out;
}

}  // namespace

void write_json(const JsonValue& value, std::string& out) {
  Writer(out, nullptr).value(value);
}

void write_json(JsonView value, std::string& out) { Writer(out, nullptr).value(value); }

std::string write_json(const JsonValue& value) { return write_whole(value); }

void write_json_string(std::string_view text, std::string& out) {
  Writer(out, nullptr).string(text);
}

std::string write_json(JsonView value) { return write_whole(value); }

bool write_json(const JsonValue& value, std::string& buffer, const JsonFlush& flush) {
  return write_streamed(value, buffer, flush);
}

bool write_json(JsonView value, std::string& buffer, const JsonFlush& flush) {
  return write_streamed(value, buffer, flush);
}

}  // namespace qor
