#include "store/zero_channels.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <vector>

#include <sys/mman.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace vekt {

bool any_nonzero(const std::int32_t* a, const std::int32_t* b) {
    constexpr std::ptrdiff_t run = 256;
    while (b - a >= run) {
        std::uint32_t any = 0;
        for (std::ptrdiff_t k = 0; k < run; ++k) any |= static_cast<std::uint32_t>(a[k]);
        if (any != 0) return true;
        a += run;
    }
    std::uint32_t any = 0;
    for (; a < b; ++a) any |= static_cast<std::uint32_t>(*a);
    return any != 0;
}

namespace {

// Whether pages that are not resident may be taken as zero: never with swap (such a page may be
// out on disk with values in it), nor when the plain path is asked for.
// Swap is asked of the system at most every quarter second: a value box reads single samples
// many times a frame, and swap switched on takes effect within that time.
bool trust_residency() {
    if (read_every_page.load(std::memory_order_relaxed)) return false;
    static std::atomic<std::int64_t> asked_at{std::numeric_limits<std::int64_t>::min()};
    static std::atomic<bool> no_swap{false};
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    const std::int64_t then = asked_at.load(std::memory_order_acquire);
    if (then != std::numeric_limits<std::int64_t>::min() && now - then < 250) return no_swap.load(std::memory_order_relaxed);
    struct sysinfo info {};
    const bool none = ::sysinfo(&info) == 0 && info.totalswap == 0;
    no_swap.store(none, std::memory_order_relaxed);
    asked_at.store(now, std::memory_order_release);
    return none;
}

std::uintptr_t page_size() {
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

bool holds_nothing(const std::int32_t* a, const std::int32_t* b) {
    if (b <= a) return true;
    const std::uintptr_t page = page_size();
    if (static_cast<std::intptr_t>(page) <= 0 || !trust_residency()) return !any_nonzero(a, b);
    const auto first = reinterpret_cast<std::uintptr_t>(a), last = reinterpret_cast<std::uintptr_t>(b);
    const auto cover = first & ~(page - 1);
    const auto pages = static_cast<std::size_t>((((last + page - 1) & ~(page - 1)) - cover) / page);
    // A few pages (a single sample, a short span) are asked about without a heap buffer.
    std::array<unsigned char, 64> few{};
    std::vector<unsigned char> many;
    unsigned char* resident = few.data();
    if (pages > few.size()) {
        many.assign(pages, 0);
        resident = many.data();
    }
    if (::mincore(reinterpret_cast<void*>(cover), pages * page, resident) != 0) return !any_nonzero(a, b);
    for (std::size_t k = 0; k < pages; ++k) {
        if ((resident[k] & 1) == 0) continue;
        const auto from = std::max(first, cover + k * page), to = std::min(last, cover + (k + 1) * page);
        if (any_nonzero(reinterpret_cast<const std::int32_t*>(from), reinterpret_cast<const std::int32_t*>(to))) return false;
    }
    return true;
}

bool usable(const ChannelStore& s, int c) {
    const std::int64_t n = s.target_events;
    return n > 0 && c >= 0 && c < number_of_channels &&
           static_cast<std::int64_t>(s.graph_data.size()) >= n * number_of_channels;
}

}  // namespace

bool span_holds_nothing(const std::int32_t* data, std::int64_t n) { return n <= 0 || holds_nothing(data, data + n); }

bool channel_holds_nothing(const ChannelStore& s, int c) {
    if (!usable(s, c)) return true;
    return holds_nothing(s.channel(c), s.channel(c) + s.target_events);
}

void clear_channel(ChannelStore& s, int c) {
    if (!usable(s, c)) return;
    const std::int64_t n = s.target_events;
    std::int32_t* p = s.channel(c);
    if (holds_nothing(p, p + n)) return;
    // Blocks of 16 Ki elements (64 KiB): a block that holds nothing is left alone.
    constexpr std::int64_t block = 16 * 1024;
    for (std::int64_t from = 0; from < n; from += block) {
        const std::int64_t len = std::min(block, n - from);
        if (!holds_nothing(p + from, p + from + len)) std::memset(p + from, 0, static_cast<std::size_t>(len) * sizeof(std::int32_t));
    }
}

void give_back_unused_pages(ChannelStore& s) {
    s.release_zero_channels();
    const auto used = static_cast<std::size_t>(std::max<std::int64_t>(s.target_events, 0)) * number_of_channels;
    if (used >= s.graph_data.size()) return;
    // Past the split's channels nothing is read until a later load clears it: its pages read as
    // zero once given back.
    const std::uintptr_t page = page_size();
    if (static_cast<std::intptr_t>(page) <= 0) return;
    const auto first = reinterpret_cast<std::uintptr_t>(s.graph_data.data() + used);
    const auto last = reinterpret_cast<std::uintptr_t>(s.graph_data.data() + s.graph_data.size());
    const auto begin = (first + page - 1) & ~(page - 1), end = last & ~(page - 1);
    if (end <= begin || ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED) != 0) return;
    std::memset(reinterpret_cast<void*>(first), 0, begin - first);
    std::memset(reinterpret_cast<void*>(end), 0, last - end);
}

std::int32_t sample_or_zero(const ChannelStore& s, int c, std::int64_t i) {
    if (!usable(s, c) || i < 0 || i >= s.target_events) return 0;
    const std::int32_t* p = s.channel(c) + i;
    return holds_nothing(p, p + 1) ? 0 : *p;
}

SampleReader::SampleReader(const ChannelStore& store) : store_(store) {
    const std::int64_t n = store.target_events;
    if (n <= 0 || static_cast<std::int64_t>(store.graph_data.size()) < n * number_of_channels) return;
    page_ = page_size();
    trust_ = static_cast<std::intptr_t>(page_) > 0 && trust_residency();
    if (!trust_) return;
    // Up to 16 Ki pages (64 MiB of store) are asked about in one call; a larger store is asked
    // page by page as its samples are read.
    constexpr std::size_t most_pages = 16 * 1024;
    const auto first = reinterpret_cast<std::uintptr_t>(store.graph_data.data());
    const auto last = reinterpret_cast<std::uintptr_t>(store.graph_data.data() + n * number_of_channels);
    cover_ = first & ~(page_ - 1);
    const auto pages = static_cast<std::size_t>((((last + page_ - 1) & ~(page_ - 1)) - cover_) / page_);
    if (pages > most_pages) return;
    resident_.assign(pages, 0);
    if (::mincore(reinterpret_cast<void*>(cover_), pages * page_, resident_.data()) != 0) resident_.clear();
}

std::int32_t SampleReader::operator()(int c, std::int64_t i) const {
    if (!usable(store_, c) || i < 0 || i >= store_.target_events) return 0;
    const std::int32_t* p = store_.channel(c) + i;
    if (!trust_) return *p;
    if (resident_.empty()) return holds_nothing(p, p + 1) ? 0 : *p;
    const auto k = static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(p) - cover_) / page_);
    return k < resident_.size() && (resident_[k] & 1) == 0 ? 0 : *p;
}

}  // namespace vekt
