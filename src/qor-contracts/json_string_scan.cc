#include "qor-contracts/internal/json_string_scan.h"

#include <array>
#include <bit>

#include "qor-base/byte_vectors.h"

namespace qor {
namespace {

constexpr bool is_stop(unsigned char byte, NonAscii non_ascii) {
  return byte == '"' || byte == '\\' || byte < 0x20 ||
         (non_ascii == NonAscii::STOP && byte >= 0x80);
}

// Whether each byte is a stop, for the bytes looked at one by one: those
// after the last whole chunk, most of a short string near a text's end.
constexpr std::array<bool, 256> stop_table(NonAscii non_ascii) {
  std::array<bool, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    table[byte] = is_stop(static_cast<unsigned char>(byte), non_ascii);
  }
  return table;
}
constexpr std::array<bool, 256> COPY_STOPS = stop_table(NonAscii::COPY);
constexpr std::array<bool, 256> NON_ASCII_STOPS = stop_table(NonAscii::STOP);

}  // namespace

const char* find_string_stop(const char* p, const char* end, NonAscii non_ascii) {
#ifdef QOR_BYTE_VECTORS
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  // Compared as signed bytes, controls and bytes from 0x80 up are all below
  // a space; the bytes from 0x80 up are also below zero.
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i zero = _mm_setzero_si128();
  while (end - p >= 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i low = _mm_cmplt_epi8(chunk, space);
    if (non_ascii == NonAscii::COPY) low = _mm_andnot_si128(_mm_cmplt_epi8(chunk, zero), low);
    __m128i stops = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)), low);
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
    if (mask != 0) return p + std::countr_zero(mask);
    p += 16;
  }
#endif
  const std::array<bool, 256>& stops = non_ascii == NonAscii::STOP ? NON_ASCII_STOPS : COPY_STOPS;
  while (p < end && !stops[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

}  // namespace qor
