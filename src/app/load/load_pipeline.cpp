#include "app/load/load_pipeline.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <utility>

#include "app/load/file_selection.h"
#include "app/load/progress.h"
#include "app/load/split_controls.h"
#include "app/common/workbench.h"
#include "input/decode_config.h"
#include "app/load/time_base.h"
#include "controls/control_access.h"
#include "app/load/file_decode_step.h"
#include "app/load/logger_decode_step.h"
#include "app/load/main_loop.h"
#include "app/load/resync.h"
#include "app/load/view_after_load.h"
#include "store/parallel.h"
#include "store/touched_pages.h"
#include "store/zero_channels.h"
#include "vis/trace_data.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

// Buttons that stay usable while a split loads: they do not touch the channel store.
constexpr ControlId usable_while_loading[] = {ctl::reset_load_file_button, ctl::close_program_button, ctl::shrink_form,
                                                ctl::reveal_form, ctl::cancel_long_step_button};

void console_line(Workbench& wb, const std::string& line) {
    if (wb.platform.console != nullptr) wb.platform.console->write_line(line);
}

void progress_caption(Workbench& wb, const char* caption, int value) {
    wb.loop.split_load_caption = caption;
    wb.loop.split_load_progress = value;
    set_control_text(wb.controls, ctl::split_load_progress_bar_tb, caption);
    set_control_value(wb.controls, ctl::split_load_progress_bar, value);
}

// Samples of the split decoded so far, from the worker's atomic counters only. The logger decoders
// count units (records or sectors) while they run and the samples once at the end.
std::int64_t samples_decoded_so_far(const Workbench& wb) {
    const DecodeProgress& p = wb.loop.progress;
    const std::int64_t target = std::max<std::int64_t>(p.target.load(), 0);
    const std::int64_t decoded = p.decoded.load();
    if (decoded > 0) return std::min(decoded, target);
    const std::int64_t per_unit = std::max(decoder_samples_per_unit(wb.loop.decode_config), 1);
    return std::min(p.records.load() * per_unit, target);
}

ProgressCounts load_progress_counts(const Workbench& wb, std::int64_t decoded) {
    ProgressCounts c;
    c.ctr_1000000 = decoded;
    c.target_events = wb.loop.progress.target.load();
    c.total_percentage_complete = wb.loop.total_percentage_complete + decoded;
    c.total_events = wb.split.total_events;
    c.number_of_files = wb.split.number_of_files;
    c.time_series_whole_file_run = wb.rules.whole_file_running && wb.rules.time_series_run;
    return c;
}

// Split size and counts of the load from the split-size box and the file's sample count.
void default_split_geometry(Workbench& wb) {
    const LayoutFlags& f = wb.input.flags;
    apply_split_size(wb.controls, wb.split, f, loads_whole_file(f));
    set_split_counts(wb.split);
}

std::int32_t split_samples(const SplitState& sp, int s) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(split_length(sp, s), 0, sp.initial_events_per_file));
}

// Samples of the longest split of the file: the store and the split-length working arrays hold
// this many per channel.
std::int64_t longest_split(const SplitState& sp) {
    const std::int64_t splits = std::max<std::int64_t>(sp.max_halves, 1);
    if (sp.day_sample_counts.empty()) return split_samples(sp, 1);
    std::int64_t longest = 0;
    for (std::int64_t s = 1; s <= splits; ++s) longest = std::max<std::int64_t>(longest, split_samples(sp, static_cast<int>(s)));
    return longest;
}

