#include "app/export/export_by_days.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>

#include "app/common/pipeline_hooks.h"
#include "app/load/split_controls.h"
#include "app/common/workbench.h"
#include "app/export/batch_export.h"
#include "input/calendar.h"
#include "app/load/load_pipeline.h"
#include "app/load/time_base.h"
#include "app/common/long_step.h"
#include "controls/control_access.h"
#include "app/common/control_areas.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

constexpr const char* kPage = "Load a data file";

// The group box and everything shown and hidden with it.
constexpr ControlId group_members[] = {
    ctl::load_export_by_days_groupbox,       ctl::load_export_by_days_hours_tb,
    ctl::load_export_by_days_minutes_tb,     ctl::load_export_by_days_seconds_tb,
    ctl::load_export_by_days_days_tb,        ctl::load_export_by_days_months_tb,
    ctl::load_export_by_days_years_tb,       ctl::load_export_by_days_event_start_tb,
    ctl::load_export_by_days_event_time_offset_cb, ctl::load_export_select_tdo_button,
    ctl::load_export_by_days_tdo_tb,         ctl::load_export_by_days_go_button,
    ctl::load_export_by_days_close_button,
};

ControlDef disabled(ControlDef d) {
    d.initial.enabled = false;
    return d;
}

void show_group(Workbench& wb, bool on) {
    for (ControlId name : group_members) set_control_visible(wb.controls, name, on);
}

void console_line(Workbench& wb, const std::string& line) {
    if (wb.platform.console != nullptr) wb.platform.console->write_line(line);
}

int clamp_int(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -1000000, 1000000)); }

// Ends the by-days run: nothing more is loaded by days. The day table stays, so the loaded day
// keeps its place in the file.
void end_by_days_run(Workbench& wb) {
    wb.exporting.load_and_split_by_day_max_events = false;
    wb.by_days.load_pending = false;
}

// Starts the load of day 1 and the batch run over the days.
void start_by_days_run(Workbench& wb) {
    ByDaysState& st = wb.by_days;
    ExportState& ex = wb.exporting;
    Requests& r = wb.requests;
    auto& c = wb.controls;
    const int days = st.how_many_splits;
    set_control_text(c, ctl::eventsperfile, std::to_string(st.load_and_split_by_day_max_events_array[0]));
    ex.load_and_split_by_day_max_events = true;
    show_group(wb, false);
    set_control_enabled(c, ctl::convertnow, false);
    r.load_and_save_all_data = true;
    wb.split.number_of_files = days;
    set_control_text(c, ctl::xfiles, std::to_string(days));
    ex.selecting_data_split_value_store = r.selecting_data_split_value;
    r.selecting_data_split_value = 1;
    // Day k is split 2k + 1: the batch visits the odd splits, one per day, from day 1 on (split
    // 1 is the one the load decodes first, so the first step already exports it).
    ex.split_list.assign(static_cast<std::size_t>(2 * days - 1), 0);
    for (std::size_t i = 0; i < ex.split_list.size(); i += 2) ex.split_list[i] = 1;
    ex.actual_load_save_all_selective = false;
    ex.export_all_splits_alternate_25_75 = false;
    // The first step already exports day 1 (the load decodes split 1 first); each later step
    // asks for the next day, and the day table ends the run after the last one.
    ex.export_all_data_first_pass = true;
    ex.batch_hooks.by_days_prepare_split = [](Workbench& w, std::int32_t next) { (void)by_days_before_next_split(w, next); };
    begin_batch_run(wb, days);
    // Every file holds its whole day.
    set_control_checked(c, ctl::save_split_cb, true);
    set_control_checked(c, ctl::extremes_cb, false);
    set_control_checked(c, ctl::save_between_white_lines_cb, false);
    if (!wb.loop.hooks.batch_step) wb.loop.hooks.batch_step = load_and_save_all_data_function;
    st.load_pending = true;
    convertnow_Click_1(wb);
    // A load that could not start (the file is gone) leaves no run behind.
    if (wb.loop.phase == LoopPhase::Waiting && !wb.loop.load_requested) {
        end_by_days_run(wb);
        r.load_and_save_all_data = false;
        r.selecting_data_split_value = ex.selecting_data_split_value_store;
    }
}

// A stop while the dates were worked out: nothing was loaded, written or changed, and the by-days
// button waits for the file to be chosen again.
void stop_while_dating(Workbench& wb, const std::string& step) {
    set_control_enabled(wb.controls, ctl::load_export_by_days_button, false);
    show_group(wb, false);
    wb.prompts().message("Export by days stopped at \"" + step +
                         "\": no file was written. To split the file by days, choose it again with \"Load new file\".");
}

