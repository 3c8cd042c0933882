#include "qor-text/unicode_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <tuple>

#include "qor-base/byte_vectors.h"

namespace qor {
namespace {

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

constexpr CodePointRange WORD_CHAR_RANGES[] = {
#include "qor-text/internal/word_char_ranges.inc"
};

// Skips whole words of ASCII: lines and files are mostly ASCII, and large
// ones must be checked at memory speed.
const unsigned char* skip_ascii_words(const unsigned char* p, const unsigned char* end) {
  constexpr std::uint64_t HIGH_BITS = 0x8080808080808080;
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if ((word & HIGH_BITS) != 0) break;
    p += sizeof word;
  }
  return p;
}

// The ASCII members of White_Space, looked up in one step: the finders ask
// before and after every separator.
constexpr std::array<bool, 0x80> ascii_white_space() {
  std::array<bool, 0x80> members{};
  for (char32_t c = 0; c < members.size(); ++c) members[c] = is_white_space(c);
  return members;
}

constexpr std::array<bool, 0x80> ASCII_WHITE_SPACE = ascii_white_space();

// Whether the character of `length` bytes at `pos` is well-formed white
// space: in text that is not UTF-8, stray bytes must not pass for part of it.
bool is_white_space_char(std::string_view text, std::size_t pos, std::size_t length) {
  return is_valid_utf8(text.substr(pos, length)) && is_white_space(utf8::decode_at(text, pos));
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    p = skip_ascii_words(p, end);
    if (p == end) break;
    unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    std::size_t length = utf8::well_formed_length(
        text, static_cast<std::size_t>(p - reinterpret_cast<const unsigned char*>(text.data())));
    if (length == 0) return false;
    p += length;
  }
  return true;
}

