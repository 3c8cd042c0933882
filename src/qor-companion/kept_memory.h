// How the process keeps memory for the next request instead of giving it
// back to the system.
//
// Faulting fresh pages in costs more than the work a large request does in
// them, so the buffers of a request of up to a few tens of megabytes (its
// line, its decoded strings, the texts made from them) are kept and reused;
// anything larger comes from the system and goes back to it once freed.
#ifndef QOR_COMPANION_KEPT_MEMORY_H_
#define QOR_COMPANION_KEPT_MEMORY_H_

namespace qor {

// Sets the allocator up for this; called once, before the first request.
void keep_memory_for_reuse();

}  // namespace qor

#endif  // QOR_COMPANION_KEPT_MEMORY_H_