// The date passes of "Split file - Go!" over the file's clock, read run after run: they find the
// correction that dates every sample and the file's days, and change nothing until they are done.
class DatingPasses final : public LongStep {
public:
    DatingPasses(const ChannelStore& store, const DayStart& start, std::int64_t samples, std::int64_t total)
        : store_(store), start_(start), samples_(samples), total_(total) {}

    void run() override {
        const ClockReader read = [this](std::int64_t from, std::int64_t n, const TimePlaneSlice& out) {
            store_.copy_time_planes(from, n, out);
        };
        // The file's clock is read through once, under the first caption: the times and the
        // calendar's date runs come out of that one walk.
        if (!pass(0, [&](const PassProgress& at) {
                clock_ = days_clock_times(read, samples_, start_);
                days_clock_calendar(clock_, read, samples_, start_, at);
            }))
            return;
        if (!pass(1, [&](const PassProgress&) {})) return;
        if (!pass(2, [&](const PassProgress&) {})) return;
        if (!pass(3, [&](const PassProgress&) { check_ = check_day_alignment(clock_, samples_); })) return;
        if (!pass(4, [&](const PassProgress&) { segments_ = find_day_segments(clock_, samples_, total_); })) return;
        done_ = true;
    }

    // The load page's bar follows each pass under its caption; the start page's bar, where the
    // group box and "Cancel" are, follows the five passes together.
    void show(Workbench& wb) override {
        const int k = step_.load(), percent = percent_.load();
        set_control_text(wb.controls, ctl::split_load_progress_bar_tb, captions[k]);
        set_control_value(wb.controls, ctl::split_load_progress_bar, percent);
        set_control_value(wb.controls, ctl::start_page_progress_bar, done_ ? 100 : (100 * k + percent) / pass_count);
    }

    void finish(Workbench& wb) override {
        ControlModel& c = wb.controls;
        wb.by_days.dating = false;
        set_control_visible(c, ctl::split_load_progress_bar, false);
        set_control_enabled(c, ctl::cancel_long_step_button, false);
        set_control_visible(c, ctl::stop_export_button, false);
        if (!done_) {
            stop_while_dating(wb, captions[step_.load()]);
            return;
        }
        // The clock holds calendar dates now: the automatic start date of the load leaves them alone.
        correct_clock(wb, std::move(clock_));
        wb.time.date_has_been_set = true;
        if (check_.count > 0) {
            // One summary instead of one message per misaligned sample.
            wb.prompts().message(day_misalignment_message(check_));
        }
        if (segments_.samples_per_day.empty()) return;
        if (segments_.days_found > max_stored_days) {
            wb.prompts().message("The file spans " + std::to_string(segments_.days_found) + " days; only the first " +
                                 std::to_string(max_stored_days) + " days are loaded and exported.");
        }
        const int block = day_block_samples(wb.input.flags);
        fill_day_table(wb.by_days, segments_, block);
        if (block > 0) wb.base.store.undersample_load_ratio = block;
        start_by_days_run(wb);
    }

private:
    static constexpr int pass_count = 5;
    static constexpr const char* captions[pass_count] = {"Dating the samples", "Setting the time", "Calendar",
                                                          "Checking the days", "Finding the days"};

    // Runs pass `k`; false when it was stopped.
    template <class Body>
    bool pass(int k, Body body) {
        if (stopped()) return false;
        step_ = k;
        percent_ = 0;
        report();
        body([this](int percent) {
            // The window hears of every new percent only.
            if (percent != percent_.exchange(percent)) report();
            return !stopped();
        });
        return !stopped();
    }

    const ChannelStore& store_;
    const DayStart start_;
    const std::int64_t samples_, total_;
    ClockCorrection clock_;
    std::atomic<int> step_{0};
    std::atomic<int> percent_{0};
    DayCheck check_;
    DaySegments segments_;
    std::atomic<bool> done_{false};
};

}  // namespace

void add_export_by_days_controls(ControlTable& t) {
    t.add(disabled(button(ctl::load_export_by_days_button, "Load/export by days", kPage))).on_click =
        load_export_by_days_button_Click;
    t.add(label(ctl::load_export_by_days_groupbox, "Enter start time / date", kPage, false)).kind = ControlKind::Group;
    t.add(text_box(ctl::load_export_by_days_hours_tb, "Hours", kPage, "0", false));
    t.add(text_box(ctl::load_export_by_days_minutes_tb, "Minutes", kPage, "0", false));
    t.add(text_box(ctl::load_export_by_days_seconds_tb, "Seconds", kPage, "0", false));
    t.add(text_box(ctl::load_export_by_days_days_tb, "Day", kPage, "1", false));
    t.add(text_box(ctl::load_export_by_days_months_tb, "Month", kPage, "1", false));
    t.add(text_box(ctl::load_export_by_days_years_tb, "Year", kPage, "2016", false));
    t.add(text_box(ctl::load_export_by_days_event_start_tb, "Start Datapoint", kPage, "146000", false));
    t.add(disabled(check_box(ctl::load_export_by_days_event_time_offset_cb, "Add time values", kPage, false, false)));
    t.add(button(ctl::load_export_select_tdo_button, "Select TDO file for acc/mag offsets", kPage, false)).on_click =
        load_export_select_tdo_button_Click;
    t.add(disabled(text_box(ctl::load_export_by_days_tdo_tb, "TDO file", kPage, "", false)));
    t.add(button(ctl::load_export_by_days_go_button, "Split file - Go!", kPage, false)).on_click =
        load_export_by_days_go_button_Click;
    t.add(button(ctl::load_export_by_days_close_button, "Close", kPage, false)).on_click =
        load_export_by_days_close_button_Click;
}

