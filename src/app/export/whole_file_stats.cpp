#include "app/export/whole_file_stats.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/common/long_step.h"
#include "app/common/page_names.h"
#include "app/common/trace.h"
#include "app/common/workbench.h"
#include "app/export/batch_export.h"
#include "app/export/save.h"
#include "channels/whole_file_statistics.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "controls/control_table.h"
#include "export/batch_rules.h"
#include "export/save_inputs.h"
#include "export/whole_file_stats_table.h"
#include "platform/file_errors.h"

namespace vekt {

namespace {

constexpr const char* kSavePage = pages::save;

// Clock channels of a loaded split: milliseconds, seconds, minutes, hours, day, month, full year.
constexpr int kMillis = 40, kSeconds = 10, kMinutes = 11, kHours = 12, kDays = 17, kMonths = 58, kYears = 59;

void console(Workbench& wb, const std::string& line) {
    if (wb.platform.console != nullptr) wb.platform.console->write_line(line);
}

// Texts of the differential list, one per differential row (the view list holds them).
std::vector<std::string> differential_names(const Workbench& wb) {
    const std::size_t n = wb.differentials.rows.size();
    std::vector<std::string> names = wb.controls.state(ctl::differential_channels_channels_view_cbl.name()).items;
    names.resize(n);
    for (std::size_t k = 0; k < n; ++k)
        if (names[k].empty()) names[k] = "Differential " + std::to_string(k + 1);
    return names;
}

// The loaded split as the collector reads it. A differential row shorter than the split (not
// computed for it) reads as zeros from `zeros`.
StatsSplit loaded_split(const Workbench& wb, const std::vector<float>& zeros) {
    const ChannelStore& st = wb.store;
    StatsSplit s;
    s.whole_start = split_start(wb.split, wb.split.split_loaded_tb_value);
    s.samples = st.target_events;
    s.millis = st.channel(kMillis);
    s.seconds = st.channel(kSeconds);
    s.minutes = st.channel(kMinutes);
    s.hours = st.channel(kHours);
    s.days = st.channel(kDays);
    s.months = st.channel(kMonths);
    s.years = st.channel(kYears);
    for (const StatsChannel& c : whole_file_stats_channels()) s.sources.push_back({st.channel(c.channel), c.divisor, nullptr});
    const auto T = static_cast<std::size_t>(std::max(0, st.target_events));
    for (const std::vector<float>& row : wb.differentials.rows)
        s.sources.push_back({nullptr, 1.0f, row.size() >= T ? row.data() : zeros.data()});
    return s;
}

// The collection of one loaded split, on the worker. The run's bar follows the splits done and
// this split's share; "Stop export" or "Cancel" ends the run without a table.
class SplitStatsStep final : public LongStep {
public:
    SplitStatsStep(std::shared_ptr<WholeFileStatsCollector> collector, StatsSplit split, std::vector<float> zeros,
                   std::int64_t done, std::int64_t planned)
        : collector_(std::move(collector)), zeros_(std::move(zeros)), split_(std::move(split)), done_(done),
          planned_(std::max<std::int64_t>(1, planned)) {}

    void run() override {
        report();
        result_ = collector_->feed(split_, [this](int p) {
            if (p != percent_.exchange(p)) report();
            return !stopped();
        });
        ended_ = true;
    }

    void show(Workbench& wb) override {
        const std::int64_t overall = std::min<std::int64_t>(100, (100 * done_ + percent_.load()) / planned_);
        set_control_value(wb.controls, ctl::save_data_progress_bar, static_cast<int>(overall));
    }

