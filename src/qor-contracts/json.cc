/*
 * Parses JSON text into a JsonValue tree and writes such trees back in compact form. Reading first
 * scans the raw text for what the parser would let through, then parses without exceptions; a
 * refusal at any stage is the same nullopt. Writing walks the tree recursively and appends to one
 * string, leaving what the string already holds in place.
 */
#include "qor-contracts/json.h"

#include <charconv>

namespace qor {
namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// The parser has no depth limit of its own. Brackets outside string literals
// give the exact depth of any text that parses, so counting them first is
// enough: a text this scan misjudges fails to parse anyway.
bool nests_deeper_than(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      // The character after a backslash is consumed whatever it is, so an escaped quote does not
      // end the string and the second of two backslashes does not escape what follows.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // With a limit of 127, the 128th bracket open at once ends the scan.
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

void write_string(std::string_view text, std::string& out) {
  static constexpr char HEX[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += HEX[(c >> 4) & 0xF];
          out += HEX[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

template <typename Integer>
void write_integer(Integer value, std::string& out) {
  // The longest 64-bit integers take 20 characters, sign included, so the conversion cannot run
  // out of room.
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// Shortest round-trip digits, laid out as plain decimals for moderate
// exponents and as d.ddde±x beyond them.
void write_double(double value, std::string& out) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                              std::chars_format::scientific);
  std::string_view scientific(buffer, result.ptr - buffer);
  if (scientific.front() == '-') {
    out += '-';
    scientific.remove_prefix(1);
  }
  std::size_t e = scientific.find('e');
  std::string digits(scientific.substr(0, e));
  // What remains is the bare digit sequence: 1234.5 arrives as 1.2345e+03 and leaves the digits
  // 12345 with exponent 3.
  if (digits.size() > 1) digits.erase(1, 1);  // drop the decimal point
  std::string_view exponent_text = scientific.substr(e + 1);
  // std::from_chars does not accept a leading plus sign.
  if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
  int exponent = 0;
  std::from_chars(exponent_text.data(),
                  exponent_text.data() + exponent_text.size(), exponent);
  int length = static_cast<int>(digits.size());
  int point = exponent + 1;  // digits before the decimal point

  // Whole numbers are padded with zeros and given ".0", so that they read back as doubles: 100 has
  // the digit 1 and point 3, which gives 100.0.
  if (point >= length && point <= 16) {
    out += digits;
    out.append(point - length, '0');
    out += ".0";
  } else if (point > 0 && point <= 16) {
    // The point falls inside the digits: 12345 with point 4 gives 1234.5.
    out.append(digits, 0, point);
    out += '.';
    out.append(digits, point);
  } else if (point > -5 && point <= 0) {
    // Small numbers get -point zeros after the decimal point: 0.00012 has the digits 12 and point
    // -3. The smallest exponent laid out this way is -5, as in 0.00001.
    out += "0.";
    out.append(-point, '0');
    out += digits;
  } else {
    // Exponents from 16 up and from -6 down end here, so 1e16 is written as 1e16 and 0.0000015 as
    // 1.5e-6.
    out += digits[0];
    if (length > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'e';
    write_integer(exponent, out);
  }
}

}  // namespace

std::optional<JsonValue> parse_json(std::string_view text) {
  // The parser would skip a byte-order mark; the protocol does not.
  if (text.starts_with(BYTE_ORDER_MARK)) return std::nullopt;
  // It would also end the text at a zero byte, which JSON never allows.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  if (nests_deeper_than(text, MAX_JSON_DEPTH)) return std::nullopt;
  JsonValue value = JsonValue::parse(text.begin(), text.end(), nullptr,
                                     /*allow_exceptions=*/false);
  // With exceptions off, the parser reports a syntax error as a discarded value.
  if (value.is_discarded()) return std::nullopt;
  return value;
}

// Recurses once for each level of nesting. Values from parse_json are bounded by MAX_JSON_DEPTH,
// but a tree built in code has no such check here.
void write_json(const JsonValue& value, std::string& out) {
  using Type = JsonValue::value_t;
  switch (value.type()) {
    case Type::null:
      out += "null";
      break;
    case Type::boolean:
      out += value.get<bool>() ? "true" : "false";
      break;
    case Type::number_integer:
      write_integer(value.get<std::int64_t>(), out);
      break;
    // Kept apart from signed integers so that values above the signed 64-bit maximum are written
    // exactly.
    case Type::number_unsigned:
      write_integer(value.get<std::uint64_t>(), out);
      break;
    case Type::number_float:
      write_double(value.get<double>(), out);
      break;
    case Type::string:
      write_string(value.get_ref<const JsonValue::string_t&>(), out);
      break;
    case Type::array: {
      out += '[';
      bool first = true;
      for (const JsonValue& element : value.get_ref<const JsonValue::array_t&>()) {
        if (!first) out += ',';
        first = false;
        write_json(element, out);
      }
      out += ']';
      break;
    }
    case Type::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.get_ref<const JsonValue::object_t&>()) {
        if (!first) out += ',';
        first = false;
        write_string(key, out);
        out += ':';
        write_json(member, out);
      }
      out += '}';
      break;
    }
    // Neither kind has a JSON form; writing null keeps the surrounding text well formed.
    case Type::binary:
    case Type::discarded:
      out += "null";
      break;
  }
}

std::string write_json(const JsonValue& value) {
  std::string out;
  write_json(value, out);
  return out;
}

}  // namespace qor