// The controls a header pass or a load sets from the file it reads (the vekt flag-layer labels
// among them, and the split navigator's "Next", which a column-text file leaves off).
constexpr ControlId header_pass_controls[] = {
    ctl::freq_det_val, ctl::start_d, ctl::start_h, ctl::start_m, ctl::start_s, ctl::stop_d, ctl::stop_h, ctl::stop_m,
    ctl::stop_s, ctl::textBox4, ctl::xfiles, ctl::interpolate_cb, ctl::label393, ctl::scale_column_acc_tb,
    ctl::finger_set_frequency_groupbox, ctl::year_offset, ctl::month_offset, ctl::day_offset, ctl::light_level_cb,
    ctl::disp_light, ctl::light_offset_slider, ctl::light_slider_val, ctl::number_GPS, ctl::GPS_left, ctl::GPS_right,
    ctl::GPS_slide, ctl::bookmark_show_data, ctl::graph_bitwise_cb, ctl::load_goose_ECG_data,
    ctl::goose_ecg_18sec_highlight_cb, ctl::goose_ecg_18sec_highlight_trackbar, ctl::goose_zero_vedba_at_18s_cb,
    ctl::label611, ctl::goose_zero_vedba_at_18s_tb, ctl::goose_zero_vedba_at_18s_set, ctl::display_tab_mag_cb,
    ctl::display_tab_temp_cb, ctl::display_tab_press_cb, ctl::CB2, ctl::CB3, ctl::CB4, ctl::CB5, ctl::disp_mag,
    ctl::disp_dr_data, ctl::disp_temp, ctl::disp_behav_cascade, ctl::disp_press, ctl::disp_anlg, ctl::disp_anlg_sm,
    ctl::disp_activity, ctl::offset_set, ctl::time_series_progress_bar, ctl::next_portion, ctl::combined_analogue_label1_tb,
    ctl::combined_analogue_label2_tb,
    ctl::combined_analogue_label3_tb, ctl::combined_analogue_label4_tb, ctl::combined_analogue_label5_tb,
    ctl::combined_analogue_label6_tb, ctl::combined_analogue_label7_tb, ctl::combined_analogue_label8_tb,
    ctl::combined_analogue_label9_tb, ctl::combined_analogue_label10_tb, ctl::combined_analogue_label11_tb,
    ctl::combined_analogue_label12_tb, ctl::combined_analogue_label13_tb, ctl::combined_analogue_label14_tb,
    ctl::combined_analogue_label15_tb, ctl::combined_analogue_label16_tb};

// Back to the start pages with the file buttons usable, nothing of the load left running.
void return_to_start_pages(Workbench& wb) {
    LoopState& l = wb.loop;
    auto& c = wb.controls;
    l.file.reset();
    block_store_actions(wb, false);
    l.phase = LoopPhase::Waiting;
    wb.base.store.analysing_data = false;
    l.load_requested = false;
    l.start_pages_shown = true;
    wb.shell.in_analyis_mode = false;
    for (ControlId name : file_choice_buttons()) set_control_enabled(c, name, true);
    set_control_text(c, ctl::select_file_to_convert_button, "Select data file");
    set_control_enabled(c, ctl::convertnow, true);
    set_control_visible(c, ctl::close_program_button, true);
    set_control_enabled(c, ctl::close_program_button, true);
}

// Channels 125-127 start as copies of the magnetometer as decoded (before the offsets).
void copy_magnetometer_to_raw_channels(ChannelStore& s) {
    // The copies take fresh memory: blocks of them go to all cores.
    parallel_blocks(s.target_events, 1 << 16, [&s](std::int64_t from, std::int64_t to) {
        for (int k = 0; k < 3; ++k) std::copy(s.channel(3 + k) + from, s.channel(3 + k) + to, s.channel(125 + k) + from);
    });
}

// No trace of the first frame and no step before it reads channels 125-127: they are copied after
// the frame, unless a clip correction rewrites the magnetometer in the chain or the file brings
// its own heading (PPAM, which may read any channel, then follows the VeDBA in the chain).
bool raw_copies_after_first_frame(const Workbench& wb) {
    return !wb.input.do_not_calc_heading && !(wb.magcal.tdo_loaded && wb.controls.checked(ctl::mag_clip_correct_cb));
}

// A split's clock channels (times of day, dates, decimal seconds) copied from the file's clock
// are read by no trace and by no step before the first frame: they follow it, unless the start
// date is laid over the clock with the load (that walk reads and writes them in the chain) or
// the file brings its own heading (PPAM, which may read any channel, then follows the VeDBA in
// the chain).
bool clock_channels_after_first_frame(const Workbench& wb, ClockSource source) {
    return source == ClockSource::Planes && !wb.time.auto_start_date && !wb.input.do_not_calc_heading;
}

