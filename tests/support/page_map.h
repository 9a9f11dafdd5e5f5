// What the system holds for a stretch of this process's memory, read from /proc/self/pagemap.
#pragma once

#include <cstdint>
#include <cstddef>

#include <fcntl.h>
#include <unistd.h>

namespace vekt::testing {

// Pages of [p, p + bytes) that hold memory of their own: present and mapped by this process
// alone (/proc/self/pagemap bits 63 and 56); -1 when the page map cannot be read.
inline std::int64_t written_pages(const void* p, std::size_t bytes) {
    const long page = ::sysconf(_SC_PAGESIZE);
    const auto first = reinterpret_cast<std::uintptr_t>(p) / static_cast<std::uintptr_t>(page);
    const auto last = (reinterpret_cast<std::uintptr_t>(p) + bytes + static_cast<std::uintptr_t>(page) - 1) /
                      static_cast<std::uintptr_t>(page);
    const int fd = ::open("/proc/self/pagemap", O_RDONLY);
    if (fd < 0) return -1;
    std::int64_t n = 0;
    for (std::uintptr_t k = first; k < last; ++k) {
        std::uint64_t e = 0;
        if (::pread(fd, &e, 8, static_cast<off_t>(k * 8)) != 8) {
            n = -1;
            break;
        }
        if ((e >> 63 & 1) != 0 && (e >> 56 & 1) != 0) ++n;
    }
    ::close(fd);
    return n;
}

}  // namespace vekt::testing
