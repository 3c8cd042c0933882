// The scan that the JSON reader and writer share: finding, sixteen bytes at
// a time where the processor allows, the next byte inside a string that
// cannot simply be copied. Strings are the bulk of large messages, so this
// is the loop most of their bytes go through.
#ifndef QOR_CONTRACTS_INTERNAL_JSON_STRING_SCAN_H_
#define QOR_CONTRACTS_INTERNAL_JSON_STRING_SCAN_H_

namespace qor {

enum class NonAscii { COPY, STOP };

// The first byte of [p, end) that is a quote, a backslash or a control
// character, or, with NonAscii::STOP, any byte from 0x80 up; end if none.
const char* find_string_stop(const char* p, const char* end, NonAscii non_ascii);

}  // namespace qor

#endif  // QOR_CONTRACTS_INTERNAL_JSON_STRING_SCAN_H_