void post_load_chain(Workbench& wb) {
    LoopState& l = wb.loop;
    const PipelineHooks& h = l.hooks;
    ChannelStore& s = wb.store;
    auto& c = wb.controls;
    l.pre_enter_main_loop = true;
    // The acceleration scale boxes are applied with the derived channels, once.
    if (wb.mirrors.clean_mag_y_data_val != 0) run_step(h.mag_y_cleanup, wb);
    // Acceleration of vekt, ORV and KSA files is divided by the user's divisor once, in the decoder.
    if (wb.mirrors.apply_accel_median_filter_val != 0) apply_acceleration_median_filter(s);
    settle_mini_pressure_step(wb);
    settings_after_file_decode(wb);
    const int split_number = wb.split.split_loaded_tb_value + 1;
    console_line(wb, " New split loaded ************************************************ " + std::to_string(split_number));
    clear_channel(s, 113);
    run_step(h.interpolate_slow_sensors, wb);
    run_step(h.rotate_correct_whole, wb);
    if (h.global_mag_corrections) {
        auto entries = h.global_mag_corrections(wb);
        if (!entries.empty()) {
            console_line(wb, "Adjusting mag data offsets due to global mag data interpolation correction");
            apply_global_mag_correction(s, entries.data(), static_cast<std::int64_t>(entries.size()), split_first_sample(wb.split, true));
        }
    }
    progress_caption(wb, "Create any applicable bookmarks", 50);
    run_step(h.post_load_bookmarks, wb);
    run_step(h.select_analysis_pages, wb);

    if (!raw_copies_after_first_frame(wb)) copy_magnetometer_to_raw_channels(s);
    l.event_25_percent = wb.split.initial_events_per_file / 4;
    l.event_75_percent = 3 * l.event_25_percent;
    wb.requests.redraw_screen = 1;
    set_control_value(c, ctl::Left_extreme, 0);
    wb.split.current_split = wb.split.split_loaded_tb_value;

    const ClockSource source = h.clock_source ? h.clock_source(wb) : ClockSource::Planes;
    create_synthetic_clock(wb, source);
    const bool clock_later = clock_channels_after_first_frame(wb, source);
    if (source == ClockSource::Planes && !clock_later) {
        progress_caption(wb, "Transfer timing across", 5);
        transfer_day_counter_and_create_accumulated_seconds(wb, 0);
    } else if (source != ClockSource::SyntheticWhole) {  // (that clock copies them with the time)
        // Clocks built per split and the clock a converted file brings in its own channels do not
        // pass through the planes (and the planes' clock channels may follow the first frame):
        // the marks come in here, so the write-back at the next switch (or reload of the one
        // split) finds them in place instead of writing zeros over them, and the steps before
        // the frame that read them find them.
        copy_split_annotations_in(wb, 0);
    }
    // The urchin range boxes span the new split.
    for (ControlId box : {ctl::urchin1_start, ctl::urchin2_start}) c.set_text(box, "1");
    for (ControlId box : {ctl::urchin1_stop, ctl::urchin2_stop}) c.set_text(box, std::to_string(s.target_events));
    progress_caption(wb, "Calculate decimal seconds for the timing", 60);
    if (source == ClockSource::None) {
        calculate_decimal_seconds_over_range_of_events(
            s, 0, s.target_events, samples_per_second(wb.time.global_sampling_freq));
    } else if (!clock_later) {
        calculate_decimal_seconds(wb);
    }

    wb.split.split_loaded_tb_value = split_number;
    set_control_text(c, ctl::split_loaded_tb, std::to_string(split_number));
    if (wb.time.auto_start_date) set_start_date(wb);
    wb.split.total_loaded = total_loaded_after(wb.split, split_number);
    c.set_text(ctl::total_loaded, std::to_string(wb.split.total_loaded));
    if (wb.split.max_halves <= 1) set_control_enabled(c, ctl::convertnow, false);
    {
        ProgressCounts counts = load_progress_counts(wb, 0);
        counts.ctr_1000000 = s.ctr_1000000;
        update_progress_bar_and_event_counter(wb, counts);
    }
    run_step(h.mean_pressure, wb);

    progress_caption(wb, "Resync checkboxes and sliders", 70);
    resync(wb);
    progress_caption(wb, "Pressure and geomag median filters", 80);
    progress_caption(wb, "Smooth pressure", 85);
    run_step(h.pressure_filters, wb);
    progress_caption(wb, "Calculate min/max pressure values", 90);
    run_step(h.min_max_pressure, wb);
    progress_caption(wb, "Geomag offsets and transfer data to 3D arrays", 92);
    compute_acceleration_vector_sums(s);
    progress_caption(wb, "Create font array", 95);
    run_step(h.create_font_and_colourmaps, wb);
    progress_caption(wb, "Create colourmaps", 100);
    run_step(h.reset_slider_bars, wb);
    run_step(h.derive_channels, wb);

    // Every trace the view shows can be drawn now. The view opens (after the first split of each
    // "Load data") and draws the split's first frame before the orientation and the steps after
    // it are derived; any use of the store completes them first (complete_split_channels).
    // "Show data" opens and closes the view from every load on (column files have none).
    if (!wb.input.flags.col_file) set_control_visible(c, ctl::go_3d, true);
    // Every file shows its traces once it has loaded, as the first one did: the view opens after
    // the first split of each "Load data" (a split switch leaves it as the user set it).
    if (!l.first_ever_open3d || (l.open_view_after_load && !wb.vis.render3d)) {
        l.first_ever_open3d = true;
        run_step(h.open_view_first_time, wb);
        set_control_checked(c, ctl::display_2d_traces_cb, false);
    }
    l.open_view_after_load = false;
    attach_traces_for_first_frame(wb);
    // The chain stays open (`pre_enter_main_loop`) until complete_split_channels ends it.
}

