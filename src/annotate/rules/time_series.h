#pragma once
// Time series of the behaviour builder: a pattern of consecutive segments, each a rule that must
// hold on every sample of its length, one segment after the other. A match is the whole stretch
// of the pattern. Matches start on the search's step grid and do not overlap; the finder takes
// the samples block by block (split by split) and carries what it needs across block edges, so a
// whole file searched split by split gives the matches of one pass.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "annotate/rules/rule_language.h"

namespace vekt {

struct TimeSeriesSegment {
    std::int64_t length = 1;  // samples
    std::string text;         // the segment's rule
    bool operator==(const TimeSeriesSegment&) const = default;
};

struct TimeSeries {
    std::string name;
    int category = 0;  // bookmark category of its matches, 0..13
    std::vector<TimeSeriesSegment> segments;
    std::int64_t total_length() const;
    bool operator==(const TimeSeries&) const = default;
};

inline constexpr std::size_t max_time_series = 100;
// One marker per segment; the marker table holds 1000.
inline constexpr std::size_t max_time_series_segments = 1000;
inline constexpr std::int64_t max_time_series_length = 10'000'000;  // samples of one pattern
// Segments x pattern length the finder may keep (its memory: 4 bytes each).
inline constexpr std::int64_t max_time_series_cells = 16'000'000;

// A marker of live tracking: where a segment lies in the loaded split and how long it is.
struct TimeSeriesMarker {
    std::int64_t sample = 0;
    std::int64_t length = 1;
    bool matches = false;  // the segment's rule held on every sample of the marker at the last evaluation
    bool operator==(const TimeSeriesMarker&) const = default;
};

// Moves the markers so the first starts at `sample`, the others keeping their distance from it;
// the set is held inside a split of `count` samples (as far as it fits).
void move_time_series_markers(std::vector<TimeSeriesMarker>& m, std::int64_t sample, std::int64_t count);

namespace rules {

class SeriesFinder {
public:
    // `lengths`: the segments' lengths (each at least 1); matches start at origin + k * step.
    SeriesFinder(std::vector<std::int64_t> lengths, std::int64_t step, std::int64_t origin);
    // masks[j][k] says whether segment j's rule holds at sample `first + k`; every mask has the
    // same size. Blocks come in sample order without gaps.
    void feed(std::span<const std::span<const std::uint8_t>> masks, std::int64_t first);
    std::vector<Run> take() { return std::move(runs_); }
    std::int64_t next_sample() const { return next_; }

private:
    std::vector<std::int64_t> len_, off_;
    std::int64_t total_ = 0, step_ = 1, origin_ = 0;
    std::int64_t next_ = -1, allowed_ = 0;
    // For each segment the count of consecutive matching samples ending at each of the last
    // `total_` samples (a ring indexed by sample modulo total_).
    std::vector<std::vector<std::int32_t>> runlen_;  // counts capped at the pattern's length
    std::vector<std::int64_t> current_;
    std::vector<Run> runs_;
};

}  // namespace rules

}  // namespace vekt