namespace utf8 {

std::size_t count_chars(std::string_view text) {
  std::size_t continuations = 0;
  std::size_t pos = 0;
#ifdef QOR_BYTE_VECTORS
  // As signed bytes, continuation bytes (0x80 to 0xBF) are those below -64.
  // Each chunk's count is summed into two 64-bit lanes.
  const __m128i below = _mm_set1_epi8(-64);
  const __m128i one = _mm_set1_epi8(1);
  __m128i sums = _mm_setzero_si128();
  for (; text.size() - pos >= 16; pos += 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
    __m128i ones = _mm_and_si128(_mm_cmplt_epi8(chunk, below), one);
    sums = _mm_add_epi64(sums, _mm_sad_epu8(ones, _mm_setzero_si128()));
  }
  continuations = static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
                  static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
#endif
  for (; pos < text.size(); ++pos) continuations += is_continuation(text[pos]);
  return text.size() - continuations;
}

std::size_t prefix_bytes(std::string_view text, std::size_t chars) {
  if (chars >= text.size()) return text.size();
  std::size_t pos = 0;
  for (; pos < text.size(); ++pos) {
    if (is_continuation(text[pos])) continue;
    if (chars == 0) return pos;
    --chars;
  }
  return pos;
}

std::size_t char_length_at(std::string_view text, std::size_t pos) {
  std::size_t end = pos + 1;
  while (end < text.size() && is_continuation(text[end])) ++end;
  return end - pos;
}

std::size_t previous_char_start(std::string_view text, std::size_t pos) {
  std::size_t start = pos - 1;
  while (start > 0 && is_continuation(text[start])) --start;
  return start;
}

char32_t decode_at(std::string_view text, std::size_t pos) {
  // Reads no further than the text even if a sequence is cut short.
  auto byte = [&](std::size_t i) {
    return pos + i < text.size() ? static_cast<char32_t>(static_cast<unsigned char>(text[pos + i]))
                                 : char32_t{0x80};
  };
  char32_t lead = byte(0);
  if (lead < 0x80) return lead;
  if (lead < 0xE0) return (lead & 0x1F) << 6 | (byte(1) & 0x3F);
  if (lead < 0xF0) {
    return (lead & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
  }
  return (lead & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
}

void append(char32_t c, std::string& out) {
  char bytes[4];
  out.append(bytes, encode(c, bytes));
}

}  // namespace utf8

bool is_word_char(char32_t c) {
  if (c < 0x80) return is_ascii_letter(c) || is_ascii_digit(c) || c == '_';
  const auto* next = std::upper_bound(
      std::begin(WORD_CHAR_RANGES), std::end(WORD_CHAR_RANGES), c,
      [](char32_t value, const CodePointRange& range) { return value < range.first; });
  return next != std::begin(WORD_CHAR_RANGES) && c <= std::prev(next)->last;
}

bool is_word_char_at(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return false;
  auto lead = static_cast<unsigned char>(text[pos]);
  return lead < 0x80 ? is_word_char(lead) : is_word_char(utf8::decode_at(text, pos));
}

bool is_word_char_before(std::string_view text, std::size_t pos) {
  if (pos == 0) return false;
  auto last = static_cast<unsigned char>(text[pos - 1]);
  if (last < 0x80) return is_word_char(last);
  return is_word_char(utf8::decode_at(text, utf8::previous_char_start(text, pos)));
}

bool is_word_boundary(std::string_view text, std::size_t pos) {
  return is_word_char_before(text, pos) != is_word_char_at(text, pos);
}

std::size_t white_space_at(std::string_view text, std::size_t pos) {
  if (pos >= text.size() || is_continuation(text[pos])) return 0;
  auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return ASCII_WHITE_SPACE[lead] ? 1 : 0;
  std::size_t length = utf8::char_length_at(text, pos);
  return is_white_space_char(text, pos, length) ? length : 0;
}

std::size_t white_space_before(std::string_view text, std::size_t end) {
  if (end == 0 || end > text.size()) return 0;
  auto last = static_cast<unsigned char>(text[end - 1]);
  if (last < 0x80) return ASCII_WHITE_SPACE[last] ? 1 : 0;
  std::size_t start = utf8::previous_char_start(text, end);
  if (start + utf8::char_length_at(text, start) != end) return 0;
  return is_white_space_char(text, start, end - start) ? end - start : 0;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (std::size_t n = white_space_at(text, begin)) begin += n;
  std::size_t end = text.size();
  while (std::size_t n = white_space_before(text, end)) {
    if (end - n < begin) break;
    end -= n;
  }
  return text.substr(begin, end - begin);
}

HeldBytes::HeldBytes(std::string_view text) {
  // A store a byte into a table, read back sixteen entries at a time, takes
  // fewer instructions than setting each byte's bit.
  alignas(16) std::array<std::uint8_t, 256> held{};
#pragma GCC unroll 8
  for (char c : text) held[static_cast<unsigned char>(c)] = 1;
  for (std::size_t i = 0; i < held.size(); i += 16) {
    std::uint64_t entries = 0;
#ifdef QOR_BYTE_VECTORS
    __m128i block = _mm_load_si128(reinterpret_cast<const __m128i*>(held.data() + i));
    entries = static_cast<std::uint64_t>(
        _mm_movemask_epi8(_mm_cmpgt_epi8(block, _mm_setzero_si128())));
#else
    for (std::size_t j = 0; j < 16; ++j) entries |= std::uint64_t{held[i + j]} << j;
#endif
    bits_[i / 64] |= entries << (i % 64);
  }
}

#ifdef QOR_BYTE_VECTORS
namespace {

// The first byte of `set` in the whole blocks of sixteen bytes from `pos`,
// where `candidates` marks the bytes of a block that may be in it; npos
// when there is none, with `pos` left after the blocks.
template <typename Candidates>
std::size_t find_in_blocks(const ByteSet& set, std::string_view text, std::size_t& pos,
                           Candidates candidates) {
  for (; pos + 16 <= text.size(); pos += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
    for (int mask = _mm_movemask_epi8(candidates(block)); mask != 0; mask &= mask - 1) {
      std::size_t at = pos + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
      if (set.contains(text[at])) return at;
    }
  }
  return std::string_view::npos;
}

}  // namespace
#endif

std::size_t ByteSet::find_in(std::string_view text, std::size_t pos) const {
#ifdef QOR_BYTE_VECTORS
  std::size_t found = std::string_view::npos;
  if (few_count_ == 1 || few_count_ == 2) {
    // The sets of most finders, whose bytes stay in registers: a finder
    // that stops at every separator spreads them at every call.
    const __m128i first = _mm_set1_epi8(few_[0][0]);
    const __m128i last = _mm_set1_epi8(few_[few_count_ - 1][0]);
    found = find_in_blocks(*this, text, pos, [&](__m128i block) {
      return _mm_or_si128(_mm_cmpeq_epi8(block, first), _mm_cmpeq_epi8(block, last));
    });
  } else if (few_count_ != 0) {
    __m128i wanted[std::tuple_size_v<decltype(few_)>];
    for (std::size_t i = 0; i < few_count_; ++i) wanted[i] = _mm_set1_epi8(few_[i][0]);
    found = find_in_blocks(*this, text, pos, [&](__m128i block) {
      __m128i hits = _mm_cmpeq_epi8(block, wanted[0]);
      for (std::size_t i = 1; i < few_count_; ++i) {
        hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, wanted[i]));
      }
      return hits;
    });
  } else if (unprintable_only_) {
    found = find_in_blocks(*this, text, pos, [](__m128i block) {
      // Signed bytes below " " are the controls and every non-ASCII byte.
      return _mm_or_si128(_mm_cmplt_epi8(block, _mm_set1_epi8(' ')),
                          _mm_cmpeq_epi8(block, _mm_set1_epi8(0x7F)));
    });
  }
  if (found != std::string_view::npos) return found;
#endif
  for (; pos < text.size(); ++pos) {
    if (contains(text[pos])) return pos;
  }
  return std::string_view::npos;
}

