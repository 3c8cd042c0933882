// The tests' byte strings as Windows' UTF-16 and back, for environment
// entries and values handed to the system. Bytes are read as UTF-8; a byte
// that is no part of valid UTF-8 becomes the lone surrogate U+DC00 + byte,
// so a value that is not valid Unicode stays one, as its bytes would on
// POSIX. narrow_string reverses wide_string; any other lone surrogate comes
// back as its three-byte generalised UTF-8 form.
#ifndef QOR_TESTS_SUPPORT_WIDE_STRING_WINDOWS_H_
#define QOR_TESTS_SUPPORT_WIDE_STRING_WINDOWS_H_

#include <string>
#include <string_view>

namespace qor::testing {

std::wstring wide_string(std::string_view bytes);
std::string narrow_string(std::wstring_view text);

}  // namespace qor::testing

#endif  // QOR_TESTS_SUPPORT_WIDE_STRING_WINDOWS_H_
