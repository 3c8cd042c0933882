// Storage for the large arrays of the JSON reader: its nodes, decoded
// strings and key tables.
#ifndef QOR_CONTRACTS_JSON_LARGE_ARRAY_H_
#define QOR_CONTRACTS_JSON_LARGE_ARRAY_H_

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qor {

// An array whose elements are written before they are read. A large one is
// offered huge pages: faulting it in page by page costs more than reading
// the text, while pages that stay untouched still cost no memory.
template <typename T>
std::unique_ptr<T[]> allocate_large_array(std::size_t count) {
  auto array = std::make_unique_for_overwrite<T[]>(count);
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t HUGE_PAGE = 2 * 1024 * 1024;
  auto begin = reinterpret_cast<std::uintptr_t>(array.get());
  std::uintptr_t end = begin + count * sizeof(T);
  std::uintptr_t huge_begin = (begin + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  std::uintptr_t huge_end = end & ~(HUGE_PAGE - 1);
  if (huge_begin < huge_end) {
    madvise(reinterpret_cast<void*>(huge_begin), huge_end - huge_begin, MADV_HUGEPAGE);
  }
#endif
  return array;
}

}  // namespace qor

#endif  // QOR_CONTRACTS_JSON_LARGE_ARRAY_H_
