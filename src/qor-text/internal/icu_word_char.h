// The Unicode word-character definition of the redaction rules' "\b", asked
// of ICU: Alphabetic, marks (Mn, Mc, Me), decimal digits (Nd), connector
// punctuation (Pc) and the join controls. The table generator and the test
// that checks the generated table both use it.
#ifndef QOR_TEXT_INTERNAL_ICU_WORD_CHAR_H_
#define QOR_TEXT_INTERNAL_ICU_WORD_CHAR_H_

#include <unicode/uchar.h>

namespace qor {

inline bool icu_is_word_char(UChar32 c) {
  switch (u_charType(c)) {
    case U_NON_SPACING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_CONNECTOR_PUNCTUATION:
      return true;
    default:
      return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) ||
             u_hasBinaryProperty(c, UCHAR_JOIN_CONTROL);
  }
}

}  // namespace qor

#endif  // QOR_TEXT_INTERNAL_ICU_WORD_CHAR_H_
