// The header pass as the file-selection step runs it: clears the facts of the previous file,
// runs the reader of the chosen kind, and shows what it found. A large file's pass runs on the
// loop driver's worker: its questions are asked on the window thread while the pass waits.
#include <algorithm>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/load/header_pass.h"
#include "app/load/handed_prompts.h"
#include "app/load/keller_range.h"
#include "app/load/load_pipeline.h"
#include "app/common/workbench.h"
#include "platform/file_errors.h"
#include "controls/control_access.h"
#include "controls/control_edits.h"
#include "controls/control_names.h"
#include "input/clock.h"
#include "input/decode_layout.h"
#include "input/file_families.h"
#include "input/header_analysis.h"
#include "input/header_internal.h"
#include "store/split_state.h"

namespace vekt {

namespace {

// Layouts whose slow sensors the decoders interpolate: a file family's row says so for its
// model; of the logger text files, the sector layouts that hold their slow sensors.
bool interpolated_layout(const InputState& in) {
    if (const FileFamily* family = family_of(in.flags))
        return family->units.interpolate != nullptr &&
               family->units.interpolation_offered(decode_config_from_layout(in, 1.0, true, false));
    const LayoutFlags& f = in.flags;
    return f.calc_pressure_mag_on_load || f.calc_mini_pressure_on_load || f.graphene_bendy_sensor ||
           f.structure_type_SAU || f.pebble_acc_mag_temp_pressure_40130404 || f.new_flywire_2;
}

}  // namespace

struct HeaderPassJob {
    MappedFile file;
    ControlEdits shows;
    HeaderPassProgress progress;
    HandedPrompts handed;
    std::optional<header::Context> cx;
    bool on_worker = false;
    AfterHeaderPass after;
};

namespace {

// Clears the facts of the previous file and opens the chosen one. Null when it does not open
// (the reason is noted for the selection step).
std::shared_ptr<HeaderPassJob> begin_header_pass(Workbench& wb, bool on_worker) {
    InputState& in = wb.input;
    LayoutFlags& f = in.flags;
    ControlModel& c = wb.controls;
    f.dud_file = f.acc_mag_32gb = f.acc = f.mag = f.tmp = f.prs = f.anlg = false;
    f.gps_transfer = f.gps = f.mag_speed_sensor = f.structure_type_SAU = f.inputcorrect = false;
    in.byte_length = 5;
    in.samples_per_sector = 0;
    in.structure_code.clear();
    in.rejection_reason.clear();
    in.open_failure.clear();
    in.pressure_in_bar = false;
    in.do_not_calc_heading = false;
    // The 18-second clock belongs to comma files only; their pass ticks the box again.
    set_control_checked(c, ctl::load_goose_ECG_data, false);
    in.total_samples = 0;
    in.freq_ctr = 0;
    in.hours_est = 0;
    in.start_date_known = false;
    in.audio_trigger_samples.clear();
    wb.audio.audio_files_sequential_loaded = false;
    in.non_data_units.clear();
    in.gps_fixes.clear();
    in.command_string_actual.clear();
    in.command_string_actual_special.clear();
    // The planes of the previous file go; their memory is reused when the new file fits in it.
    wb.store.clear_time_planes();
    wb.store.marked_events_global.clear();
    wb.whole = WholeFileArrays{};  // the flags and cascade nodes of the previous file
    c.set_text(ctl::textBox4, "0");

    const std::string path = c.text(ctl::textBox2);
    auto job = std::make_shared<HeaderPassJob>();
    if (!job->file.open(path)) {
        wb.input.rejection_reason = unable_to_open_message;
        wb.input.open_failure = read_failure_message(path, job->file.error());
        return nullptr;
    }
    job->on_worker = on_worker;
    job->progress.file_bytes = job->file.size();
    Prompts& prompts = on_worker ? static_cast<Prompts&>(job->handed) : wb.prompts();
    Console* console = on_worker ? static_cast<Console*>(&job->handed) : wb.platform.console;
    job->cx.emplace(header::Context{in, job->shows, wb.store, wb.split, prompts, console, job->file,
                                    std::filesystem::path(path).filename().string(), path});
    header::Context& cx = *job->cx;
    cx.rate_box = wb.time.global_sampling_freq;
    cx.watch = &job->progress;
    if (on_worker) {
        cx.on_progress = [p = &job->progress](std::int64_t n) { p->counted.store(n, std::memory_order_relaxed); };
    } else {
        cx.on_progress = [&c](std::int64_t n) { c.set_text(ctl::textBox4, int_text(n)); };
    }
    return job;
}

// On the window thread after the pass: what it found goes into the controls.
void finish_header_pass(Workbench& wb, HeaderPassJob& job) {
    InputState& in = wb.input;
    LayoutFlags& f = in.flags;
    ControlModel& c = wb.controls;
    header::Context& cx = *job.cx;
    if (cx.cancelled) {
        // Nothing of a stopped pass is kept: its arrays describe only part of the file.
        wb.store.release_time_planes();
        wb.store.marked_events_global.release();
        in.total_samples = 0;
        c.set_text(ctl::textBox4, "0");
        return;
    }
    apply_control_edits(c, job.shows);
    // The rate the file's reader showed (or the box left as it was) is the file's rate.
    wb.time.global_sampling_freq = sampling_freq_from_text(c.text(ctl::freq_det_val));
    if (cx.failed) cx.count = 0;
    in.total_samples = cx.count;
    c.set_text(ctl::textBox4, int_text(cx.count));
    if (!f.col_file && !f.lidar && !f.csv) {
        in.hours_est = in.freq_ctr > 0 ? static_cast<double>(cx.count) / in.freq_ctr / 3600.0 : 0.0;
        const std::int64_t split = std::max<std::int64_t>(1, parse_int_or(c.text(ctl::eventsperfile), 1000000));
        c.set_text(ctl::xfiles, int_text(count_split_lengths(cx.count, split)));
    }
    if (f.keller) in.pressure_in_bar = true;
    if (in.pressure_in_bar) wb.shell.pressure_string = "Pressure bar";
    if (f.keller && cx.count > 0) ask_keller_depth_choice(wb);
    if (!f.col_file && cx.count > 0) c.set_enabled(ctl::convertnow, true);
    if (interpolated_layout(in)) c.set_visible(ctl::interpolate_cb, true);
    if (in.gps_data_preloaded) f.gps = true;
}

}  // namespace

namespace {

// The bar of the start page, where the file was chosen, and the load bars.
void show_header_pass_percent(Workbench& wb, int percent) {
    for (ControlId bar : {ctl::start_page_progress_bar, ctl::progressBar1, ctl::progressBar2}) set_control_value(wb.controls, bar, percent);
}

}  // namespace

void run_header_pass(HeaderPassJob& job) {
    header::Context& cx = *job.cx;
    InputState& in = cx.input;
    if (cx.stop_at(0)) return;  // stopped before it began
    try {
        const FileFamily* family = family_of(in.flags);
        if (family != nullptr) family->analyse(cx);
        else header::analyse_logger_text(cx);
        // Every file kind keeps its marked events in the whole-file array, one byte a sample;
        // the readers with time planes sized it with them, the others get it here (zero pages).
        if (!cx.failed && !cx.cancelled && cx.count > 0 &&
            static_cast<std::int64_t>(cx.store.marked_events_global.size()) != cx.count)
            header::allocate_marked_events(cx, cx.count);
        // A reader that kept its own arrays is held to the limit too.
        if (!cx.failed && !cx.cancelled && !header::within_sample_limit(cx, cx.count)) {
            cx.store.release_time_planes();
            cx.store.marked_events_global.release();
        }
    } catch (const std::bad_alloc&) {
        // A file whose counts need more memory than there is: report it and keep running.
        cx.store.release_time_planes();
        cx.store.marked_events_global.release();
        in.col_store = {};
        in.lidar = LidarData{};
        cx.fail("Please lower the number of events you are trying to load. Memory allocation error:  memblock - real QM data");
    }
    if (!cx.cancelled) job.progress.bytes = job.progress.file_bytes;
}

void analyse_textfile(Workbench& wb) {
    std::shared_ptr<HeaderPassJob> job = begin_header_pass(wb, false);
    if (!job) return;
    run_header_pass(*job);
    finish_header_pass(wb, *job);
}

void analyse_textfile_then(Workbench& wb, AfterHeaderPass after) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(wb.controls.text(ctl::textBox2), ec);
    const bool on_worker = wb.loop.header_pass_on_worker && !ec && static_cast<std::int64_t>(size) >= header_pass_worker_bytes;
    std::shared_ptr<HeaderPassJob> job = begin_header_pass(wb, on_worker);
    if (job && on_worker) {
        job->after = std::move(after);
        show_header_pass_percent(wb, 0);
        wb.loop.header_pass = std::move(job);
        set_control_enabled(wb.controls, ctl::cancel_long_step_button, true);
        if (wb.loop.wake) wb.loop.wake();
        return;
    }
    if (job) {
        run_header_pass(*job);
        finish_header_pass(wb, *job);
    }
    after(wb, false);
}