// The rest of the post-load chain, in its order: the orientation, then every step after it.
void post_load_chain_rest(Workbench& wb) {
    LoopState& l = wb.loop;
    const PipelineHooks& h = l.hooks;
    ChannelStore& s = wb.store;
    auto& c = wb.controls;
    // First what the first frame did not need, in the order the chain had it (the split box
    // shows the loaded split now: its base is split_first_sample(wb.split)).
    if (raw_copies_after_first_frame(wb)) copy_magnetometer_to_raw_channels(s);
    if (clock_channels_after_first_frame(wb, h.clock_source ? h.clock_source(wb) : ClockSource::Planes)) {
        transfer_clock_channels(wb, 1);
        calculate_decimal_seconds(wb, 1);
    }
    // The orientation comes next (its step derives first the channels its own step of the chain
    // left for after the frame): no trace of the first frame shows it.
    run_step(h.derive_orientation, wb);
    run_step(h.fly_wire_after_load, wb);
    run_step(h.gps_synchronise, wb);
    l.first_load = true;
    set_control_visible(c, ctl::split_load_progress_bar, false);
    run_step(h.differential_channels, wb);
    run_step(h.derive_late, wb);
    run_step(h.audio_after_split, wb);
    console_line(wb, "");
    console_line(wb, "Entering main loop");
    console_line(wb, "");
    l.pre_enter_main_loop = false;
    // The lists are filled now: choices of a restored settings file that waited for them.
    run_step(h.restore_deferred_settings, wb);
    // A run that writes every split to a file refreshes the view once, at its end.
    if (h.file_export_run && h.file_export_run(wb)) return;
    run_step(h.rebuild_visualisations, wb);
    // Channels the file does not have hold only zeros after the chain; their memory goes back.
    s.release_zero_channels();
}

// The view shows nothing of the file just left: the store holds no samples any more, the trace
// summaries are dropped, the window and white lines go back to sample 0, and the view is asked
// to draw its empty frame (it stays open; without the request the last file's traces would stay
// on the screen). The trace planes keep their memory for the next load.
void forget_view_data(Workbench& wb) {
    wb.store.target_events = 0;
    wb.vis.trace_planes.detach();
    invalidate_trace_data(wb.traces);
    wb.derived.range_blocks.clear();
    wb.traces.window = TraceWindow{};
    wb.requests.opengl_state_change = true;
    wb.requests.frame_due = true;
}

// Decodes the current split on this thread (the headless pipeline).
void run_decode(Workbench& wb) {
    DecodeJob job = decode_job(wb);
    decode_split(job);
}

}  // namespace

void block_store_actions(Workbench& wb, bool block) {
    LoopState& l = wb.loop;
    auto& c = wb.controls;
    if (block == l.store_actions_blocked) return;
    l.store_actions_blocked = block;
    const auto& rows = c.table().rows();
    if (block) {
        l.blocked_buttons.clear();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].kind != ControlKind::Button || !c.state(static_cast<int>(i)).enabled) continue;
            bool keep = false;
            for (ControlId name : usable_while_loading) keep = keep || rows[i].name == name.name();
            if (keep) continue;
            l.blocked_buttons.push_back(static_cast<int>(i));
            c.set_enabled(static_cast<int>(i), false);
        }
    } else {
        for (int i : l.blocked_buttons) c.set_enabled(i, true);
        l.blocked_buttons.clear();
    }
}

void take_quick_load_request(Workbench& wb) {
    if (!wb.input.load_requested) return;
    wb.input.load_requested = false;
    if (wb.loop.phase == LoopPhase::Waiting) wb.loop.load_requested = true;
}

void convertnow_Click_1(Workbench& wb) {
    LoopState& l = wb.loop;
    if (l.phase != LoopPhase::Waiting || l.load_requested) return;
    // Only a file whose header pass found samples can be loaded; without one the load would run
    // on nothing.
    if (wb.input.total_samples <= 0) {
        wb.prompts().message(no_file_to_load_message, "Load data", MessageIcon::Warning);
        return;
    }
    l.load_requested = true;
    if (l.wake) {
        l.wake();
        return;
    }
    if (start_load(wb)) {
        run_decode(wb);
        finish_split_load(wb);
    }
}

