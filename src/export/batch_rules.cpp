#include "export/batch_rules.h"

#include <algorithm>

#include "store/split_state.h"

namespace vekt {

std::int32_t next_marked_split(const std::vector<std::uint8_t>& split_list, std::int32_t loaded,
                               std::int32_t past_end) {
    // Entry i is split i + 1: scanning from index `loaded` finds the first split after it.
    const std::size_t from = static_cast<std::size_t>(std::max(0, loaded));
    for (std::size_t i = from; i < split_list.size(); ++i)
        if (split_list[i] != 0) return static_cast<std::int32_t>(i) + 1;
    return past_end;
}

std::int32_t next_plain_split(std::int32_t s) { return s < 1 ? 1 : s + 2; }

namespace {

bool by_days(const SplitState& split) { return !split.day_sample_counts.empty(); }

// Where the share of split s begins (s from 2 to the last split): a quarter split past its start,
// or where the split before it ends when that comes first (with an odd split size the last but
// one split may end a sample short of the file's end, which only the last split then holds).
std::int64_t share_boundary(const SplitState& split, std::int64_t s) {
    const std::int64_t previous_end = split_start(split, s - 1) + split_length(split, s - 1);
    return std::min({split.total_events, previous_end, split_start(split, s) + split.initial_events_per_file / 4});
}

}  // namespace

std::int64_t search_split_count(const SplitState& split) {
    const std::int64_t splits = std::max<std::int64_t>(1, split.max_halves);
    // By days only the odd splits are visited, one per day.
    return by_days(split) ? (splits + 1) / 2 : splits;
}

std::int64_t next_search_split(const SplitState& split, std::int64_t s) {
    if (s < 1) return 1;
    return by_days(split) ? s + 2 : s + 1;
}

SampleSpan search_share(const SplitState& split, std::int64_t s) {
    SampleSpan r;
    const std::int64_t last = std::max<std::int64_t>(1, split.max_halves);
    if (s < 1 || s > last) return r;
    if (by_days(split) || last == 1) {
        r.first = split_start(split, s);
        r.end = std::min(split.total_events, r.first + split_length(split, s));
        return r;
    }
    r.first = s == 1 ? 0 : share_boundary(split, s);
    r.end = s == last ? split.total_events : share_boundary(split, s + 1);
    // Inside the split, whatever its length.
    const std::int64_t start = split_start(split, s);
    r.first = std::max(r.first, start);
    r.end = std::min(r.end, start + split_length(split, s));
    return r;
}

SampleRange alternating_range(const SplitState& split, std::int64_t s, std::int64_t quarter, AlternatingRole role) {
    SampleRange r;
    const std::int64_t len = split_length(split, s);
    if (len <= 0) return r;
    quarter = std::max<std::int64_t>(0, quarter);
    r.lo = role.first ? 0 : quarter + 1;
    if (role.last) {
        r.hi = len - 1;
    } else {
        const std::int64_t step = split_start(split, s + 1) - split_start(split, s);
        r.hi = std::min(len - 1, step + quarter);
    }
    return r;
}

EventRangeSplits event_range_splits(std::int64_t start_sample, std::int64_t stop_sample, std::int64_t e) {
    EventRangeSplits r;
    if (e <= 0) return r;
    start_sample = std::max<std::int64_t>(0, start_sample);
    stop_sample = std::max<std::int64_t>(0, stop_sample);
    // The odd split's export reaches its next split's 25 % sample: e/2 + e/4 (three quarters
    // of the split when e is a multiple of four, one sample less otherwise).
    std::int64_t s1 = 2 * (start_sample / e) + 1;
    if (start_sample - ((s1 - 1) / 2) * e > e / 2 + e / 4) ++s1;
    std::int64_t s2 = 2 * (stop_sample / e) + 1;
    if (stop_sample < ((s2 - 1) / 2) * e + e / 2) --s2;
    // A range wholly inside the last quarter of an odd split: the half-offset split after it
    // holds the whole range (the bare formulas give s2 = s1 - 1 and export nothing).
    if (s2 < s1 && stop_sample >= start_sample) s2 = s1;
    r.first = s1;
    r.last = std::max<std::int64_t>(1, s2);
    return r;
}

std::int64_t whole_file_sample(const SplitState& split, std::int64_t n, std::int64_t offset) {
    return split_start(split, std::max<std::int64_t>(1, n)) + offset;
}

std::int64_t gps_handover_sample(std::span<const std::int32_t> gps_fix, std::int64_t from, std::int64_t limit,
                                 bool last_split) {
    const std::int64_t end = std::min<std::int64_t>(limit, static_cast<std::int64_t>(gps_fix.size()));
    std::int64_t found = -1;
    for (std::int64_t i = std::max<std::int64_t>(0, from); i < end; ++i) {
        if (gps_fix[static_cast<std::size_t>(i)] <= 0) continue;
        found = i;
        if (!last_split) break;
    }
    return found < 0 ? from : found;
}

bool handover_position(std::span<const double> track, std::int64_t r, HandoverPosition& out) {
    if (r < 0 || 4 * r + 2 >= static_cast<std::int64_t>(track.size())) return false;
    const auto k = static_cast<std::size_t>(4 * r);
    out.longitude = track[k];
    out.latitude = track[k + 1];
    out.height = track[k + 2];
    return true;
}

}  // namespace vekt
