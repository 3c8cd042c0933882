// The conversions between JSON number tokens and doubles, in one place so
// that every platform reads and writes the same digits.
//
// Reading goes through fast_float, the algorithm behind libstdc++'s own
// std::from_chars, because other standard libraries (libc++ before 20,
// Apple's) lack std::from_chars for doubles.
#ifndef QOR_CONTRACTS_JSON_NUMBERS_H_
#define QOR_CONTRACTS_JSON_NUMBERS_H_

#include <optional>
#include <string>
#include <string_view>

namespace qor {

// The double nearest to `token`, a JSON number: nothing when the token lies
// beyond the range of doubles; a token below the range is a zero of the
// token's sign.
std::optional<double> parse_json_double(std::string_view token);

// `value`, finite, as a JSON number: the shortest digits that read back as
// `value`, laid out as plain decimals for moderate exponents and as d.ddde±x
// beyond them.
std::string format_json_double(double value);

}  // namespace qor

#endif  // QOR_CONTRACTS_JSON_NUMBERS_H_
