#pragma once
// Corrections of a file's clock kept as values: a start date walked along the day counter, a
// time held before a sample, a shift by whole seconds, a clock re-timed from the sample count
// between two correction points. Each gives the corrected planes of any run of samples from the
// planes before it, so a split takes its corrected clock from its own samples and the file's
// clock is never built whole for a correction.
#include <cstdint>
#include <memory>
#include <vector>

#include "input/calendar.h"
#include "store/time_plane_source.h"

namespace vekt {

struct DayCounterInfo;

// A date as the planes hold it: day, month, year - 2000.
struct PlaneDate {
    std::uint16_t day = 1;
    std::uint8_t month = 1, year = 0;
    friend bool operator==(const PlaneDate&, const PlaneDate&) = default;
};

struct ClockCorrection {
    enum class Kind { Dates, HoldTime, Shift, Line, DaysClock };
    Kind kind = Kind::Shift;
    std::int64_t from = 0, to = 0;  // the whole-file samples it changes

    // Dates: the samples before `from` take `date`; from `from` on the date starts at `date` and
    // moves on at every sample of `steps` (sample, days since 1970 from it on).
    CivilDate date{2024, 1, 1};
    std::vector<std::pair<std::int64_t, std::int64_t>> steps;
    // HoldTime: hour, minute and second of every sample in [from, to).
    int hour = 0, minute = 0, second = 0;
    // Shift: seconds added to every sample in [from, to), with full calendar carries.
    std::int64_t delta = 0;
    // Line: sample j takes origin + (j - anchor) * seconds_per_sample seconds since 1970 (counted
    // back from the anchor, origin - (anchor - j) * seconds_per_sample, when `backward`).
    double origin = 0, seconds_per_sample = 0;
    std::int64_t anchor = 0;
    bool backward = false;
    // DaysClock (the clock of "Load/export by days" from the sample `from` the user dated): the
    // samples before `from` take hour:minute:second; then either every sample's time gets
    // add_hour:add_minute:add_second added (hours wrap at 24) when `add_time`, or the samples from
    // `from` on move by `delta` seconds within the day; the dates are `date_runs` (the first
    // sample of each run and its date, the first run at sample 0).
    bool add_time = false;
    int add_hour = 0, add_minute = 0, add_second = 0;
    std::vector<std::pair<std::int64_t, PlaneDate>> date_runs;
};

// The dates of a file from sample w on, starting at `date`: every change of the day plane
// (`day` = the plane's changes over [w, samples)) moves the date by the counter's jump, or by one
// day when the counter goes back (the day of the month starting again); with a duty cycle of
// `on` recorded days and `off` days asleep the date also jumps `off` days after every `on`
// recorded days, and the samples of those jumps go to `jumps` when given. The samples before w
// take `date`.
ClockCorrection dates_correction(std::int64_t w, std::int64_t samples, CivilDate date, const DayChanges& day, int on,
                                 int off, std::vector<std::int64_t>* jumps);

// The times alone of a by-days clock over samples [from, to) (what its date passes walk over).
void apply_days_clock_times(const ClockCorrection& c, std::int64_t from, std::int64_t to, const TimePlaneSlice& s);

// Changes whole-file samples [from, to) of the planes, held in `s` (element 0 = sample from).
void apply_correction(const ClockCorrection& c, std::int64_t from, std::int64_t to, const TimePlaneSlice& s);
// Changes the built planes of the whole file.
void apply_correction(const ClockCorrection& c, DayCounterInfo& planes);

// A source of planes with corrections laid over it, applied to every run of samples read.
class CorrectedClockSource final : public TimePlaneSource {
public:
    CorrectedClockSource(std::shared_ptr<TimePlaneSource> inner, std::vector<ClockCorrection> corrections);
    // `source` with `c` laid over what it gives (a new source: readers of the old one keep it).
    static std::shared_ptr<TimePlaneSource> with(std::shared_ptr<TimePlaneSource> source, ClockCorrection c);

    void fill(std::int64_t from, std::int64_t to, const TimePlaneSlice& out, PlaneBytes bytes) override;
    // From the last dates correction when no shift or re-timing came after it (the dates then
    // fix the day plane alone); after shifts and re-timings, from single samples where the moved
    // midnights fall.
    DayChanges day_changes(std::int64_t from, std::int64_t to) override;

private:
    // The day plane when shifts came after the last dates (or with no dates): the plane before
    // the shifts (corrections [0, settled)) and single samples where it may change.
    // `midnights`: samples near which a re-timing passes midnight (each stretch between them
    // and the other cuts then holds few changes of day).
    DayChanges shifted_day_changes(std::int64_t from, std::int64_t to, std::size_t settled,
                                   const std::vector<std::int64_t>& midnights);
    // The samples near which the re-timings among corrections [settled, end) pass midnight within
    // [from, to), added to `out`; false when they cannot be listed (a line that does not move
    // forward, or too many days).
    bool line_midnights(std::int64_t from, std::int64_t to, std::size_t settled, std::vector<std::int64_t>& out) const;
    std::shared_ptr<TimePlaneSource> inner_;
    std::vector<ClockCorrection> corrections_;
};

}  // namespace vekt
