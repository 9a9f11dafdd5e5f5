#include "app/load/main_loop.h"

#include <algorithm>
#include <vector>

#include "app/common/workbench.h"
#include "app/load/time_base.h"
#include "controls/control_access.h"
#include "app/load/load_pipeline.h"
#include "app/load/resync.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

// Trace display boxes: a change of any of them deselects every value display.
constexpr ControlId trace_display_boxes[] = {
    ctl::disp_accel, ctl::disp_accel_sm, ctl::disp_raw_ident, ctl::disp_bitwise, ctl::disp_marked_events, ctl::disp_acc_CH, ctl::disp_mag,
    ctl::disp_mean, ctl::disp_min, ctl::disp_max, ctl::disp_mean_min_max, ctl::disp_mag_norm, ctl::disp_mag_smooth, ctl::disp_mag_vec_sum,
    ctl::disp_dr_data, ctl::disp_temp, ctl::disp_behav_cascade, ctl::disp_pitch, ctl::disp_odba, ctl::disp_odba_sm, ctl::disp_acc_sm_amp,
    ctl::disp_press, ctl::disp_press_sm, ctl::disp_alt_press, ctl::disp_anlg, ctl::disp_aav, ctl::disp_anlg_sm, ctl::disp_spdmag,
    ctl::disp_vedba, ctl::disp_vesba, ctl::disp_anim, ctl::disp_acc_dyn, ctl::disp_fft, ctl::disp_fft_search, ctl::disp_battery,
    ctl::disp_light, ctl::fix_long_lat_alt_cb, ctl::disp_finger, ctl::disp_cyto, ctl::disp_heading, ctl::disp_cumulative_heading_cb,
    ctl::disp_ang_vel, ctl::disp_pam, ctl::disp_gps_mean_vel, ctl::disp_gps_ground_speed,
};

constexpr ControlId acceleration_label_boxes[] = {ctl::accx_label_cb, ctl::accy_label_cb, ctl::accz_label_cb};

bool row_differs(const Workbench& wb, int i) {
    const ControlDef& d = wb.controls.table().rows()[static_cast<std::size_t>(i)];
    return d.mirror && d.mirror.differs(wb.controls.state(i), wb.mirrors);
}

bool named_differs(const Workbench& wb, ControlId name) {
    return row_differs(wb, declared_control(wb.controls, name));
}

// The watched rows of a table in table order, listed once per table: the change test and the
// reactions run at every pass and would otherwise walk every control of the window.
const std::vector<int>& watched_rows(const ControlTable& t) {
    thread_local const ControlTable* listed = nullptr;
    thread_local std::size_t listed_size = 0;
    thread_local std::vector<int> rows;
    if (listed != &t || listed_size != t.size()) {
        rows.clear();
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t.rows()[i].watched) rows.push_back(static_cast<int>(i));
        listed = &t;
        listed_size = t.size();
    }
    return rows;
}

bool any_watched_control_differs(const Workbench& wb) {
    for (const int i : watched_rows(wb.controls.table()))
        if (row_differs(wb, i)) return true;
    return false;
}

// A batch run waits while the rows of its current file are written elsewhere.
bool batch_step_due(const Workbench& wb) {
    return wb.requests.load_and_save_all_data && !wb.exporting.pending_save_job;
}

bool request_flags_set(const Workbench& wb) {
    const Requests& r = wb.requests;
    const LoopState& l = wb.loop;
    return r.main_data_array_updated.load() || r.grab_serial_port_data || r.speech_response_val > 0 ||
           r.detected_speech_rotate || r.detected_speech_stop_rotate || batch_step_due(wb) ||
           r.set_acc_offsets || r.animate_left_white_line || r.export_all_bookmarks_as_raw_val ||
           r.saving_bookmarks_notification || r.opengl_auto_stretch_x || r.which_3d_continuous_update > 0 ||
           r.top_banner_bar_counter_val > 0 || r.dolphin_animate || r.apply_median_filter || l.reset_graphics ||
           l.first_load;
}

