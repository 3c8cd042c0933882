#include "qor-companion/kept_memory.h"

#include <malloc.h>

namespace qor {

void keep_memory_for_reuse() {
  constexpr int KEPT_BYTES = 32 * 1024 * 1024;
  // Smaller blocks come from the heap, whose free memory is kept up to
  // this size, and which grows in steps that large, so that a growing line
  // buffer can extend where it is instead of moving.
  mallopt(M_MMAP_THRESHOLD, KEPT_BYTES);
  mallopt(M_TRIM_THRESHOLD, KEPT_BYTES);
  mallopt(M_TOP_PAD, KEPT_BYTES);
}

}  // namespace qor