void load_export_by_days_button_Click(Workbench& wb) { show_group(wb, true); }

void load_export_by_days_close_button_Click(Workbench& wb) { show_group(wb, false); }

void load_export_select_tdo_button_Click(Workbench& wb) { run_step(wb.loop.hooks.read_tdo_for_days, wb); }

DayStartEntry read_day_start(const ControlModel& c) {
    DayStartEntry e;
    DayStart& s = e.start;
    s.date.year = clamp_int(control_int64_or(c, ctl::load_export_by_days_years_tb, 2024));
    s.date.month = clamp_int(control_int64_or(c, ctl::load_export_by_days_months_tb, 1));
    s.date.day = clamp_int(control_int64_or(c, ctl::load_export_by_days_days_tb, 1));
    s.hour = clamp_int(control_int64_or(c, ctl::load_export_by_days_hours_tb, 0));
    s.minute = clamp_int(control_int64_or(c, ctl::load_export_by_days_minutes_tb, 0));
    s.second = clamp_int(control_int64_or(c, ctl::load_export_by_days_seconds_tb, 0));
    s.start_sample = control_int64_or(c, ctl::load_export_by_days_event_start_tb, 0);
    s.add_time_values = control_checked(c, ctl::load_export_by_days_event_time_offset_cb);
    if (s.hour < 0 || s.hour > 23 || s.minute < 0 || s.minute > 59 || s.second < 0 || s.second > 59) {
        e.ok = false;
        e.problem = "Please enter a start time of 0-23 hours, 0-59 minutes and 0-59 seconds.";
    } else if (s.date.year < 2000 || s.date.year > 2255 || s.date.month < 1 || s.date.month > 12 || s.date.day < 1 ||
               s.date.day > days_in_month(s.date.month, s.date.year)) {
        e.ok = false;
        e.problem = "Please enter a start date that exists, from 1/1/2000 to 31/12/2255.";
    } else if (s.start_sample < 0) {
        e.ok = false;
        e.problem = "The start Datapoint cannot be negative.";
    }
    return e;
}

std::string day_misalignment_message(const DayCheck& check) {
    return "Day misalignment at: " + std::to_string(check.first_sample) + " at: " + std::to_string(check.first_maximum) +
           " stored: " + std::to_string(check.first_day) + " (" + std::to_string(check.count) +
           " misaligned Datapoints in all)";
}

int day_block_samples(const LayoutFlags& f) {
    if (f.calc_pressure_mag_on_load || f.calc_mini_pressure_on_load) return 54;
    if (f.graphene_bendy_sensor) return 52;
    if (f.acc_mag_32gb) return 38;
    if (f.tobrey) return 43;
    return 0;
}

void fill_day_table(ByDaysState& st, const DaySegments& seg, int block_samples) {
    const auto n = static_cast<std::size_t>(by_days_table_size);
    st.load_and_split_by_day_max_events_array.assign(n, 0);
    st.load_and_split_by_day_start_array.assign(n, 0);
    st.load_and_split_by_day_length_array.assign(n, 0);
    std::copy(seg.samples_per_day.begin(), seg.samples_per_day.end(), st.load_and_split_by_day_max_events_array.begin());
    if (block_samples > 0) {
        std::int64_t end = 0;  // whole-file sample after the day
        for (std::size_t k = 0; k + 1 < seg.samples_per_day.size() && k + 1 < n; ++k) {
            end += seg.samples_per_day[k];
            const std::int64_t into = end % block_samples;
            st.load_and_split_by_day_length_array[k + 1] = into == 0 ? 0 : block_samples - into;
        }
    }
    st.how_many_splits = static_cast<std::int32_t>(seg.samples_per_day.size());
    st.max_events_in_one_day = seg.max_events_in_one_day;
}

