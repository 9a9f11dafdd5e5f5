#pragma once
// The clock of a split: its clock channels, the synthetic clock of files without one, the decimal
// seconds, and the seconds since 1970 of a sample of the whole-file time planes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/channel_table.h"
#include "store/time_plane_source.h"
#include "input/calendar.h"

namespace vekt {

struct ChannelStore;
struct DayCounterInfo;

// Samples per second from the rate box text: its integer part, at least 1 (a rate of "0" or
// "0.5" must not stop the clock dividing by zero).
int samples_per_second_from_text(const std::string& text);

// The sampling rate of the loaded file (`TimeState::global_sampling_freq`, Hz) from the rate box
// text: its integer part (clamped to +-2e9), 800, the box's start value, when the text is not a
// finite number. Taken from the box only where the box changes: by the header pass and by the
// box's own reaction; everything else reads the owner.
inline constexpr std::int32_t default_sampling_freq = 800;
std::int32_t sampling_freq_from_text(const std::string& text);

// Samples per second for a clock that divides by the rate: the rate, at least 1.
inline int samples_per_second(std::int32_t rate) { return rate < 1 ? 1 : rate; }

// The synthetic clock: 1 January 2024 00:00:00, one second every `rate` samples, full calendar.
void build_synthetic_clock_planes(DayCounterInfo& planes, std::int64_t samples, int rate);
// The same clock described rather than stored: each split takes its own samples from it, and the
// planes of the whole file are built only if something asks for them.
std::shared_ptr<TimePlaneSource> synthetic_clock_source(int rate);
// The per-split synthetic clock of hex-text and comma files (restarts at 00:00:00 each split).
void write_synthetic_clock_split(ChannelStore& store, int rate, bool goose_ecg);
// Channel 13 from channels 10, 11, 12.
void recompute_seconds_of_day(ChannelStore& store);
void calculate_decimal_seconds_general(ChannelStore& store, int rate);
// Samples per second measured over an hour of the split: the samples from the first whole second
// after sample 0 to the next whole second at the same minute and second, over 3600. None when the
// split holds no such pair.
std::optional<double> estimate_sampling_frequency(const ChannelStore& store);
void calculate_decimal_seconds_over_range_of_events(ChannelStore& store, std::int64_t start, std::int64_t stop,
                                                     int rate);
// Takes `seconds` off the decimal part of every sample from `from` on, borrowing whole seconds
// through the calendar of the split's clock channels.
void subtract_decimal_seconds_from_split(ChannelStore& store, double seconds, std::int64_t from = 0);

// Seconds since 1970-01-01 00:00:00 of whole-file sample i of the planes (year plane + 2000);
// planes without a month (0) count the day plane as days since an arbitrary origin.
std::int64_t plane_epoch_seconds(const DayCounterInfo& p, std::int64_t i);
// Writes the day, month and year planes of sample i (years kept as 2000 + 0..255).
void write_plane_date(DayCounterInfo& p, std::int64_t i, const CivilDate& d);
// Writes the clock of sample i from seconds since 1970.
void set_plane_epoch_seconds(DayCounterInfo& p, std::int64_t i, std::int64_t t);

// The same over a run of the planes (element j of the run), whether the planes are built or a
// split's samples were just taken from their source.
std::int64_t slice_epoch_seconds(const TimePlaneSlice& s, std::int64_t j);
void write_slice_date(const TimePlaneSlice& s, std::int64_t j, const CivilDate& d);
void set_slice_epoch_seconds(const TimePlaneSlice& s, std::int64_t j, std::int64_t t);
// The run of the built planes that starts at whole-file sample i.
TimePlaneSlice plane_slice(DayCounterInfo& p, std::int64_t i);

// One sample of the file's clock as the planes hold it (year - 2000).
struct ClockReading {
    std::uint16_t day = 0;
    std::uint8_t hour = 0, minute = 0, second = 0, month = 0, year = 0;
    bool operator==(const ClockReading&) const = default;
};

// The file's clock read through the store a block at a time: from the built planes when there are
// any, otherwise from the source each split takes its own samples from, so reading the whole
// file's clock never builds its planes (7 bytes a sample). Reads are fastest going forward.
class FileClock {
public:
    explicit FileClock(const ChannelStore& store);
    // Over planes held in memory (no copy).
    explicit FileClock(const DayCounterInfo& planes);
    std::int64_t samples() const { return samples_; }
    // Whole-file sample i, 0 <= i < samples().
    ClockReading at(std::int64_t i) {
        if (i < base_ || i >= base_ + len_) load(i);
        const auto j = static_cast<std::size_t>(i - base_);
        return {slice_.day[j], slice_.hour[j], slice_.minute[j], slice_.second[j], slice_.month[j], slice_.year[j]};
    }
    // Seconds since 1970 of sample i, as plane_epoch_seconds gives them.
    std::int64_t epoch_seconds(std::int64_t i) {
        if (i < base_ || i >= base_ + len_) load(i);
        return slice_epoch_seconds(slice_, i - base_);
    }

private:
    void load(std::int64_t i);
    const ChannelStore* store_ = nullptr;
    std::int64_t samples_ = 0, base_ = 0, len_ = 0;
    TimePlaneSlice slice_;
    std::vector<std::uint16_t> day_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace vekt
