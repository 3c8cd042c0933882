#include "qor-contracts/json_numbers.h"

#include <charconv>
#include <cmath>

#include <fast_float/fast_float.h>

namespace qor {

std::optional<double> parse_json_double(std::string_view token) {
  double number = 0;
  // Below the range of doubles the result is already a zero of the right
  // sign; above it, an infinity, which JSON cannot hold.
  fast_float::from_chars(token.data(), token.data() + token.size(), number);
  if (std::isinf(number)) return std::nullopt;
  return number;
}

std::string format_json_double(double value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                              std::chars_format::scientific);
  std::string_view scientific(buffer, result.ptr - buffer);
  std::string out;
  if (scientific.front() == '-') {
    out += '-';
    scientific.remove_prefix(1);
  }
  std::size_t e = scientific.find('e');
  std::string digits(scientific.substr(0, e));
  if (digits.size() > 1) digits.erase(1, 1);  // drop the decimal point
  std::string_view exponent_text = scientific.substr(e + 1);
  if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
  int exponent = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(),
                  exponent);
  int length = static_cast<int>(digits.size());
  int point = exponent + 1;  // digits before the decimal point

  if (point >= length && point <= 16) {
    out += digits;
    out.append(point - length, '0');
    out += ".0";
  } else if (point > 0 && point <= 16) {
    out.append(digits, 0, point);
    out += '.';
    out.append(digits, point);
  } else if (point > -5 && point <= 0) {
    out += "0.";
    out.append(-point, '0');
    out += digits;
  } else {
    out += digits[0];
    if (length > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'e';
    out += std::to_string(exponent);
  }
  return out;
}

}  // namespace qor