void load_new_file(Workbench& wb) {
    LoopState& l = wb.loop;
    if (l.phase == LoopPhase::Waiting) {
        // At the start pages already: only a load that "Quick Select" requested is called off.
        if (wb.input.load_requested || l.load_requested) run_step(l.hooks.reset_load_file, wb);
        wb.input.load_requested = false;
        l.load_requested = false;
        return;
    }
    run_step(l.hooks.reset_load_file, wb);
    if (l.phase == LoopPhase::Loading) l.progress.cancel = true;
    if (l.wake) l.wake();
}

bool start_load(Workbench& wb) {
    trace(wb, "analysis_loop");
    LoopState& l = wb.loop;
    const PipelineHooks& h = l.hooks;
    auto& c = wb.controls;
    l.load_requested = false;
    ++l.loads_started;
    wb.shell.exit_main_loop = false;  // a request left over from the start pages does not end this load

    {
        int v = parse_int_or(control_text(c, ctl::numvisualisations), 8);
        v = std::clamp(v, 1, 18);
        set_control_text(c, ctl::numvisualisations, std::to_string(v));
        l.maxNumberOfVisualisations = v;
        console_line(wb, "maxNumberOfVisualisations --> " + std::to_string(v));
    }
    wb.base.store.analysing_data = true;
    l.start_pages_shown = false;
    l.open_view_after_load = true;
    if (!l.sphere_mesh_built) {
        run_step(h.build_sphere_mesh, wb);
        l.sphere_mesh_built = true;
    }
    {
        if (wb.time.global_sampling_freq == 1) {
            c.set_range(ctl::data_resolution, 4, c.state(ctl::data_resolution).maximum);
            c.set_value(ctl::data_resolution, 4);
        }
    }
    wb.base.store.first_split_loaded = true;
    for (ControlId name : file_choice_buttons()) set_control_enabled(c, name, false);
    wb.shell.in_analyis_mode = true;
    // Every load starts from the drop-down lists' first choices, whatever the last file left.
    run_step(l.hooks.initialise_combo_boxes, wb);
    l.render_timer_running = false;
    wb.shell.render3d = false;

    run_step(h.prepare_split_geometry ? h.prepare_split_geometry : Step(default_split_geometry), wb);
    set_control_visible(c, ctl::close_program_button, true);
    c.set_visible(ctl::disp_press_metres, true);
    // Working arrays are taken by the code that uses them, sized for the split when it runs.
    wb.base.window.split_loaded_arrays_created = 1;
    resync(wb);
    trace(wb, "Initial resync done");

    if (wb.split.number_of_files < 1) {
        wb.prompts().message(
            "Number of files to load is zero. Please check you have clicked Adjust and the number of files is greater "
            "than zero!");
        return_to_start_pages(wb);
        return false;
    }
    run_step(l.hooks.drop_bookmarks_outside_file, wb);

    // The live serial buffer is a whole file that needs no input file and no decoding.
    const bool live = wb.input.realtime_wireless;
    if (!live) {
        const std::string path = control_text(c, ctl::textBox2);
        auto in = std::make_unique<std::ifstream>(path, std::ios::binary | std::ios::ate);
        if (!in->is_open()) {
            wb.prompts().message("Unable to open file");
            return_to_start_pages(wb);
            return false;
        }
        l.file = std::move(in);
        l.file_path = path;
    } else {
        l.file.reset();
        l.file_path.clear();
    }

    // The store holds one split, or the whole file where it is one split.
    // It is sized for the longest split of this file, not for the split-size box: a small file
    // takes a small store, and a split switch never needs more.
    std::int64_t store_samples = std::max<std::int64_t>(longest_split(wb.split), 1);
    if (!live && loads_whole_file(wb.input.flags)) {
        // These loaders size the store again for the samples they really read, and every one of
        // their formats takes at least one byte a sample: a count larger than the file (a ".old"
        // file's fixed count, say) never takes more memory than the file can fill.
        const std::streamoff bytes = l.file->tellg();
        if (bytes >= 0) store_samples = std::clamp<std::int64_t>(bytes, 1, store_samples);
    }
    const std::int32_t target = static_cast<std::int32_t>(std::min<std::int64_t>(split_samples(wb.split, 1), store_samples));
    wb.vis.trace_planes.detach();  // the traces are built again from the new split after the load
    wb.store.allocate(store_samples);
    wb.store.target_events = target;
    wb.store.ctr_1000000 = 0;
    wb.traces.window = TraceWindow{0, std::max(0, target - 1), 0, 0, 0};
    c.set_range(ctl::Left_extreme, 0, std::max(0, target - 1));
    c.set_range(ctl::Right_extreme, 0, std::max(0, target - 1));
    c.set_value(ctl::Right_extreme, target - 1);

    wb.split.split_loaded_tb_value = 0;
    set_control_text(c, ctl::split_loaded_tb, "0");
    c.set_text(ctl::total_loaded, "0");
    if (!live) run_step(h.position_input, wb);
    l.total_percentage_complete = 0;
    l.update_windows_5000_events_marker = 0;
    initialise_progress_bars(wb);
    l.toggle_overlay = 1;
    progress_caption(wb, "Loading data", 0);
    set_control_visible(c, ctl::split_load_progress_bar, true);
    l.progress.reset(target);
    l.phase = LoopPhase::Loading;
    block_store_actions(wb, true);
    return true;
}

