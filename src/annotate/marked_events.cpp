/*
 * Edits, measures and lists runs of equal values in a per-sample array, and copies chosen values
 * into single bits of a second array. The editing functions work in place in one left-to-right
 * scan, so a band written for one run is seen when a later run is handled. Positions are signed
 * 64-bit, which lets a clipped range end at -1 for an empty array and skip its loop. The functions
 * keep no state between calls.
 */
#include "annotate/marked_events.h"

#include <algorithm>

namespace vekt {

namespace {

// Widens the element to int, so both element types compare with an int value the same way. Neither
// this nor put() checks the index; callers clip first.
template <class T>
int at(std::span<T> v, std::int64_t i) {
    return static_cast<int>(v[static_cast<std::size_t>(i)]);
}

// Narrows to the element type: with 8-bit elements only 0..255 is stored unchanged.
template <class T>
void put(std::span<T> v, std::int64_t i, int value) {
    v[static_cast<std::size_t>(i)] = static_cast<T>(value);
}

std::int64_t size_of(auto v) { return static_cast<std::int64_t>(v.size()); }

}  // namespace

template <class T>
void clear_marked_value(std::span<T> v, std::int64_t from, std::int64_t to, int value) {
    from = std::max<std::int64_t>(from, 0);
    to = std::min(to, size_of(v) - 1);
    for (std::int64_t i = from; i <= to; ++i)
        if (at(v, i) == value) put(v, i, 0);
}

// One pass: for a sample holding the value, the first later sample holding it is simply the next
// one, and filling between them creates no sample holding the value beyond the second, so each
// pair of neighbours is looked at once.
template <class T>
void merge_marked_events(std::span<T> v, std::int64_t from, std::int64_t to, int value, std::int64_t gap) {
    const std::int64_t n = size_of(v);
    from = std::max<std::int64_t>(from, 0);
    to = std::min(to, n - 1);
    if (from > to || gap < 2) return;
    // A partner more than `gap` past `to` could not pair with a sample in the range, so the search
    // ends there.
    const std::int64_t last = std::min(n - 1, to + gap);
    std::int64_t prev = -1;
    for (std::int64_t j = from; j <= last; ++j) {
        if (at(v, j) != value) continue;
        // With value 3 and gap 3, the samples 3 0 5 3 become 3 3 5 3: the distance is exactly 3,
        // the 0 is filled and the higher 5 stays.
        if (prev >= 0 && j - prev <= gap)
            for (std::int64_t k = prev + 1; k < j; ++k)
                if (at(v, k) < value) put(v, k, value);
        // A hit past `to` may close a pair but not open one, so it ends the scan after its gap is
        // filled.
        if (j > to) break;
        prev = j;
    }
}

// A run of exactly `width` samples is kept in both modes: with width 3, `less` clears runs of 1
// and 2, the other mode those of 4 and more. A run already going at `from` is measured from `from`
// on, not from its true start.
template <class T>
void clear_marked_runs_by_width(std::span<T> v, std::int64_t from, std::int64_t stop, int value, std::int64_t width,
                                bool less) {
    const std::int64_t n = size_of(v);
    std::int64_t s = std::max<std::int64_t>(from, 0);
    stop = std::min(stop, n);
    while (s < stop) {
        if (at(v, s) != value) {
            ++s;
            continue;
        }
        // Bounded by n rather than `stop`, so a run that crosses `stop` is measured and cleared in
        // full.
        std::int64_t e = s;
        while (e < n && at(v, e) == value) ++e;
        const std::int64_t len = e - s;
        if (less ? len < width : len > width)
            for (std::int64_t k = s; k < e; ++k) put(v, k, 0);
        s = e;
    }
}

template <class T>
void band_marked_events(std::span<T> v, std::int64_t r0, std::int64_t r1, const BandSettings& b,
                        bool open_run_ends_scan) {
    const std::int64_t n = size_of(v);
    r0 = std::max<std::int64_t>(r0, 0);
    r1 = std::min(r1, n - 1);
    // An empty range (lo > hi) gives false, which covers a run at the first or last sample of the
    // array.
    const auto holds = [&](std::int64_t lo, std::int64_t hi, int value) {
        for (std::int64_t k = lo; k <= hi; ++k)
            if (at(v, k) == value) return true;
        return false;
    };
    std::int64_t s = r0;
    while (s <= r1) {
        if (at(v, s) != b.b_value) {
            ++s;
            continue;
        }
        std::int64_t e = s;
        while (e < r1 && at(v, e + 1) == b.b_value) ++e;
        // Reaching r1 is enough to count as open; the sample after it is not looked at.
        if (e == r1 && open_run_ends_scan) break;
        if (e - s + 1 >= b.b_width) {
            // Bands are clipped to the array, not to r0..r1, so they may be written outside the
            // scanned range. A run starting at 50 with a_width 100 gets its band over 0..49.
            const std::int64_t lo = std::max<std::int64_t>(s - std::max<std::int64_t>(b.a_width, 0), 0);
            // One B sample in the stretch drops the whole band, not just a part of it. With the
            // default settings, a run ending at 1999 puts 5 into 2000..2099; if the next long run
            // starts at 2150, its A band covers 2050..2149, where 2050..2099 turn from 5 to 3 and
            // the rest become 2.
            if (!holds(lo, s - 1, b.b_value))
                for (std::int64_t k = lo; k < s; ++k) put(v, k, at(v, k) == b.c_value ? b.conflict_value : b.a_value);
            const std::int64_t hi = std::min(e + std::max<std::int64_t>(b.c_width, 0), n - 1);
            if (!holds(e + 1, hi, b.b_value))
                for (std::int64_t k = e + 1; k <= hi; ++k)
                    put(v, k, at(v, k) == b.a_value ? b.conflict_value : b.c_value);
        }
        s = e + 1;
    }
}

std::array<std::int32_t, marked_event_hist_bins> marked_event_coverage(std::span<const std::uint8_t> marks,
                                                                       std::int64_t start, std::int64_t stop) {
    std::array<std::int32_t, marked_event_hist_bins> h{};
    const std::int64_t lo = std::max<std::int64_t>(start, 0);
    const std::int64_t hi = std::min(stop, size_of(marks));
    if (stop <= start) return h;
    const std::int64_t span = stop - start;
    // Counters are placed relative to the unclipped `start`, so parts of the range outside the
    // array stay 0. For the range 0..800 sample 799 lands in 799 * 400 / 800 = 399; as s - start
    // is below the span, the index stays under 400.
    for (std::int64_t s = lo; s < hi; ++s)
        if (marks[static_cast<std::size_t>(s)] > 0) ++h[static_cast<std::size_t>((s - start) * marked_event_hist_bins / span)];
    return h;
}

void send_marks_to_flag_layer(std::span<const std::uint8_t> marks, std::span<std::uint16_t> flags, int layer,
                              int value, bool merge) {
    if (layer < 1 || layer > 16) return;
    // Layer 3 gives 1 << 2 = 4. The layer check comes first because the bit must fit the 16-bit
    // flags.
    const auto bit = static_cast<std::uint16_t>(1u << (layer - 1));
    // Flags beyond the last mark keep their bits, even without `merge`.
    const std::size_t n = std::min(marks.size(), flags.size());
    for (std::size_t i = 0; i < n; ++i) {
        const bool on = marks[i] == value;
        if (on)
            flags[i] = static_cast<std::uint16_t>(flags[i] | bit);
        else if (!merge)
            flags[i] = static_cast<std::uint16_t>(flags[i] & ~bit);
    }
}

void clear_flag_layer(std::span<std::uint16_t> flags, int layer) {
    if (layer < 1 || layer > 16) return;
    // Layer 16 gives the mask 0x7FFF; the cast drops the upper bits that ~ sets in the wider
    // integer.
    const auto keep = static_cast<std::uint16_t>(~(1u << (layer - 1)));
    for (std::uint16_t& f : flags) f = static_cast<std::uint16_t>(f & keep);
}

template <class T>
std::vector<MarkedRun> marked_event_runs(std::span<const T> v, std::int64_t from, std::int64_t last_start) {
    std::vector<MarkedRun> out;
    const std::int64_t n = size_of(v);
    last_start = std::min(last_start, n - 1);
    // The first run begins here even if its value already held before `from`. For 0 0 3 3 3 with
    // from 1 and last_start 2 the result is 1..1 with 0 and 2..4 with 3.
    std::int64_t s = std::max<std::int64_t>(from, 0);
    while (s <= last_start) {
        const int value = static_cast<int>(v[static_cast<std::size_t>(s)]);
        std::int64_t e = s;
        while (e + 1 < n && static_cast<int>(v[static_cast<std::size_t>(e + 1)]) == value) ++e;
        out.push_back({s, e, value});
        s = e + 1;
    }
    return out;
}

// The template bodies live in this source file, so each element type used elsewhere has to be
// instantiated here or its calls will not link. A new template function needs its own line in the
// macro.
#define VEKT_MARKED_EVENTS_FOR(T)                                                                              \
    template void clear_marked_value<T>(std::span<T>, std::int64_t, std::int64_t, int);                       \
    template void merge_marked_events<T>(std::span<T>, std::int64_t, std::int64_t, int, std::int64_t);        \
    template void clear_marked_runs_by_width<T>(std::span<T>, std::int64_t, std::int64_t, int, std::int64_t, \
                                                bool);                                                        \
    template void band_marked_events<T>(std::span<T>, std::int64_t, std::int64_t, const BandSettings&, bool); \
    template std::vector<MarkedRun> marked_event_runs<T>(std::span<const T>, std::int64_t, std::int64_t);
VEKT_MARKED_EVENTS_FOR(std::uint8_t)
VEKT_MARKED_EVENTS_FOR(std::int32_t)
#undef VEKT_MARKED_EVENTS_FOR

}  // namespace vekt
