#pragma once
// Keeps freed heap memory in the process for the next frame instead of handing it back to the
// system at once, and gives the heap's large blocks 2 MiB pages.

namespace vekt {

// Every frame allocates and frees the same few megabytes (text and strip vertices, the software
// GL's upload and scene buffers). By default the C library returns a freed top of the heap and
// freed large blocks to the system and takes them again the next frame, one page fault per
// 4 KiB touched. Call once at start, before the first frame; a no-op where the C library offers
// no such setting.
void keep_freed_heap_for_reuse();

// The heap's large blocks in 2 MiB pages. A load writes hundreds of megabytes of working arrays
// for the first time, and in 4 KiB pages every one of them is a page fault of its own (about
// 13,000 before the first frame of a million-sample split). The C library reads this choice only
// when a process starts, so the program starts itself once more with it when it was not given:
// call first thing in main with main's arguments. Returns only when the new start failed or was
// not needed (the caller's own setting of the C library's tunables is left as it is).
void start_with_huge_heap_pages(char** argv);

}  // namespace vekt
