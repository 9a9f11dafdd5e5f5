#pragma once
// The date passes of "Load/export by days" over the whole-file clock planes: the user names the
// date and time of one sample, every sample gets a calendar date, and the file is cut into its
// calendar days. Each pass is one walk over the planes (recordings run to hundreds of millions of
// samples), allocates nothing per sample and reports its progress through an optional callback.
//
// Plane conventions (DayCounterInfo): `day` holds the logger's day counter on entry and the day of
// the month after `dates_from_start_sample`; `month` is 1 ... 12; `year` is the year - 2000.
#include <cstdint>
#include <functional>
#include <vector>

#include "input/clock_corrections.h"

namespace vekt {

struct DayCounterInfo;

// A calendar date, year in full (2000 ... 2255 fit the planes).
struct DayDate {
    int day = 1;
    int month = 1;
    int year = 2016;
    friend bool operator==(const DayDate&, const DayDate&) = default;
};

// The next and the previous calendar day: months end by their lengths, February has 29 days in
// leap years, December 31 is followed by January 1 of the next year.
DayDate next_day(DayDate d);
DayDate previous_day(DayDate d);

// What the user entered in the by-days group box.
struct DayStart {
    int hour = 0, minute = 0, second = 0;
    DayDate date;
    std::int64_t start_sample = 0;  // s0: the sample the date and time belong to
    bool add_time_values = false;   // "Add time values": add the time instead of setting it
};

// Called now and then with the percentage of the pass done; false stops the pass where it is
// (the planes are then left part-way through it).
using PassProgress = std::function<bool(int percent)>;

// Dates from the start sample. Sample s0 gets the entered date. Samples before it get the date
// and time of sample s0 ("Add time values") or the entered date and time. From s0 on, every rise
// of the logger's day counter advances the date by as many days as the counter rose.
void dates_from_start_sample(DayCounterInfo& p, const DayStart& st, const PassProgress& progress = {});

// Times. "Add time values": the entered time is added to every sample's time (hours wrap at 24;
// the calendar pass puts the date right afterwards). Otherwise every sample from s0 on is shifted
// by the difference between the recorded time of s0 and the entered time, so that s0 reads the
// entered time; a shift across midnight moves the date by one day (with month and year ends).
void apply_start_time(DayCounterInfo& p, const DayStart& st, const PassProgress& progress = {});

// Calendar pass: from sample 0's date, the date advances by one day wherever the hour falls
// below the hour of the sample before; every sample gets that date.
void calendar_pass(DayCounterInfo& p, const PassProgress& progress = {});

// Day check: a running maximum of the day of the month (back to 1 at a month end, where a day
// above 25 is followed by day 1); a sample whose day lies below it is misaligned.
struct DayCheck {
    std::int64_t count = 0;         // misaligned samples
    std::int64_t first_sample = -1; // the first of them
    int first_maximum = 0;          // the running maximum there
    int first_day = 0;              // and the day stored there
};
DayCheck check_day_alignment(const DayCounterInfo& p, const PassProgress& progress = {});

// Day segments: the file cut into runs of equal day values, in order.
inline constexpr int max_stored_days = 499;
struct DaySegments {
    std::vector<std::int64_t> samples_per_day;  // at most max_stored_days entries
    std::int64_t days_found = 0;                // all days of the file, also those not stored
    std::int64_t max_events_in_one_day = 0;     // the longest stored day
};
// Walks the first `samples` samples (at most the planes' length).
DaySegments find_day_segments(const DayCounterInfo& p, std::int64_t samples, const PassProgress& progress = {});

// The same passes over a clock read run after run, for a file whose clock is never held whole:
// `read(from, n, out)` gives samples [from, from + n) of the clock before the passes. The first
// two passes become the times of a correction of the clock, the calendar pass its date runs, and
// the day check and the day segments are read off those runs; laid over the clock, the
// correction gives every sample what the passes over the planes give it. The calendar pass
// reads several runs at once on all cores: `read` must allow calls from several threads.
using ClockReader = std::function<void(std::int64_t from, std::int64_t n, const TimePlaneSlice& out)>;
ClockCorrection days_clock_times(const ClockReader& read, std::int64_t samples, const DayStart& st);
// Fills the date runs of `c` (from days_clock_times). False when the progress callback stopped it.
bool days_clock_calendar(ClockCorrection& c, const ClockReader& read, std::int64_t samples, const DayStart& st,
                         const PassProgress& progress = {});
DayCheck check_day_alignment(const ClockCorrection& c, std::int64_t samples);
// Over the first `limit` of the clock's `samples` samples.
DaySegments find_day_segments(const ClockCorrection& c, std::int64_t samples, std::int64_t limit);

}  // namespace vekt