DecodeJob decode_job(Workbench& wb) {
    LoopState& l = wb.loop;
    DecodeJob job{wb.store,
                     wb.decode,
                     wb.input,
                     l.decode_config,
                     l.file.get(),
                     l.file_path,
                     std::max(0, wb.split.split_loaded_tb_value),
                     split_first_sample(wb.split, true),
                     wb.split.initial_events_per_file,
                     l.column_divisor,
                     l.undersampled_raw,
                     l.progress,
                     wb.input.realtime_wireless ? nullptr : l.hooks.decode_split};
    // A whole-file export may have read this split already, and reads the next one meanwhile.
    if (l.hooks.use_read_ahead) l.hooks.use_read_ahead(wb, job);
    return job;
}

void decode_split(DecodeJob& job) {
    ChannelStore& s = job.store;
    DecodeProgress& progress = job.progress;
    s.ctr_1000000 = 0;
    if (progress.cancel) return;
    if (job.decoder) {
        job.decoder(job);
    } else {
        s.ctr_1000000 = s.target_events;  // no decoder for this layout: the split stays zero
    }
    s.ctr_1000000 = std::clamp(s.ctr_1000000, 0, s.target_events);
    progress.decoded = s.ctr_1000000;
}

void show_decoding_progress(Workbench& wb) {
    const std::int64_t decoded = samples_decoded_so_far(wb);
    const ProgressCounts counts = load_progress_counts(wb, decoded);
    set_control_value(wb.controls, ctl::split_load_progress_bar, progress_percent(decoded, counts.target_events));
    set_control_value(wb.controls, ctl::start_page_progress_bar, progress_percent(decoded, counts.target_events));
    update_window_and_progress_bars(wb, counts);
}

void finish_split_load(Workbench& wb) {
    LoopState& l = wb.loop;
    block_store_actions(wb, false);
    // Messages of the decoding worker are shown here, on the GUI thread; a file that could not
    // be read at all ends the load as "Load new file" does.
    for (const std::string& m : std::exchange(l.progress.messages, {})) wb.prompts().message(m);
    if (l.progress.failed) wb.shell.exit_main_loop = true;
    if (exit_requested(wb)) {
        if (!wb.shell.exit_main_loop) wb.shell.exit_app = true;
        end_pipeline(wb);
        return;
    }
    // The display as decoding left it, then the split's samples join the total.
    const std::int64_t decoded = wb.store.ctr_1000000;
    update_window_and_progress_bars(wb, load_progress_counts(wb, decoded));
    l.total_percentage_complete += decoded;
    post_load_chain(wb);
    l.phase = LoopPhase::Running;
    // Without a scheduler nothing would draw a frame in between: the chain ends at once.
    if (!l.wake) complete_split_channels(wb);
}

void complete_split_channels(Workbench& wb) {
    // A message box of a step below serves input events, which would ask for the split again.
    thread_local bool completing = false;
    if (split_channels_complete(wb) || completing) return;
    completing = true;
    post_load_chain_rest(wb);
    completing = false;
    // The frame after this one shows the whole split: window, white lines and every trace.
    wb.requests.opengl_state_change = true;
}

bool split_channels_complete(const Workbench& wb) {
    // Between the two parts of the post-load chain the loop runs and the chain is still open.
    return !(wb.loop.phase == LoopPhase::Running && wb.loop.pre_enter_main_loop);
}

