#pragma once
// The time base of the loaded split: the clock channels copied from the whole-file planes, the
// decimal seconds, the synthetic clock of files without one, the rate estimate, and the user's
// corrections (start date, time offset, zero time, correction points).
#include <cstdint>
#include <string>

#include "input/calendar.h"
#include "store/pipeline_hooks.h"

namespace vekt {

struct Workbench;
struct ChannelStore;
struct DayCounterInfo;

// Clock channels of the store.
namespace clockch {
inline constexpr int second = 10, minute = 11, hour = 12, seconds_of_day = 13, day = 17;
inline constexpr int goose_block = 39, decimals = 40, month = 58, year = 59;
inline constexpr int marked_events = 87, bitwise = 161, cascade = 169;
}  // namespace clockch

// Samples per second from the rate box text: its integer part, at least 1 (a rate of "0" or
// "0.5" must not stop the clock dividing by zero).
int samples_per_second_from_text(const std::string& text);

// Whole-file number of the first sample of the loaded split; k = 0 while the split box still
// shows the 0-based number (during loading), 1 afterwards.
std::int64_t split_base(const Workbench& wb, int k);

// The synthetic clock: 1 January 2024 00:00:00, one second every `rate` samples, full calendar.
void build_synthetic_clock_planes(DayCounterInfo& planes, std::int64_t samples, int rate);
// The per-split synthetic clock of hex-text and comma files (restarts at 00:00:00 each split).
void write_synthetic_clock_split(ChannelStore& store, int rate, bool goose_ecg);
// Builds whichever synthetic clock the loaded file needs (post-load step of the pipeline).
void create_synthetic_clock(Workbench& wb, ClockSource source);

void transfer_day_counter_and_create_accumulated_seconds(Workbench& wb, int k);
// Channels 87 (marked events), 169 (cascade node) and the user layers of 161 (flags above the
// embedded ones) of the loaded split from their whole-file arrays, at split_base(wb, k). The
// split switch writes the same channels back to the same place. Splits by days included.
void copy_split_annotations_in(Workbench& wb, int k);
// Channel 13 from channels 10, 11, 12.
void recompute_seconds_of_day(ChannelStore& store);

void calculate_decimal_seconds(Workbench& wb);
void calculate_decimal_seconds_general(ChannelStore& store, int rate);
void calculate_decimal_seconds_over_range_of_events(ChannelStore& store, std::int64_t start, std::int64_t stop,
                                                     int rate);
// Takes `seconds` off the decimal part of every sample from `from` on, borrowing whole seconds
// through the calendar of the split's clock channels.
void subtract_decimal_seconds_from_split(ChannelStore& store, double seconds, std::int64_t from = 0);

void determine_actual_sampling_frequency(Workbench& wb);

void set_start_date(Workbench& wb);
void set_start_date_actual(Workbench& wb);
void prepare_time_offset(Workbench& wb);
void do_time_offset(Workbench& wb);
void set_zero_time_fn(Workbench& wb);
void recalculate_global_timing(Workbench& wb);

// Button handlers of the time controls.
void offset_set_Click(Workbench& wb);
void set_start_date_button_Click(Workbench& wb);
void set_zero_time_Click(Workbench& wb);
void set_acc_sampled_frequency_button_Click(Workbench& wb);
void accept_manual_frequency_button_Click(Workbench& wb);

// Seconds since 1970-01-01 00:00:00 of whole-file sample i of the planes (year plane + 2000);
// planes without a month (0) count the day plane as days since an arbitrary origin.
std::int64_t plane_epoch_seconds(const DayCounterInfo& p, std::int64_t i);
// Writes the clock of sample i from seconds since 1970.
void set_plane_epoch_seconds(DayCounterInfo& p, std::int64_t i, std::int64_t t);

}  // namespace vekt
