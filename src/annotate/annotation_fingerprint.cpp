#include "annotate/annotation_fingerprint.h"

#include <bit>

namespace vekt {

namespace {

// A 64-bit mixer (splitmix64's finaliser): every input bit reaches every output bit, so the sum
// of mixed entries changes when any one entry does.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::uint64_t bits_of(double d) { return std::bit_cast<std::uint64_t>(d); }

}  // namespace

std::uint64_t bookmarks_fingerprint(const BookmarkTable& t) {
    std::uint64_t sum = 0;
    for (const Bookmark& b : t) {
        std::uint64_t h = mix(static_cast<std::uint64_t>(b.start));
        h = mix(h ^ static_cast<std::uint64_t>(b.stop));
        h = mix(h ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(b.category)) << 32 |
                     static_cast<std::uint32_t>(b.enabled)));
        for (double c : b.colour) h = mix(h ^ bits_of(c));
        sum += h | 1;  // never 0, so a table of rows never sums to the empty table's 0 by chance of one row
    }
    return sum;
}

std::uint64_t marks_fingerprint(std::span<const std::uint8_t> marks) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (marks[i] != 0) sum += mix(static_cast<std::uint64_t>(i) << 8 | marks[i]);
    return sum;
}

std::uint64_t flags_fingerprint(std::span<const std::uint16_t> flags, std::uint16_t user_layers) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        const std::uint16_t f = flags[i] & user_layers;
        if (f != 0) sum += mix(static_cast<std::uint64_t>(i) << 16 | f);
    }
    return sum;
}

}  // namespace vekt
