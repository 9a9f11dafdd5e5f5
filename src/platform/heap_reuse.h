#pragma once
// Keeps freed heap memory in the process for the next frame instead of handing it back to the
// system at once.

namespace vekt {

// Every frame allocates and frees the same few megabytes (text and strip vertices, the software
// GL's upload and scene buffers). By default the C library returns a freed top of the heap and
// freed large blocks to the system and takes them again the next frame, one page fault per
// 4 KiB touched. Call once at start, before the first frame; a no-op where the C library offers
// no such setting.
void keep_freed_heap_for_reuse();

}  // namespace vekt
