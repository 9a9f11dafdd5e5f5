#pragma once
// Putting the fixes of the GPS table onto the samples: the split's GPS channels, the whole-file
// fix marks, the mean velocity over fix steps and its smoothing.
//
// Fixes are found by time: every fix gets a key (day number x 86400 + second of the day) and the
// keys are sorted once; a sample's key then finds its fix by a cursor that moves forward with the
// samples (a binary search only when the clock goes back). The cost is one key per new second of
// the samples plus one pass over the fixes, never samples x fixes.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "input/gps_fixes.h"

namespace vekt {

struct ChannelStore;
struct DayCounterInfo;
class FileClock;

struct GpsTimeIndex {
    std::vector<std::int64_t> key;   // ascending
    std::vector<std::int32_t> fix;   // fix index of each key; equal keys keep file order
    std::vector<std::int64_t> key_of_fix;  // key of fix i
};

// Undated fixes (raw files) count their day counter from `undated_first_day` (a day number as
// given by days_from_civil).
GpsTimeIndex build_gps_time_index(const GpsTable& table, std::int64_t undated_first_day);

// Finds the fix of a sample key; keeps its cursor between calls.
class GpsFixCursor {
public:
    explicit GpsFixCursor(const GpsTimeIndex& index) : ix_(&index) {}
    // Fix index whose key equals `key`, or -1.
    std::int32_t find(std::int64_t key);

private:
    const GpsTimeIndex* ix_;
    std::size_t pos_ = 0;
    std::int64_t last_ = INT64_MIN;
};

// Key of a date and second of the day; day may run past the month's end (a day counter).
std::int64_t gps_sample_key(int year, int month, int day, std::int32_t seconds_of_day);

struct GpsSplitSyncResult {
    std::int64_t matched_samples = 0;  // samples whose date and second equal a fix's
    std::int32_t gps_coord_counter = 0;  // distinct fix times met
    std::int32_t first_fix_number = 0, last_fix_number = 0;  // channel 19 extremes (0: none)
};

// Clears channels 18-22, 79-82 and 157 over [from, to) of the split and writes the fixes found
// there. The clock comes from channels 59 (year), 58 (month), 17 (day) and 13 (seconds of day).
GpsSplitSyncResult sync_gps_split(const GpsTable& table, const GpsTimeIndex& index, ChannelStore& store,
                                  std::int64_t from, std::int64_t to);

// Whole-file fix marks, kept sparse: the samples that carry a fix number (the first sample of each
// second that has a fix), in order, and the 400-bin histogram over the file.
struct GpsFullSync {
    std::vector<std::int64_t> sample;
    std::vector<std::int32_t> fix_number;
    std::array<std::int32_t, 400> gps_full_sync_gps_hist{};
    std::int64_t total_events = 0;
    // The fix number at whole-file sample s (0 when none).
    std::int32_t at(std::int64_t s) const;
    // Fix numbers of whole-file samples [first, first + count) into `out` (zeros elsewhere).
    void fill(std::int64_t first, std::span<std::int32_t> out) const;
    // `gps_full_sync_gps_hist_split` of the samples [start, stop).
    std::array<std::int32_t, 400> hist_split(std::int64_t start, std::int64_t stop) const;
};
GpsFullSync sync_total_gps(const GpsTable& table, const GpsTimeIndex& index, const DayCounterInfo& clock);
// The same over the clock read through a FileClock (the whole-file planes need not be built).
GpsFullSync sync_total_gps(const GpsTable& table, const GpsTimeIndex& index, FileClock& clock);

// Channel 153 from the fix numbers of channel 19: the mean speed (m/s x 4096) between fix A and the
// first fix at least A + step, over the samples between them. `step` is 1..50.
void calculate_gps_mean_vel(const GpsTable& table, const GpsTimeIndex& index, ChannelStore& store, int step);
// Channel 154: moving mean of channel 153 over `window` samples (3..10000).
void smooth_gps_vel(ChannelStore& store, int window);

}  // namespace vekt