std::uint32_t ByteSet::block_mask(std::string_view text, std::size_t pos) const {
  std::uint32_t mask = 0;
#ifdef QOR_BYTE_VECTORS
  if (pos + BLOCK <= text.size() && (few_count_ != 0 || unprintable_only_)) {
    auto load = [](const char* bytes) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    };
    __m128i low = load(text.data() + pos);
    __m128i high = load(text.data() + pos + 16);
    auto bits = [](__m128i low_hits, __m128i high_hits) {
      return static_cast<std::uint32_t>(_mm_movemask_epi8(low_hits)) |
             static_cast<std::uint32_t>(_mm_movemask_epi8(high_hits)) << 16;
    };
    if (few_count_ != 0) {
      // The bytes come ready in blocks: a scan that stops often calls this
      // for few blocks, and would spend more on spreading them than on
      // comparing.
      __m128i low_hits = _mm_setzero_si128();
      __m128i high_hits = _mm_setzero_si128();
      for (std::size_t i = 0; i < few_count_; ++i) {
        __m128i wanted = load(few_[i].data());
        low_hits = _mm_or_si128(low_hits, _mm_cmpeq_epi8(low, wanted));
        high_hits = _mm_or_si128(high_hits, _mm_cmpeq_epi8(high, wanted));
      }
      return bits(low_hits, high_hits);
    }
    // Signed bytes below " " are the controls and every non-ASCII byte.
    auto unprintable = [](__m128i block) {
      return _mm_or_si128(_mm_cmplt_epi8(block, _mm_set1_epi8(' ')),
                          _mm_cmpeq_epi8(block, _mm_set1_epi8(0x7F)));
    };
    for (std::uint32_t candidates = bits(unprintable(low), unprintable(high)); candidates != 0;
         candidates &= candidates - 1) {
      auto bit = static_cast<std::size_t>(std::countr_zero(candidates));
      if (contains(text[pos + bit])) mask |= std::uint32_t{1} << bit;
    }
    return mask;
  }
#endif
  std::size_t end = std::min(text.size(), pos + BLOCK);
  for (std::size_t i = pos; i < end; ++i) {
    if (contains(text[i])) mask |= std::uint32_t{1} << (i - pos);
  }
  return mask;
}

namespace internal {

std::string_view word_char_class() {
  static const std::string text = [] {
    std::string formatted(
        format_class(std::begin(WORD_CHAR_RANGES), std::end(WORD_CHAR_RANGES), nullptr), '\0');
    format_class(std::begin(WORD_CHAR_RANGES), std::end(WORD_CHAR_RANGES), formatted.data());
    return formatted;
  }();
  return text;
}

}  // namespace internal

}  // namespace qor
