// Bookmark files (".bmk"): the file read as the bookmark dialog reads it, then its bytes decoded.
#include <span>
#include <vector>

#include "annotate/bookmark_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    const std::string path = fuzz::write_input("f.bmk", data, size);
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!read_small_file(path, 1u << 20, bytes, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (bytes != std::vector<std::uint8_t>(data, data + size)) __builtin_trap();
    // A small limit as well as a large one: the count is checked against both.
    for (const std::int64_t limit : {std::int64_t{3}, bookmark_capacity_default}) {
        const BookmarkFileContent f = decode_bookmark_file(std::span<const std::uint8_t>(bytes), limit);
        if (!f.ok) {
            if (f.error.empty()) __builtin_trap();
            continue;
        }
        if (static_cast<std::int64_t>(f.bookmarks.size()) > limit) __builtin_trap();
        for (const Bookmark& b : f.bookmarks)
            if (b.start < 0 || b.stop < b.start || b.category < 0 || b.category >= bookmark_category_total) __builtin_trap();
    }
    return 0;
}