    void finish(Workbench& wb) override {
        ExportState& ex = wb.exporting;
        if (result_ == WholeFileStatsCollector::Feed::OutOfMemory) {
            ex.all_file_stats_failed = true;
            ex.batch_stop_requested = true;
            wb.prompts().message(
                "Please lower the number of events you are trying to load. Memory allocation error:  median_array");
        } else if (!ended_ || stopped() || result_ == WholeFileStatsCollector::Feed::Stopped) {
            ex.batch_stop_requested = true;
        }
        complete_batch_step(wb);
    }

private:
    std::shared_ptr<WholeFileStatsCollector> collector_;
    std::vector<float> zeros_;  // moved in with its buffer, so the split's pointers into it stay valid
    StatsSplit split_;
    const std::int64_t done_, planned_;
    std::atomic<int> percent_{0};
    std::atomic<bool> ended_{false};
    WholeFileStatsCollector::Feed result_ = WholeFileStatsCollector::Feed::Done;
};

// The run's share of the loaded split l: the samples its alternating export would take. Shares of
// consecutive splits meet end to end, and each lies in the middle of its split wherever another
// split holds the samples further in, so that no sample is taken near a split edge, where the
// smoothed, VeDBA-family and angle channels are cut off (0 over half a window). The run's first
// split gives its samples from its start, the run's (and the file's) last split to its end.
SampleRange stats_share(const Workbench& wb, const WholeFileStatsCollector& col) {
    const std::int64_t l = wb.split.split_loaded_tb_value;
    AlternatingRole role;
    role.first = l <= 1 || !col.fed();
    role.last = l == wb.exporting.dr_continuous_calc_export_to_split_x || l >= wb.split.number_of_splits_in_file;
    return alternating_range(wb.split, l, wb.loop.event_25_percent, role);
}

// The batch run's collection step for the loaded split: its share handed to the worker. True:
// the step completes the batch step itself.
bool collect_split_stats(Workbench& wb, bool) {
    ExportState& ex = wb.exporting;
    std::shared_ptr<WholeFileStatsCollector> col = ex.all_file_stats_timing;
    if (!col || wb.store.target_events <= 0 || wb.store.graph_data.empty()) return false;
    std::vector<float> zeros(static_cast<std::size_t>(wb.store.target_events), 0.0f);
    StatsSplit split = loaded_split(wb, zeros);
    const SampleRange share = stats_share(wb, *col);
    split.first = share.lo;
    split.end = share.hi + 1;
    auto step = std::make_shared<SplitStatsStep>(std::move(col), split, std::move(zeros), ex.batch_splits_done,
                                                 ex.batch_files_planned);
    set_control_enabled(wb.controls, ctl::cancel_long_step_button, true);
    start_long_step(wb, std::move(step));
    return true;
}

bool write_text_file(const std::string& path, const std::string& text, int& error) {
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        error = errno;
        return false;
    }
    const bool wrote = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    error = wrote ? 0 : errno;
    const bool closed = std::fclose(f) == 0;
    if (wrote && !closed) error = errno;
    if (!(wrote && closed)) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return false;
    }
    return true;
}

// End of the run: the table, unless the run was stopped or ran out of memory.
void export_all_file_stats(Workbench& wb, bool stopped) {
    ExportState& ex = wb.exporting;
    ControlModel& c = wb.controls;
    set_control_enabled(c, ctl::cancel_long_step_button, false);
    const std::shared_ptr<WholeFileStatsCollector> col = ex.all_file_stats_timing;
    if (ex.all_file_stats_failed || !col) return;
    if (stopped) {
        set_control_value(c, ctl::save_data_progress_bar, 0);
        wb.prompts().message("Whole-file statistics stopped: no file was written.");
        return;
    }
    const std::string path = all_file_stats_path(wb);
    std::error_code ec;
    if (std::filesystem::exists(path, ec) &&
        wb.prompts().ask_yes_no("Overwrite existing all stats file? " + path, "Overwrite?") != Answer::Yes)
        return;
    const std::string table = whole_file_stats_table(col->records(), col->per_minute(), ex.all_file_stats_differentials);
    int error = 0;
    if (!write_text_file(path, table, error)) {
        wb.prompts().message(write_failure_message(path, error));
        return;
    }
    set_control_value(c, ctl::save_data_progress_bar, 100);
    ex.save_filename = path;
    report_files_created(wb, path);
    raise_export_counter(wb);
}

}  // namespace