void leave_main_loop(Workbench& wb) {
    LoopState& l = wb.loop;
    Requests& r = wb.requests;
    if (wb.shell.exit_main_loop) {
        end_pipeline(wb);
        return;
    }
    run_step(l.hooks.write_back_annotations, wb);
    trace(wb, "Clear down main arrays");
    if (wb.shell.exit_app) {
        end_pipeline(wb);
        return;
    }
    r.next_portion = r.previous_split_trigger = r.set_split_enabled = false;
    set_control_checked(wb.controls, ctl::next_portion_cb, false);
    if (!r.load_new_data) return;  // nothing requested: stay in the loop with the split as it is
    // A request past the last split (a bookmark ending at the file's very end can name split
    // 2n) is served by the last split; the store is never read or written past its capacity.
    const int s = static_cast<int>(std::clamp<std::int64_t>(r.selecting_data_split_value, 1, std::max<std::int64_t>(1, wb.split.max_halves)));
    r.load_new_data = false;
    wb.vis.trace_planes.detach();  // the planes are built again from the new split after the load
    // A run that writes every split to a file keeps the store's pages for the next split, which
    // writes most of them again: zeroing them in place costs less than giving them back and
    // faulting them in again. When the next split is being read ahead, the store's memory goes
    // to the reading thread instead, which clears it there. A next split of another length (the
    // last, shorter one) lays its channels out elsewhere, where the pages kept would not be
    // written again but stay taken beside the new ones: they go back, as at a switch the user
    // asked for.
    const std::int64_t room = wb.store.capacity_per_channel > 0 ? wb.store.capacity_per_channel : wb.split.initial_events_per_file;
    const auto next_length = static_cast<std::int32_t>(std::clamp<std::int64_t>(split_length(wb.split, s), 0, room));
    const PipelineHooks& h = wb.loop.hooks;
    const bool run = h.file_export_run && h.file_export_run(wb);
    if (run && h.read_ahead_clears_store && h.read_ahead_clears_store(wb, s)) {
        // cleared by the reading thread
    } else if (run && next_length == wb.store.target_events) {
        wb.store.zero_written(std::min<std::int64_t>(wb.store.written_extent, static_cast<std::int64_t>(wb.store.graph_data.size())));
    } else {
        wb.store.clear();
    }
    wb.decode.sd_card_resets_detected = false;
    wb.decode.sd_card_resets_count = 0;
    wb.store.target_events = next_length;
    wb.store.ctr_1000000 = 0;
    wb.split.split_loaded_tb_value = s - 1;
    set_control_text(wb.controls, ctl::split_loaded_tb, std::to_string(s - 1));
    const std::int32_t last = std::max(0, wb.store.target_events - 1);
    // Slots that follow the loaded data take the whole new split.
    VisState& vs = wb.vis;
    const int created = std::clamp<int>(vs.myVizCreated, 0, static_cast<int>(vs.myViz.size()));
    for (int v = 0; v < created; ++v) {
        Visualisation& slot = vs.myViz[static_cast<std::size_t>(v)];
        if (!slot.tracking) continue;
        slot.event_start = 0;
        slot.event_end = last;
        slot.data_current = true;
    }
    // The visible window becomes the whole new split.
    wb.traces.window = TraceWindow{0, last, last / 2, 0, 0};
    r.redraw_screen = 1;
    l.toggle_overlay = 2;
    l.reset_graphics = true;
    wb.derived.vedba_first_set = false;
    wb.shell.main_page = "2D Sliders";
    ++wb.base.store.suffix;
    if (l.decode_config.kind == DecoderKind::record) {
        progress_caption(wb, "Loading data", 0);
        set_control_visible(wb.controls, ctl::split_load_progress_bar, true);
    }
    l.progress.reset(wb.store.target_events);
    l.phase = LoopPhase::Loading;
    block_store_actions(wb, true);
}

void end_pipeline(Workbench& wb) {
    trace(wb, "end_pipeline");
    LoopState& l = wb.loop;
    auto& c = wb.controls;
    const bool new_file = wb.shell.exit_main_loop;
    run_step(l.hooks.close_instruments, wb);
    return_to_start_pages(wb);
    if (!new_file) {
        if (wb.platform.tray != nullptr) wb.platform.tray->set_visible(false);
        wb.shell.exit_app = true;
        wb.shell.quit_now = true;
        return;
    }
    // What the header passes show goes back to its start value, so the next file starts from the
    // rate, times and options a fresh program shows.
    for (ControlId id : header_pass_controls) {
        const ControlState& start = c.table().at(id).initial;
        const int i = c.index_of(id);
        c.set_text(i, start.text);
        c.set_range(i, start.minimum, start.maximum);
        c.set_value(i, start.value);
        c.set_visible(i, start.visible);
        c.set_enabled(i, start.enabled);
    }
    run_step(l.hooks.reset_base_variables, wb);
    // The file's header pass is forgotten with it: "Load data" waits for the next file chosen,
    // as in a fresh program, rather than offering a load that has nothing to read.
    c.set_enabled(ctl::convertnow, false);
    set_control_text(c, ctl::eventsperfile, "1000000");
    run_step(l.hooks.forget_gps, wb);
    l.values_slider_movement_only = true;
    set_control_text(c, ctl::gps_sync_tb1, "0");
    set_control_text(c, ctl::gps_sync_tb2, "0");
    // The clock corrections belong to the file; the rate estimate runs once per program run.
    const bool guessed = wb.time.best_guess_frequency_done;
    wb.time = TimeState{};
    wb.time.best_guess_frequency_done = guessed;
    forget_view_data(wb);
    // The whole-file arrays of the file just closed go back to the system: its clock planes (made
    // whole by a date or time correction), marks, flags and cascade nodes. The next file's
    // header pass takes what that file needs.
    wb.store.release_time_planes();
    wb.store.marked_events_global.release();
    wb.whole = WholeFileArrays{};
    wb.shell.exit_main_loop = false;
}

