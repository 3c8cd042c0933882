// Storage for the large arrays of the JSON reader: its nodes, decoded
// strings and key tables.
#ifndef QOR_CONTRACTS_JSON_LARGE_ARRAY_H_
#define QOR_CONTRACTS_JSON_LARGE_ARRAY_H_

#include <cstddef>
#include <memory>

#include "qor-platform/platform.h"

namespace qor {

// An array whose elements are written before they are read. A large one is
// offered huge pages: faulting it in page by page costs more than reading
// the text, while pages that stay untouched still cost no memory.
template <typename T>
std::unique_ptr<T[]> allocate_large_array(std::size_t count) {
  // Default-initialised, as make_unique_for_overwrite would give, which
  // libc++ before 16 lacks.
  std::unique_ptr<T[]> array(new T[count]);
  advise_huge_pages(array.get(), count * sizeof(T));
  return array;
}

}  // namespace qor

#endif  // QOR_CONTRACTS_JSON_LARGE_ARRAY_H_