void add_whole_file_stats_controls(ControlTable& t) {
    t.add(button(ctl::all_file_stats, "Stats whole file", kSavePage)).on_click = all_file_stats_Click;
    t.add(text_box(ctl::all_file_stats_per_minute_tb, "To split #", kSavePage, "1"));
    t.add(check_box(ctl::all_file_stats_include_median_cb, "Include medians?", kSavePage, false));
    // The per-minute choice sits beside the button.
    if (ControlDef* d = t.find(ctl::all_file_stats_per_minute_cb)) {
        d->page = kSavePage;
        d->initial.visible = true;
    }
}

void all_file_stats_Click(Workbench& wb) { all_file_stats_actual(wb); }

std::string all_file_stats_path(Workbench& wb) {
    const ControlModel& c = wb.controls;
    const bool per_minute = wb.exporting.all_file_stats_timing ? wb.exporting.all_file_stats_timing->per_minute()
                                                                : control_checked(c, ctl::all_file_stats_per_minute_cb);
    const std::string name = safe_name_part(control_text(c, ctl::split_filename) +
                                            whole_file_stats_name_part(per_minute) +
                                            control_text(c, ctl::split_counter) + ".csv");
    return join_in_folder(control_text(c, ctl::textBox3), name);
}

void all_file_stats_actual(Workbench& wb) {
    trace(wb, "all_file_stats_actual");
    ExportState& ex = wb.exporting;
    ControlModel& c = wb.controls;
    if (wb.requests.load_and_save_all_data || wb.loop.long_step) {
        wb.prompts().message("An export is running; press \"Stop export\" to end it first.");
        return;
    }
    if (wb.loop.phase != LoopPhase::Running || wb.store.target_events <= 0 || wb.store.graph_data.empty()) {
        wb.prompts().message("Please load a data file first.");
        return;
    }
    ex.dead_reckon_continuous_was_selected = false;
    ex.dr_continuous_calc_export_to_split_x_running = true;
    // The last split of the run: "To split #" (1 when unparsable), at most the file's last split
    // and at least 1, so that a file shorter than one split is still collected.
    const std::int64_t splits = std::max<std::int64_t>(1, wb.split.number_of_splits_in_file);
    const std::int64_t x = std::clamp<std::int64_t>(control_int_or(c, ctl::all_file_stats_per_minute_tb, 1), 1, splits);
    ex.dr_continuous_calc_export_to_split_x = static_cast<std::int32_t>(x);
    set_control_text(c, ctl::all_file_stats_per_minute_tb, std::to_string(x));

    console(wb, "Do some stats!!!");
    ex.all_file_stats_failed = false;
    ex.all_file_stats_differentials = differential_names(wb);
    ex.all_file_stats_timing = std::make_shared<WholeFileStatsCollector>(
        whole_file_stats_columns(static_cast<int>(ex.all_file_stats_differentials.size())),
        control_checked(c, ctl::all_file_stats_per_minute_cb), control_checked(c, ctl::all_file_stats_include_median_cb));

    const std::int64_t T = wb.store.target_events;
    wb.traces.window.Left_extreme_value = 0;
    wb.traces.window.Right_extreme_value = T - 1;
    ex.batch_hooks.collect_split_stats = collect_split_stats;
    ex.batch_hooks.export_all_file_stats = export_all_file_stats;
    set_control_value(c, ctl::save_data_progress_bar, 0);
    set_control_enabled(c, ctl::cancel_long_step_button, true);
    set_control_text(c, ctl::textBox15, "ac-");
    export_all_data_actual(wb);
    if (!wb.requests.load_and_save_all_data) {
        ex.dr_continuous_calc_export_to_split_x_running = false;
        ex.all_file_stats_timing.reset();
    }
}

}  // namespace vekt