void load_export_by_days_go_button_Click(Workbench& wb) {
    trace(wb, "load_export_by_days_go_button_Click");
    ControlModel& c = wb.controls;
    if (wb.loop.phase != LoopPhase::Waiting || wb.loop.load_requested) {
        wb.prompts().message(
            "Load/export by days starts from a newly chosen data file: please press \"Load new file\" and choose the "
            "file again.");
        return;
    }
    const DayStartEntry e = read_day_start(c);
    const DayStart& s = e.start;
    set_control_text(c, ctl::year_offset, std::to_string(s.date.year));
    set_control_text(c, ctl::month_offset, std::to_string(s.date.month));
    set_control_text(c, ctl::day_offset, std::to_string(s.date.day));
    set_control_text(c, ctl::load_export_by_days_hours_tb, std::to_string(s.hour));
    set_control_text(c, ctl::load_export_by_days_minutes_tb, std::to_string(s.minute));
    set_control_text(c, ctl::load_export_by_days_seconds_tb, std::to_string(s.second));
    if (!e.ok) {
        wb.prompts().message(e.problem);
        return;
    }
    const std::int64_t samples = wb.store.time_plane_samples();
    const std::int64_t total = control_int64_or(c, ctl::textBox4, 0);
    if (total <= 0 || samples < total) {
        wb.prompts().message("The chosen file holds no clock to split by days. Please choose a logger data file first.");
        return;
    }
    if (s.start_sample >= total) {
        wb.prompts().message("The start Datapoint lies past the end of the file, which holds " + std::to_string(total) +
                             " Datapoints.");
        return;
    }

    // The passes walk the whole file on the worker; the load progress bar shows how far they got,
    // and "Stop export" (or "Cancel" on the start page) ends them at their next report.
    wb.by_days.dating = true;
    set_control_visible(c, ctl::split_load_progress_bar, true);
    set_control_value(c, ctl::split_load_progress_bar, 0);
    set_control_value(c, ctl::start_page_progress_bar, 0);
    set_control_visible(c, ctl::stop_export_button, true);
    set_control_enabled(c, ctl::stop_export_button, true);
    set_control_enabled(c, ctl::cancel_long_step_button, true);
    start_long_step(wb, std::make_shared<DatingPasses>(wb.store, s, samples, total));
}

void by_days_or_default_split_geometry(Workbench& wb) {
    const LayoutFlags& f = wb.input.flags;
    SplitState& sp = wb.split;
    ByDaysState& st = wb.by_days;
    // A file under analysis cannot be split by days again: the button waits for the next file.
    set_control_enabled(wb.controls, ctl::load_export_by_days_button, false);
    show_group(wb, false);
    sp.day_sample_counts.clear();
    apply_split_size(wb.controls, sp, f, loads_whole_file(f));
    set_split_counts(sp);
    if (!st.load_pending) {
        // A by-days run left over from a load that never started ends with the new load.
        if (wb.exporting.load_and_split_by_day_max_events) {
            end_by_days_run(wb);
            wb.requests.load_and_save_all_data = false;
        }
        return;
    }
    st.load_pending = false;
    const auto days = static_cast<std::size_t>(std::max(0, st.how_many_splits));
    const auto& counts = st.load_and_split_by_day_max_events_array;
    sp.day_sample_counts.assign(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(std::min(days, counts.size())));
    if (sp.day_sample_counts.empty()) return;
    // The store holds the longest day; split 2k + 1 holds day k.
    sp.events_per_file = sp.initial_events_per_file = std::max<std::int64_t>(1, st.max_events_in_one_day);
    const auto n = static_cast<std::int64_t>(sp.day_sample_counts.size());
    sp.number_of_files = sp.file_count = n;
    sp.max_halves = sp.number_of_splits_in_file = number_of_splits(n);
    sp.remainder_events = sp.day_sample_counts.back();
    set_control_text(wb.controls, ctl::eventsperfile, std::to_string(sp.day_sample_counts.front()));
    set_control_text(wb.controls, ctl::xfiles, std::to_string(n));
}

bool by_days_before_next_split(Workbench& wb, std::int32_t s) {
    if (!wb.exporting.load_and_split_by_day_max_events) return true;
    const ByDaysState& st = wb.by_days;
    const std::int64_t day = s >= 1 ? (s - 1) / 2 : -1;
    if (day < 0 || day >= st.how_many_splits ||
        day >= static_cast<std::int64_t>(st.load_and_split_by_day_max_events_array.size())) {
        // Past the last day: the run ends here, without loading or exporting anything more.
        end_by_days_run(wb);
        return false;
    }
    const std::int64_t count = st.load_and_split_by_day_max_events_array[static_cast<std::size_t>(day)];
    console_line(wb, "target_events in: " + std::to_string(wb.store.target_events));
    // The split switch takes the split's length from the same day table (`split_length`); the
    // store keeps the loaded day's layout until then.
    set_control_text(wb.controls, ctl::eventsperfile, std::to_string(count));
    wb.split.events_per_file = count;
    console_line(wb, "target_events out: " + std::to_string(count));
    return true;
}

}  // namespace vekt
