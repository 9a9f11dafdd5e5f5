#pragma once
// The operations on marked events (one small class number per sample, 0 = none) and on the 16
// bitwise flag layers (bit k - 1 = layer k). Each works on one array: channel 87 of the loaded
// split (int32 per sample) or the whole-file bytes, so the same code serves "between the white
// lines", "current split" and "whole file". Ranges are clipped to the array: nothing ever reads
// or writes past its end.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "annotate/marked_events_state.h"

namespace vekt {

// Every sample of [from, to] (both included) holding `value` becomes 0.
template <class T>
void clear_marked_value(std::span<T> v, std::int64_t from, std::int64_t to, int value);

// Merging gaps: wherever two samples hold `value` at most `gap` samples apart, the samples
// strictly between them whose value is below `value` take it. The first sample of a pair lies in
// [from, to]; the second may lie past `to` (up to the end of the array). A gap of 1 fills nothing.
template <class T>
void merge_marked_events(std::span<T> v, std::int64_t from, std::int64_t to, int value, std::int64_t gap);

// Clearing by band width: scanning s from `from` while s < `stop`, a run of consecutive samples
// holding `value` (it may pass `stop`, not the array's end) is set to 0 when it is shorter than
// `width` samples (`less`) or longer than `width` (not `less`). The scan goes on after the run.
template <class T>
void clear_marked_runs_by_width(std::span<T> v, std::int64_t from, std::int64_t stop, int value, std::int64_t width,
                                bool less);

struct BandSettings {
    int a_value = 2, b_value = 1, c_value = 5;      // "Band A", "Band B", "Band C"
    std::int64_t a_width = 100, b_width = 1000, c_width = 100;
    int conflict_value = 3;                          // written where a band meets the other band's value
};

// Banding over r0..r1 (both included): every run of at least `b_width` samples holding B gets a
// band of A over the `a_width` samples before it (when none of them holds B; samples holding C
// take the conflict value) and a band of C over the `c_width` samples after it (when none holds
// B; samples holding A take the conflict value). `open_run_ends_scan`: a run still going at r1 is
// left alone and the scan ends (the white-line search); otherwise such a run ends at r1.
template <class T>
void band_marked_events(std::span<T> v, std::int64_t r0, std::int64_t r1, const BandSettings& s,
                        bool open_run_ends_scan);

// Coverage of [start, stop): counter floor((s - start) / (stop - start) x 400) counts the samples
// s with a value above 0. All zero for an empty range.
std::array<std::int32_t, marked_event_hist_bins> marked_event_coverage(std::span<const std::uint8_t> marks,
                                                                       std::int64_t start, std::int64_t stop);

// Flag layer `layer` (1..16) from the marks holding `value`: without `merge` the bit is set
// exactly where the mark equals `value` (and cleared elsewhere); with `merge` it is only set
// there. The shorter of the two arrays bounds the work.
void send_marks_to_flag_layer(std::span<const std::uint8_t> marks, std::span<std::uint16_t> flags, int layer,
                              int value, bool merge);
// Clears flag layer `layer` (1..16) in every sample.
void clear_flag_layer(std::span<std::uint16_t> flags, int layer);

// A maximal stretch of consecutive samples holding one value, first..last both included.
struct MarkedRun {
    std::int64_t first = 0;
    std::int64_t last = 0;
    int value = 0;
};

// The runs a scan from `from` finds when it starts a run at every sample up to `last_start`
// (both included) and resumes after each run; a run may reach past `last_start`, up to the end
// of the array. Runs of every value, 0 included.
template <class T>
std::vector<MarkedRun> marked_event_runs(std::span<const T> v, std::int64_t from, std::int64_t last_start);

}  // namespace vekt