bool change_test_without_key(const Workbench& wb) {
    const LoopState& l = wb.loop;
    if (!l.first_draw_undersample) return true;
    if (any_watched_control_differs(wb)) return true;
    if (request_flags_set(wb)) return true;
    if (wb.requests.redraw_screen > 0) return true;
    if (wb.shell.window_width != wb.base.window.form_size_width || wb.shell.window_height != wb.base.window.form_size_height) return true;
    return false;
}

bool leave_condition(const Workbench& wb) {
    const Requests& r = wb.requests;
    return control_checked(wb.controls, ctl::next_portion_cb) || r.next_portion || wb.shell.exit_main_loop ||
           wb.shell.exit_app || r.previous_split_trigger || r.set_split_enabled || r.load_new_data;
}

// A flag whose reaction belongs to an area not built into this workbench is cleared, so that it
// cannot keep the loop busy.
void serve(bool& flag, const Step& step, Workbench& wb) {
    if (!flag) return;
    if (!step) flag = false;
    run_step(step, wb);
}

void serve_request_flags(Workbench& wb) {
    Requests& r = wb.requests;
    const PipelineHooks& h = wb.loop.hooks;
    // The white-line animation moves one step per pass until the lines meet. Requests of areas
    // not built into this workbench (links between copies, serial capture, the animal and
    // stretch animations) are dropped.
    run_step(h.animate_left_white_line, wb);
    r.main_data_array_updated = false;
    r.copying_across = false;
    r.grab_serial_port_data = false;
    if (r.speech_response_val > 0 || r.detected_speech_rotate || r.detected_speech_stop_rotate) run_step(h.spoken_commands, wb);
    r.speech_response_val = 0;
    r.detected_speech_rotate = r.detected_speech_stop_rotate = false;
    r.dolphin_animate = r.opengl_auto_stretch_x = false;
    serve(r.load_and_save_all_data, h.batch_step, wb);
    if (r.set_acc_offsets) {
        r.set_acc_offsets = false;
        constexpr ControlId boxes[3] = {ctl::acc_cor_x, ctl::acc_cor_y, ctl::acc_cor_z};
        constexpr ControlId sliders[3] = {ctl::accx_offset_slider, ctl::accy_offset_slider, ctl::accz_offset_slider};
        for (int k = 0; k < 3; ++k) {
            double v = parse_double_or(control_text(wb.controls, boxes[k]), 0.0);
            if (!(v >= -0.25 && v <= 0.25)) v = 0.0;
            set_control_value(wb.controls, sliders[k], static_cast<int>(v * 1000.0) + 250);
        }
    }
    // A rose opening or closing on its interrogated group: one step a pass until it arrives (the
    // histogram surface's animation is not built).
    if (r.which_3d_continuous_update > 0 &&
        !(h.rose_opening_step && h.rose_opening_step(wb, r.which_3d_continuous_update - 1)))
        r.which_3d_continuous_update = 0;
    if (r.top_banner_bar_counter_val > 0) --r.top_banner_bar_counter_val;
}