void serve_header_pass(Workbench& wb, HeaderPassJob& job, int percent) {
    job.handed.serve(wb.prompts(), wb.platform.console);
    // The bars never go back.
    if (percent > wb.controls.value(ctl::start_page_progress_bar)) show_header_pass_percent(wb, percent);
    const std::int64_t counted = job.progress.counted.load(std::memory_order_relaxed);
    if (counted > 0) wb.controls.set_text(ctl::textBox4, int_text(counted));
}

void complete_header_pass(Workbench& wb) {
    std::shared_ptr<HeaderPassJob> job = std::move(wb.loop.header_pass);
    wb.loop.header_pass.reset();
    if (!job) return;
    set_control_enabled(wb.controls, ctl::cancel_long_step_button, false);
    job->handed.serve(wb.prompts(), wb.platform.console);  // the last console lines
    finish_header_pass(wb, *job);
    const bool cancelled = job->cx->cancelled;
    if (!cancelled) show_header_pass_percent(wb, 100);
    if (job->after) job->after(wb, cancelled);
}

void cancel_header_pass(HeaderPassJob& job) {
    job.progress.cancel = true;
    job.handed.cancel();
}

void set_header_pass_poke(HeaderPassJob& job, std::function<void(int)> poke) {
    if (poke) {
        job.handed.set_poke([poke] { poke(-1); });
    } else {
        job.handed.set_poke(nullptr);
    }
    job.progress.on_percent = std::move(poke);
}

void cancel_long_step_button_Click(Workbench& wb) {
    set_control_enabled(wb.controls, ctl::cancel_long_step_button, false);
    // A long step, or a whole-file statistics run between its splits: stopped as "Stop export" stops it.
    const ExportState& ex = wb.exporting;
    const bool stats_run = ex.dr_continuous_calc_export_to_split_x_running && !ex.dead_reckon_continuous_was_selected;
    if (wb.by_days.dating || wb.loop.long_step || stats_run) {
        run_step(wb.loop.hooks.stop_export, wb);
        return;
    }
    if (wb.loop.header_pass) {
        cancel_header_pass(*wb.loop.header_pass);
        return;
    }
    // A split being decoded: the load is called off as "Load new file" calls it off.
    if (wb.loop.phase == LoopPhase::Loading) load_new_file(wb);
}

}  // namespace vekt
