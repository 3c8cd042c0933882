// Sixteen-byte vectors for the byte scans, under the names of x86-64's SSE2
// intrinsics: on x86-64 the compiler's own, and on WebAssembly with SIMD128
// (-msimd128) the same operations spelled with its intrinsics, so that one
// vector scan serves both. QOR_BYTE_VECTORS is defined where either is there;
// elsewhere each scan takes its portable path. Only the operations the scans
// use are given, each with SSE2's exact result.
#ifndef QOR_BASE_BYTE_VECTORS_H_
#define QOR_BASE_BYTE_VECTORS_H_

#if defined(__SSE2__)

#include <emmintrin.h>
#define QOR_BYTE_VECTORS 1

#elif defined(__wasm_simd128__)

#include <wasm_simd128.h>
#define QOR_BYTE_VECTORS 1

using __m128i = v128_t;

inline __m128i _mm_set1_epi8(char byte) { return wasm_i8x16_splat(byte); }
inline __m128i _mm_setzero_si128() { return wasm_i64x2_splat(0); }
inline __m128i _mm_loadu_si128(const __m128i* at) { return wasm_v128_load(at); }
inline __m128i _mm_load_si128(const __m128i* at) { return wasm_v128_load(at); }
inline __m128i _mm_cmpeq_epi8(__m128i a, __m128i b) { return wasm_i8x16_eq(a, b); }
inline __m128i _mm_cmplt_epi8(__m128i a, __m128i b) { return wasm_i8x16_lt(a, b); }
inline __m128i _mm_cmpgt_epi8(__m128i a, __m128i b) { return wasm_i8x16_gt(a, b); }
inline __m128i _mm_or_si128(__m128i a, __m128i b) { return wasm_v128_or(a, b); }
inline __m128i _mm_and_si128(__m128i a, __m128i b) { return wasm_v128_and(a, b); }
// SSE2 negates its first operand, WebAssembly its second.
inline __m128i _mm_andnot_si128(__m128i a, __m128i b) { return wasm_v128_andnot(b, a); }
inline int _mm_movemask_epi8(__m128i a) { return static_cast<int>(wasm_i8x16_bitmask(a)); }
inline __m128i _mm_add_epi64(__m128i a, __m128i b) { return wasm_i64x2_add(a, b); }
inline long long _mm_cvtsi128_si64(__m128i a) { return wasm_i64x2_extract_lane(a, 0); }
inline __m128i _mm_unpackhi_epi64(__m128i a, __m128i b) { return wasm_i64x2_shuffle(a, b, 1, 3); }

// The sum of the absolute differences of the bytes of each eight-byte half,
// in that half's 64-bit lane.
inline __m128i _mm_sad_epu8(__m128i a, __m128i b) {
  __m128i differences = wasm_v128_or(wasm_u8x16_sub_sat(a, b), wasm_u8x16_sub_sat(b, a));
  __m128i quarters = wasm_u32x4_extadd_pairwise_u16x8(wasm_u16x8_extadd_pairwise_u8x16(differences));
  return wasm_i64x2_add(wasm_u64x2_shr(quarters, 32),
                        wasm_v128_and(quarters, wasm_i64x2_splat(0xFFFFFFFF)));
}

#endif

#endif  // QOR_BASE_BYTE_VECTORS_H_
