#include "platform/heap_reuse.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace vekt {

void keep_freed_heap_for_reuse() {
#if defined(__GLIBC__) && defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD) && defined(M_TOP_PAD)
    // Blocks up to 32 MiB (the library's ceiling for this setting) come from the heap and stay
    // there when freed; the heap's top is given back only beyond 256 MiB of free space, and grows
    // 16 MiB at a time.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
#endif
}

}  // namespace vekt
