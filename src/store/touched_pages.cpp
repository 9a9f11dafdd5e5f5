/*
 * Looks up the pages under the asked elements in the Linux page map and joins neighbouring touched
 * pages into element runs for the callback.
 */
#include "store/touched_pages.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace vekt {

void for_each_touched_run(const void* data, std::size_t element_bytes, std::int64_t from, std::int64_t to,
                          const std::function<void(std::int64_t, std::int64_t)>& run) {
    if (to <= from) return;
    const long page_size = ::sysconf(_SC_PAGESIZE);
    const int fd = data != nullptr && page_size > 0 ? ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        run(from, to);
        return;
    }
    const auto page = static_cast<std::uintptr_t>(page_size);
    const auto base = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (base + static_cast<std::uintptr_t>(from) * element_bytes) / page;
    // Inclusive: the page of the last byte asked for, hence the - 1.
    const std::uintptr_t last = (base + static_cast<std::uintptr_t>(to) * element_bytes - 1) / page;
    std::vector<std::uint64_t> entries(last - first + 1);
    const auto want = static_cast<ssize_t>(entries.size() * sizeof(std::uint64_t));
    // The map holds one 8-byte entry per virtual page, so page p is at offset 8p. A short read
    // counts as failure.
    const bool read = ::pread(fd, entries.data(), static_cast<std::size_t>(want), static_cast<off_t>(first * 8)) == want;
    ::close(fd);
    if (!read) {
        run(from, to);
        return;
    }
    // Element index of the first element at or after byte address `a`.
    const auto element_at = [&](std::uintptr_t a) {
        // The first page may begin before the array, which counts as offset 0. With 4-byte
        // elements, a page starting 1024 bytes into the array starts at element 256.
        const std::uintptr_t bytes = a > base ? a - base : 0;
        return std::clamp<std::int64_t>(static_cast<std::int64_t>((bytes + element_bytes - 1) / element_bytes), from, to);
    };
    std::int64_t open = -1;  // first element of the run being gathered
    for (std::uintptr_t p = first; p <= last; ++p) {
        const std::uint64_t e = entries[p - first];
        // A swapped-out page still holds written values, so testing presence alone would lose
        // them.
        const bool touched = (e >> 63 & 1) != 0 || (e >> 62 & 1) != 0;  // present or swapped
        const std::int64_t a = element_at(p * page);
        if (touched && open < 0) open = a;
        if (!touched && open >= 0) {
            // Elements larger than a page can give two pages the same index; the empty run is
            // dropped.
            if (a > open) run(open, a);
            open = -1;
        }
    }
    // A run that reaches the last page meets no untouched page to close it.
    if (open >= 0) run(open, to);
}

}  // namespace vekt
