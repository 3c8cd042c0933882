// Vendors whose tokens carry no prefix of their own, and are known only by
// the vendor's name in the key they are assigned to: "ADAFRUIT_KEY=...",
// "okta: 00...", "--heroku-key <uuid>".
//
// A name names a vendor when one of its words, or two or three words next
// to each other read as one ("SUMO_LOGIC" for "sumologic"), is one of the
// vendor's words; words are split the way strict_names.h reads names
// ("_", "-", "." and camel-case humps), compared in lower case. So
// "adafruitKey" and "okta.apiToken" name a vendor, "oktane_key" does not.
//
// A value is the vendor's token when it has one of the vendor's shapes and
// reads as one, with letters and digits mixed, not words joined in camel or
// snake case, not a path, a URL or a placeholder (is_placeholder_value), and
// a UUID only where the vendor issues one.

#ifndef QOR_SANITIZE_INTERNAL_STRICT_VENDOR_NAMES_H_
#define QOR_SANITIZE_INTERNAL_STRICT_VENDOR_NAMES_H_

#include <span>
#include <string_view>

namespace qor {

// One vendor: the words that name it, and the shapes of its values,
// separated by blanks. A shape is literal characters and runs from a class,
// "{c32}" or "{c35-38}", where `c` is
//   a  letters and digits          l  lower-case letters and digits
//   u  upper-case letters, digits  h  lower-case hex digits
//   x  hex digits of either case   d  decimal digits
//   b  letters, digits, "_", "-"   s  base64 of either alphabet, with "="
//   p  letters, digits and "%"
// and "{uuid}" is a UUID in hex of either case.
struct VendorRow {
  std::string_view vendor;
  std::string_view words;
  std::string_view shapes;
};

std::span<const VendorRow> vendor_rows();

// Whether one of the name's words, alone or joined with its neighbours,
// names a vendor. Cheap enough to ask of every name before a separator.
bool names_vendor(std::string_view name);

// Whether a vendor's token may start at `start`: as many characters follow
// as the shortest shape has, each of them one that some shape holds. Asked
// first, it spares reading most names for a vendor's words.
bool may_start_vendor_token(std::string_view text, std::size_t start);

// Whether `value`, without quotes, is a token of a vendor that `name` names.
bool is_vendor_token(std::string_view name, std::string_view value);

namespace internal {

// Whether `value` has the shape; nothing else is judged.
bool has_shape(std::string_view shape, std::string_view value);

}  // namespace internal

}  // namespace qor

#endif  // QOR_SANITIZE_INTERNAL_STRICT_VENDOR_NAMES_H_
