// The tests' byte strings as Windows' UTF-16 and back, for environment
// entries and values handed to the system. Bytes are read as generalised
// UTF-8, where the three bytes of a surrogate code point stand for that
// UTF-16 unit alone; a byte that begins no such sequence becomes the lone
// surrogate U+DC00 + byte. So a value that is not valid Unicode stays one,
// as its bytes would on POSIX. narrow_string undoes it: wide_string gives
// back from its bytes the very UTF-16 that narrow_string was handed.
#ifndef QOR_TESTS_SUPPORT_WIDE_STRING_WINDOWS_H_
#define QOR_TESTS_SUPPORT_WIDE_STRING_WINDOWS_H_

#include <string>
#include <string_view>

namespace qor::testing {

std::wstring wide_string(std::string_view bytes);
std::string narrow_string(std::wstring_view text);

}  // namespace qor::testing

#endif  // QOR_TESTS_SUPPORT_WIDE_STRING_WINDOWS_H_
