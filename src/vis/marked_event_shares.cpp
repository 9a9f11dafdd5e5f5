/*
 * Counts how often each marked-event value occurs in a window, in the loaded split and in the
 * whole file, and turns the counts into shares. The split functions also copy their marks into one
 * byte per event of the whole file, and the whole-file count reads that array. Splits not yet
 * copied therefore count as value 0. A changed event total resets the array to zeros, which drops
 * marks copied earlier.
 */
#include "vis/marked_event_shares.h"

#include <algorithm>

#include "store/channel_store.h"
#include "store/zero_channels.h"

namespace vekt {

namespace {

constexpr int ch_marked_events = 87;

// Channel 87 is the 88th block, so 88 times target_events values must be present before the marks
// may be read.
bool has_marks(const ChannelStore& st) {
    return st.target_events > 0 &&
           static_cast<std::int64_t>(st.graph_data.size()) >= (ch_marked_events + 1) * std::int64_t{st.target_events};
}

// Callers skip -1, yet the sample stays in their divisor, so the shares can add up to less than 1.
int value_bin(std::int32_t v) { return v >= 0 && v < marked_event_values ? v : -1; }

void shares(const std::array<std::int64_t, marked_event_values>& counts, double divisor,
            std::array<double, marked_event_values>& f, std::array<std::int32_t, marked_event_values>& i) {
    for (int v = 0; v < marked_event_values; ++v) {
        f[static_cast<std::size_t>(v)] = divisor > 0 ? static_cast<double>(counts[static_cast<std::size_t>(v)]) / divisor : 0.0;
        // The cast truncates: 1 of 3 gives 3333, so three equal shares add up to 9999.
        i[static_cast<std::size_t>(v)] = static_cast<std::int32_t>(f[static_cast<std::size_t>(v)] * 10000.0);
    }
}

}  // namespace

void copy_split_marks_to_global(MarkedEventShares& m, const ChannelStore& st, std::int64_t split_start,
                                std::int64_t total_events) {
    if (!has_marks(st) || total_events <= 0 || split_start < 0 || split_start >= total_events) return;
    if (static_cast<std::int64_t>(m.marked_events_global.size()) != total_events)
        m.marked_events_global.assign(static_cast<std::size_t>(total_events), 0);
    // The split is cut at the end of the file: 200 events starting at 900 of 1000 copy only 100.
    const std::int64_t count = std::min<std::int64_t>(st.target_events, total_events - split_start);
    const std::int32_t* me = st.channel(ch_marked_events);
    for (std::int64_t i = 0; i < count; ++i)
        m.marked_events_global[static_cast<std::size_t>(split_start + i)] = static_cast<std::uint8_t>(std::clamp(me[i], 0, 255));
}

void create_marked_events_new_vis(MarkedEventShares& m, const ChannelStore& st, std::int64_t L, std::int64_t R,
                                  std::int64_t split_start, std::int64_t total_events) {
    // Cleared before the check for marks, so a store without them leaves zeros instead of the
    // previous shares.
    m.pie = {};
    m.piet = {};
    m.pie_f = {};
    m.piet_f = {};
    m.pie_i = {};
    m.piet_i = {};
    m.first_run = false;
    if (!has_marks(st)) return;
    const std::int64_t n = st.target_events;
    const std::int32_t* me = st.channel(ch_marked_events);
    // has_marks ensures n is at least 1, which keeps these bounds valid. With n = 100, L = 90 and
    // R = 500 become 90 and 99, a window of 9 samples.
    L = std::clamp<std::int64_t>(L, 0, n - 1);
    R = std::clamp<std::int64_t>(R, L, n - 1);
    // One pass over the split: the copy into the whole-file marks, the split's counts and, over
    // L .. R - 1, the window's counts.
    const bool copy = total_events > 0 && split_start >= 0 && split_start < total_events;
    if (copy && static_cast<std::int64_t>(m.marked_events_global.size()) != total_events)
        m.marked_events_global.assign(static_cast<std::size_t>(total_events), 0);
    const std::int64_t copied = copy ? std::min<std::int64_t>(n, total_events - split_start) : 0;
    // When nothing is copied, copied is 0 as well, so the loop below never writes through the null
    // pointer.
    std::uint8_t* global = copy ? m.marked_events_global.data() + split_start : nullptr;
    // No marks in the split (told without reading a page no load wrote): every sample holds 0,
    // so only the zeros of the whole-file copy are written, and each wheel step or drag of the
    // window costs no pass over the split.
    if (channel_holds_nothing(st, ch_marked_events)) {
        // An earlier call may have left marks here, so the zeros must really be written.
        if (global != nullptr) std::fill(global, global + copied, std::uint8_t{0});
        m.pie[0] = R - L;
        m.piet[0] = n;
        shares(m.pie, static_cast<double>(std::max<std::int64_t>(R - L, 1)), m.pie_f, m.pie_i);
        shares(m.piet, static_cast<double>(n), m.piet_f, m.piet_i);
        return;
    }
    auto pass = [&](std::int64_t a, std::int64_t b, bool window) {
        for (std::int64_t i = a; i < b; ++i) {
            const std::int32_t v = me[i];
            if (i < copied) global[i] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
            if (const int bin = value_bin(v); bin >= 0) {
                ++m.piet[static_cast<std::size_t>(bin)];
                if (window) ++m.pie[static_cast<std::size_t>(bin)];
            }
        }
    };
    // The three ranges join without overlap, so each sample is copied and counted once in the
    // split.
    pass(0, L, false);
    pass(L, R, true);
    pass(R, n, false);
    shares(m.pie, static_cast<double>(std::max<std::int64_t>(R - L, 1)), m.pie_f, m.pie_i);
    shares(m.piet, static_cast<double>(n), m.piet_f, m.piet_i);
}

void update_full_data_marked_events_pie(MarkedEventShares& m, const ChannelStore& st, std::int64_t split_start,
                                        std::int64_t total_events) {
    // Must run before the count, so that this split's current marks are included; if it returns
    // early, the count uses the array as it stands.
    copy_split_marks_to_global(m, st, split_start, total_events);
    m.piet_ad = {};
    for (std::uint8_t v : m.marked_events_global)
        if (int b = value_bin(v); b >= 0) ++m.piet_ad[static_cast<std::size_t>(b)];
    shares(m.piet_ad, static_cast<double>(total_events), m.piet_f_ad, m.piet_i_ad);
    m.pie_full_data_processed = true;
}

}  // namespace vekt