std::int64_t run_pipeline(Workbench& wb, std::int64_t max_passes) {
    LoopState& l = wb.loop;
    std::int64_t passes = 0;
    for (;;) {
        take_quick_load_request(wb);
        if (l.load_requested && l.phase == LoopPhase::Waiting) {
            if (!start_load(wb)) return passes;
            continue;
        }
        if (l.phase == LoopPhase::Loading) {
            if (exit_requested(wb)) l.progress.cancel = true;
            run_decode(wb);
            finish_split_load(wb);
            continue;
        }
        if (l.phase != LoopPhase::Running || passes >= max_passes) return passes;
        main_loop_pass(wb);
        ++passes;
        if (!loop_has_pending_work(wb)) return passes;
    }
}

void apply_acceleration_median_filter(ChannelStore& s) {
    const std::int64_t n = s.target_events;
    if (n < 7) return;  // no sample has three neighbours on each side: leave the split as decoded
    std::vector<std::int32_t> decoded(static_cast<std::size_t>(n));
    for (int k = 0; k < 3; ++k) {
        // The median reads the decoded values, not the ones already filtered.
        std::copy_n(s.channel(49 + k), n, decoded.begin());
        std::int32_t* out_raw = s.channel(49 + k);
        std::int32_t* out = s.channel(k);
        for (std::int64_t i = 3; i <= n - 4; ++i) {
            std::int32_t w[7];
            std::copy_n(decoded.begin() + (i - 3), 7, w);
            std::nth_element(w, w + 3, w + 7);
            out[i] = out_raw[i] = w[3];
        }
        for (std::int64_t i : {std::int64_t{0}, std::int64_t{1}, std::int64_t{2}, n - 3, n - 2, n - 1}) out[i] = out_raw[i] = 0;
    }
}

void apply_global_mag_correction(ChannelStore& s, const MagCorrectionEntry* e, std::int64_t count,
                                 std::int64_t split_start) {
    if (count <= 0) return;
    const std::int64_t first = split_start, end = split_start + s.target_events;  // whole-file range of the split
    auto add = [&](std::int64_t j, double x, double y, double z) {
        const std::int64_t i = j - first;
        const double d[3] = {x * 4096.0, y * 4096.0, z * 4096.0};
        for (int k = 0; k < 3; ++k) {
            s.at(3 + k, i) += static_cast<std::int32_t>(d[k]);
            s.at(134 + k, i) += static_cast<std::int32_t>(d[k]);
        }
    };
    for (std::int64_t k = 0; k + 1 < count; ++k) {
        const MagCorrectionEntry& a = e[k];
        const MagCorrectionEntry& b = e[k + 1];
        if (b.sample <= a.sample) continue;
        const std::int64_t lo = std::max(a.sample, first), hi = std::min(b.sample, end);
        for (std::int64_t j = lo; j < hi; ++j) {
            const double t = static_cast<double>(j - a.sample) / static_cast<double>(b.sample - a.sample);
            add(j, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
        }
    }
    const MagCorrectionEntry& last = e[count - 1];
    for (std::int64_t j = std::max(last.sample, first); j < end; ++j) add(j, last.x, last.y, last.z);
}

void compute_acceleration_vector_sums(ChannelStore& s) {
    // Every sample reads and writes only itself: blocks of samples run on all cores.
    parallel_blocks(s.target_events, parallel_min_samples, [&s](std::int64_t a, std::int64_t b) {
        for (std::int64_t i = a; i < b; ++i) {
            const double a0 = s.at(0, i) / 4096.0, a1 = s.at(1, i) / 4096.0, a2 = s.at(2, i) / 4096.0;
            const auto sum = static_cast<std::int32_t>(std::min(4096.0 * std::sqrt(a0 * a0 + a1 * a1 + a2 * a2), 2147483647.0));
            s.at(145, i) = sum;
            // Values under 1 g are mirrored about 1 g.
            s.at(158, i) = sum < 4096 ? 8192 - sum : sum;
            const std::int32_t sm = s.at(143, i);
            s.at(159, i) = sm < 4096 ? 8192 - sm : sm;
        }
    });
}

}  // namespace vekt
