#pragma once
// The arithmetic of batch exports, free of any state: which split a batch visits next, which
// samples of a split an alternating run exports, which splits an event range spans, and where a
// dead-reckoning run hands its position over from one split to the next.
//
// Splits count from 1. Consecutive splits overlap by half a split; split s starts at
// split_start(s) (store/split_state.h), which every rule here uses.
#include <cstdint>
#include <span>
#include <vector>

namespace vekt {

struct SplitState;

// Next split of a selective run: the first marked split after split `loaded`, or `past_end`
// (N + 1) when none is left. `loaded` below 1 starts from split 1.
std::int32_t next_marked_split(const std::vector<std::uint8_t>& split_list, std::int32_t loaded,
                               std::int32_t past_end);

// Next split of a plain run (odd splits 1, 3, 5, ... cover the file without overlap).
std::int32_t next_plain_split(std::int32_t s);

// Whole-file searches (the behaviour builder's rules and time series). A derived channel
// (smoothed axes, VeDBA, angles ...) holds 0 in the last half-window at both edges of the split
// it is computed in, so a split's samples near its edges are not what the same samples hold in a
// split around them. Consecutive splits overlap by half a split: such a search therefore visits
// every split, 1, 2, 3, ..., 2n - 1, and takes from each only its share, the samples it holds
// farthest from its edges: from a quarter split past its start to a quarter split past the next
// split's start (split 1 from sample 0, the last split to the end of the file). The shares follow
// each other without gap or overlap and cover the file; a margin shorter than a quarter split
// never reaches a share, except at the file's own ends, where a load of the file as one split
// has the same margins. A load by days has no overlapping splits: each day is searched whole.
// Next split of such a search; past `last` (2n - 1) the run ends.
std::int64_t next_search_split(const SplitState& split, std::int64_t s);
// Share of split s as whole-file samples; empty for a split past the file's end.
struct SampleSpan {
    std::int64_t first = 0;  // inclusive
    std::int64_t end = 0;    // exclusive
    bool empty() const { return end <= first; }
};
SampleSpan search_share(const SplitState& split, std::int64_t s);
// The number of splits such a search visits.
std::int64_t search_split_count(const SplitState& split);

// Where an alternating run sits in the splits it exports.
struct AlternatingRole {
    bool first = false;  // the run's first split: its export starts at sample 0
    bool last = false;   // the run's last split, or the file's last: its export runs to the end
};

// Samples lo..hi (both included, samples of split s) an alternating run exports from split s.
// `quarter` is the 25 % sample (`event_25_percent`). A later split starts one past its 25 %
// sample; every split but the last ends on the sample where the next split's export begins less
// one, i.e. on the next split's 25 % sample counted in this split. With split sizes that are not
// a multiple of four the half-split step differs between odd and even splits, so that end is
// computed from the split starts rather than taken as three quarters. `empty` when the split
// holds none of the run's samples (a last split shorter than a quarter).
struct SampleRange {
    std::int64_t lo = 0;
    std::int64_t hi = -1;
    bool empty() const { return hi < lo; }
};
SampleRange alternating_range(const SplitState& split, std::int64_t s, std::int64_t quarter, AlternatingRole role);

// Splits spanned by an event-range export of whole-file samples S .. P (E samples per split).
// The start split is the odd split holding S, or the half-offset split after it when S lies in
// that split's last quarter (past the part an alternating run exports from it, which ends on
// sample e/2 + e/4 of the split). The stop split is
// the odd split holding P, or the half-offset split before it when P lies in its first half. A
// range lying wholly in the last quarter of an odd split gives a stop split one below the start
// split; both then are the half-offset split, which holds the whole range.
struct EventRangeSplits {
    std::int64_t first = 1;
    std::int64_t last = 1;
};
EventRangeSplits event_range_splits(std::int64_t start_sample, std::int64_t stop_sample, std::int64_t e);

// Whole-file number of sample `offset` of split n (the "Set" buttons): the split's start plus
// the offset of the left white line inside the split.
std::int64_t whole_file_sample(const SplitState& split, std::int64_t n, std::int64_t offset);

// Dead-reckoning hand-over point: the first sample from `from` below `limit` whose GPS fix number
// (channel 19) is positive; on the run's last split the last such sample. `from` when there is
// none (or `from` is not below `limit`).
std::int64_t gps_handover_sample(std::span<const std::int32_t> gps_fix, std::int64_t from, std::int64_t limit,
                                 bool last_split);

// The hand-over position at sample r of the per-sample export track (four doubles per sample:
// longitude, latitude, height, spare). False when the track does not hold sample r.
struct HandoverPosition {
    double longitude = 0, latitude = 0, height = 0;
};
bool handover_position(std::span<const double> track, std::int64_t r, HandoverPosition& out);

}  // namespace vekt
