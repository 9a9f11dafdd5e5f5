#include "platform/heap_reuse.h"

#include <cstdlib>

#include <unistd.h>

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

void start_with_huge_heap_pages(char** argv) {
#if defined(__GLIBC__) && defined(__linux__)
    constexpr const char* name = "GLIBC_TUNABLES";
    // Started again by this function: the setting has been read, and the programs this one starts
    // (a browser for the map, say) start as they would have without it.
    constexpr const char* restarted = "VEKT_HEAP_PAGES_SET";
    if (std::getenv(restarted) != nullptr) {
        ::unsetenv(restarted);
        ::unsetenv(name);
        return;
    }
    if (argv == nullptr || argv[0] == nullptr || std::getenv(name) != nullptr) return;
    // The program's own file by its real name, so the process keeps its name.
    char self[4096];
    const ssize_t len = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0) return;
    self[len] = '\0';
    if (::setenv(name, "glibc.malloc.hugetlb=1", 1) != 0 || ::setenv(restarted, "1", 1) != 0) {
        ::unsetenv(name);
        return;
    }
    ::execv(self, argv);
    // The new start failed: this process goes on as it is, and its children start as it did.
    ::unsetenv(restarted);
    ::unsetenv(name);
#else
    (void)argv;
#endif
}

}  // namespace vekt
