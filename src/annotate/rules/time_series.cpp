/*
 * Finds stretches where a series of segment rules holds back to back, and places the live-tracking
 * markers. The finder keeps, per segment, how many matching samples in a row end at each recent
 * sample, so a pattern is tested once, when its last sample arrives. The counts outlive a call of
 * feed, so a pattern may begin in one block and end in a later one.
 */
#include "annotate/rules/time_series.h"

#include <algorithm>

namespace vekt {

std::int64_t TimeSeries::total_length() const {
    std::int64_t n = 0;
    for (const TimeSeriesSegment& s : segments) n += s.length;
    return n;
}

void move_time_series_markers(std::vector<TimeSeriesMarker>& m, std::int64_t sample, std::int64_t count) {
    if (m.empty()) return;
    const std::int64_t origin = m.front().sample;
    std::int64_t end = origin;
    for (const TimeSeriesMarker& k : m) end = std::max(end, k.sample + k.length);
    const std::int64_t span = end - origin;
    // The lower limit wins: with count 100 and span 30, sample 90 gives 70, but with span 120 the
    // set starts at 0 and sticks out at the end.
    const std::int64_t to = std::max<std::int64_t>(0, std::min(sample, count - span));
    for (TimeSeriesMarker& k : m) k.sample += to - origin;
}

namespace rules {

SeriesFinder::SeriesFinder(std::vector<std::int64_t> lengths, std::int64_t step, std::int64_t origin)
    : len_(std::move(lengths)), step_(std::max<std::int64_t>(step, 1)), origin_(origin), allowed_(origin) {
    for (std::int64_t& l : len_) l = std::max<std::int64_t>(l, 1);
    for (std::int64_t l : len_) {
        off_.push_back(total_);
        total_ += l;
    }
    runlen_.assign(len_.size(), std::vector<std::int32_t>(static_cast<std::size_t>(std::max<std::int64_t>(total_, 1)), 0));
    current_.assign(len_.size(), 0);
}

void SeriesFinder::feed(std::span<const std::span<const std::uint8_t>> masks, std::int64_t first) {
    if (len_.empty() || masks.size() != len_.size()) return;
    const std::int64_t n = static_cast<std::int64_t>(masks[0].size());
    next_ = first + n;
    for (std::int64_t k = 0; k < n; ++k) {
        const std::int64_t e = first + k;
        const std::size_t slot = static_cast<std::size_t>(e % total_);
        for (std::size_t j = 0; j < len_.size(); ++j) {
            current_[j] = masks[j][static_cast<std::size_t>(k)] != 0 ? current_[j] + 1 : 0;
            // Capping at total_ loses nothing, because no segment is longer than the pattern.
            runlen_[j][slot] = static_cast<std::int32_t>(std::min(current_[j], total_));
        }
        // The pattern that would end on this sample.
        const std::int64_t s = e - total_ + 1;
        if (s < allowed_ || (s - origin_) % step_ != 0) continue;
        bool all = true;
        for (std::size_t j = 0; j < len_.size() && all; ++j) {
            // Lengths 2 and 3 have offsets 0 and 2: for s = 0 and e = 4, segment 0 needs a count
            // of 2 at sample 1 and segment 1 a count of 3 at sample 4.
            const std::int64_t end = s + off_[j] + len_[j] - 1;
            all = runlen_[j][static_cast<std::size_t>(end % total_)] >= len_[j];
        }
        if (!all) continue;
        runs_.push_back({s, e});
        allowed_ = e + 1;
    }
}

}  // namespace rules

}  // namespace vekt