void change_pass(Workbench& wb) {
    LoopState& l = wb.loop;
    Requests& r = wb.requests;
    const PipelineHooks& h = l.hooks;
    auto& c = wb.controls;

    // 1. A trace display box changed: every value display is deselected.
    bool display_changed = false;
    for (ControlId name : trace_display_boxes) display_changed = display_changed || named_differs(wb, name);
    if (display_changed) l.values_slider_movement_only = true;
    bool labels_changed = false;
    for (ControlId name : acceleration_label_boxes) labels_changed = labels_changed || named_differs(wb, name);

    // 2.
    l.render_timer_running = false;
    ++l.update_loop_value;

    // 3. A queued key is consumed while the pointer is over the view (the in-view entries that
    // would take it are not built).
    if (r.keypressed && l.pointer_in_view) {
        r.keypressed = r.keypressed_del = r.keypressed_dec = r.keypressed_sub = r.keypressed_back = false;
    }

    // 4. Reactions: the request flags, then every changed watched control in table order; each
    // copies the control into its mirror first, then acts.
    serve_request_flags(wb);
    run_step(h.area_reactions, wb);
    for (const int i : watched_rows(c.table())) {
        if (!row_differs(wb, i)) continue;
        const ControlDef& d = c.table().rows()[static_cast<std::size_t>(i)];
        d.mirror.assign(c.state(i), wb.mirrors);
        if (d.reaction) d.reaction(wb);
    }

    // 5.
    if (r.export_all_bookmarks_as_raw_val) {
        r.export_all_bookmarks_as_raw_val = false;
        run_step(h.export_all_bookmarks_raw, wb);
    }
    r.saving_bookmarks_notification = false;

    // 6. One requested change pass is consumed.
    if (r.redraw_screen > 0) {
        --r.redraw_screen;
        l.values_slider_movement_only = false;
    }

    // 7.
    if (labels_changed) l.values_slider_movement_only = true;
    r.apply_median_filter = false;  // the pressure and magnetometer median filters are not built
    l.first_load = false;
    l.reset_graphics = false;
    set_control_checked(c, ctl::pressure_smooth_set_cb, false);

    // 8. - 10.
    resync(wb);
    run_step(h.update_slider_bar_checkboxes, wb);
    r.opengl_state_change = true;
    run_step(h.request_frame, wb);
    r.opengl_state_change = false;

    // 11. - 13.
    if (control_checked(c, ctl::sync_2d_3d_cb)) run_step(h.render_tick, wb);
    wb.base.window.form_size_width = wb.shell.window_width;
    wb.base.window.form_size_height = wb.shell.window_height;
    l.first_draw_undersample = true;
}

}  // namespace

bool change_test(const Workbench& wb) { return change_test_without_key(wb) || wb.requests.keypressed; }

bool exit_requested(const Workbench& wb) {
    return wb.shell.exit_app || wb.shell.exit_main_loop || named_differs(wb, ctl::close_app_cb);
}

bool loop_has_pending_work(const Workbench& wb) {
    const LoopState& l = wb.loop;
    if (l.load_requested || wb.input.load_requested) return true;
    if (l.phase == LoopPhase::Loading) return true;
    if (l.phase != LoopPhase::Running) return false;
    if (!split_channels_complete(wb)) return true;  // the rest of the post-load chain
    return leave_condition(wb) || exit_requested(wb) || l.animating || change_test_without_key(wb) ||
           (wb.requests.keypressed && l.pointer_in_view);
}

PassResult main_loop_pass(Workbench& wb) {
    LoopState& l = wb.loop;
    const PipelineHooks& h = l.hooks;
    auto& c = wb.controls;
    // The channels the split's first frame did not need are derived before anything reads them.
    complete_split_channels(wb);
    ++l.passes;

    // 1. Exit conditions: the split switch, or the end of the pipeline.
    if (leave_condition(wb)) {
        leave_main_loop(wb);
        return PassResult::Left;
    }
    // 3. - 5.
    if (wb.time.best_guess_frequency_possible && !wb.time.best_guess_frequency_done)
        determine_actual_sampling_frequency(wb);

    // 6.
    l.values_slider_movement_only = false;
    if (wb.shell.render3d) l.render_timer_running = true;
    if (l.toggle_overlay > 0) {
        --l.toggle_overlay;
        l.reset_graphics = true;
    }
    if (!control_checked(c, ctl::save_on_load_cb)) set_control_enabled(c, ctl::save_data_button, true);
    // The three export range boxes stay mutually exclusive.
    run_step(h.save_request_boxes, wb);

    // 7. The window's messages are served by the event loop between passes.
    // 8. Line thickness.
    {
        const int v = std::max(1, parse_int_or(c.text(ctl::line_thickness_tb), 1));
        c.set_text(ctl::line_thickness_tb, std::to_string(v));
        wb.shell.thickness_value = v;
    }
    // 9. - 10. Animations, then a frame request.
    l.animating = h.view_animations && h.view_animations(wb);
    run_step(h.request_frame, wb);
    wb.requests.opengl_state_change = false;

    // The close confirmation ticks `close_app_cb`; resync will copy it, so note it first.
    const bool close_confirmed = named_differs(wb, ctl::close_app_cb);

    // 11. - 12.
    const bool changed = change_test(wb);
    if (changed) change_pass(wb);

    // 13.
    if (close_confirmed) wb.shell.exit_app = true;
    return changed ? PassResult::Changed : PassResult::Idle;
}

}  // namespace vekt
