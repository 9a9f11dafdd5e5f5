#pragma once
// The time base of the loaded split: the clock channels copied from the whole-file planes, the
// decimal seconds, the synthetic clock of files without one, the rate estimate, and the user's
// corrections (start date, time offset, zero time, correction points).
#include <cstdint>
#include <string>

#include "input/calendar.h"
#include "input/clock.h"
#include "app/common/pipeline_hooks.h"

namespace vekt {

struct Workbench;
struct ChannelStore;
struct DayCounterInfo;
struct ClockCorrection;

// Builds whichever synthetic clock the loaded file needs (post-load step of the pipeline).
void create_synthetic_clock(Workbench& wb, ClockSource source);

// The clock channels (day, time of day, month, year, seconds of the day) of the loaded split from
// the whole-file clock, and its annotations (copy_split_annotations_in), at split_first_sample(wb.split, k == 0).
void transfer_day_counter_and_create_accumulated_seconds(Workbench& wb, int k);
// The clock channels alone.
void transfer_clock_channels(Workbench& wb, int k);
// Lays a correction over the file's clock: over the source of a clock not built (each split then
// takes its corrected samples as it loads), or into the whole-file planes when they are built.
void correct_clock(Workbench& wb, ClockCorrection c);
// Channels 87 (marked events), 169 (cascade node) and the user layers of 161 (flags above the
// embedded ones) of the loaded split from their whole-file arrays, at split_first_sample(wb.split, k == 0). The
// split switch writes the same channels back to the same place. Splits by days included.
void copy_split_annotations_in(Workbench& wb, int k);

// Channel 40 of the loaded split (a vekt file's stored milliseconds at split_first_sample(wb.split, k == 0), or the
// general rule from the rate).
void calculate_decimal_seconds(Workbench& wb, int k = 0);
void determine_actual_sampling_frequency(Workbench& wb);

void set_start_date(Workbench& wb);
void set_start_date_actual(Workbench& wb);
// The date of the offset boxes from the stored white-line sample on (a time/date/offsets file
// being read): the samples before it take the date itself, later ones advance with the day
// counter. With `adjust_all_time` the whole-file dates are left alone.
void set_start_date_for_tdo(Workbench& wb);
void prepare_time_offset(Workbench& wb);
void do_time_offset(Workbench& wb);
void set_zero_time_fn(Workbench& wb);
void recalculate_global_timing(Workbench& wb);

// The reaction of the rate box `freq_det_val` (typed, or restored from a settings file): the
// box's rate becomes `TimeState::global_sampling_freq`, which every calculation reads. Apart
// from the header pass, which sets both from the file, nothing else reads the box.
void freq_det_val_changed(Workbench& wb);

// Button handlers of the time controls. "Set" beside the rate box takes the box again.
void offset_set_Click(Workbench& wb);
void set_start_date_button_Click(Workbench& wb);
void set_zero_time_Click(Workbench& wb);
void set_acc_sampled_frequency_button_Click(Workbench& wb);
void accept_manual_frequency_button_Click(Workbench& wb);

}  // namespace vekt
