#include "app/annotate/split_annotations.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "app/common/workbench.h"
#include "store/channel_table.h"
#include "store/touched_pages.h"
#include "store/zero_channels.h"

namespace vekt {

namespace {

// A whole-file array sized for the file's samples (zeros), or false after telling the user it
// does not fit; the program keeps running without it. The flag and cascade arrays take their
// memory only once the user has set something, so a file nobody annotates costs nothing.
template <class T>
bool whole_file_array(Workbench& wb, std::vector<T>& v, const char* name) {
    const std::int64_t n = std::max<std::int64_t>(0, wb.split.total_events);
    if (static_cast<std::int64_t>(v.size()) >= n) return true;
    try {
        v.resize(static_cast<std::size_t>(n), T{});
    } catch (const std::bad_alloc&) {
        v = {};
        wb.prompts().message(std::string("Please lower the number of events you are trying to load. Memory allocation error:  ") + name);
        return false;
    }
    return true;
}

}  // namespace

void write_back_split_annotations(Workbench& wb) {
    WholeFileArrays& w = wb.whole;
    ChannelStore& s = wb.store;
    const std::int64_t base = split_first_sample(wb.split);
    const std::int64_t n = s.target_events;
    if (n <= 0 || static_cast<std::int64_t>(s.graph_data.size()) < n * number_of_channels) return;
    const std::int32_t* marks = s.channel(ch::marked_events);
    const std::int32_t* flags = s.channel(ch::bitwise);
    const std::int32_t* nodes = s.channel(ch::cascade_node);
    // Flag layers up to `combined_analogue_local` are decoded from the file with every load; only
    // the user's layers above them need a home.
    const int lowbits = std::clamp(wb.time.combined_analogue_local, 0, 16);
    const std::int32_t user_bits = lowbits == 0 ? 0xFFFF : (0xFFFF & ~((1 << lowbits) - 1));
    // A channel nobody wrote is not read at all: its pages were given back, and reading them would
    // map a page for every 4 KiB of zeros.
    const bool any_flags = !channel_holds_nothing(s, ch::bitwise) &&
                           std::any_of(flags, flags + n, [&](std::int32_t v) { return (v & user_bits) != 0; });
    const bool any_nodes = !channel_holds_nothing(s, ch::cascade_node) &&
                           std::any_of(nodes, nodes + n, [](std::int32_t v) { return v != 0; });
    const bool flags_home = (any_flags || !w.global_bitwise_matrix.empty()) &&
                            whole_file_array(wb, w.global_bitwise_matrix, "global_bitwise_matrix");
    const bool nodes_home = (any_nodes || !w.behavioural_cascade_array.empty()) &&
                            whole_file_array(wb, w.behavioural_cascade_array, "behavioural_cascade_array");
    const auto fits = [&](const auto& v) {
        return std::clamp<std::int64_t>(static_cast<std::int64_t>(v.size()) - base, 0, n);
    };
    // Only the marks that changed are written: the whole-file array is taken as zero pages, and
    // writing a split's unmarked samples back would make a page resident for every page of
    // zeros walked. Pages never written hold zeros without being read; there only the split's
    // marks go in.
    {
        auto& g = s.marked_events_global;
        const std::int64_t e = fits(g);
        const bool split_marked = !channel_holds_nothing(s, ch::marked_events);
        const auto put_marks = [&](std::int64_t a, std::int64_t b) {
            if (!split_marked) return;
            for (std::int64_t i = a; i < b; ++i)
                if (marks[i] != 0) g[static_cast<std::size_t>(base + i)] = static_cast<std::uint8_t>(marks[i]);
        };
        std::int64_t done = 0;
        for_each_touched_run(g.data(), 1, base, base + e, [&](std::int64_t a, std::int64_t b) {
            put_marks(done, a - base);
            for (std::int64_t i = a - base; i < b - base; ++i) {
                std::uint8_t& whole = g[static_cast<std::size_t>(base + i)];
                const auto mark = static_cast<std::uint8_t>(marks[i]);
                if (whole != mark) whole = mark;
            }
            done = b - base;
        });
        put_marks(done, e);
    }
    if (flags_home) {
        for (std::int64_t i = 0, e = fits(w.global_bitwise_matrix); i < e; ++i)
            w.global_bitwise_matrix[static_cast<std::size_t>(base + i)] = static_cast<std::uint16_t>(flags[i]);
    }
    if (nodes_home) {
        for (std::int64_t i = 0, e = fits(w.behavioural_cascade_array); i < e; ++i)
            w.behavioural_cascade_array[static_cast<std::size_t>(base + i)] = nodes[i];
    }
}

}  // namespace vekt
