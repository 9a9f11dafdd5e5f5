// The "Vicon" page as the window runs it. Frames are counted from 0 in the order the recording
// holds them; logger positions are samples of the loaded split.
#include "app/instruments/motion_capture_actions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/common/control_areas.h"
#include "app/common/trace.h"
#include "app/common/workbench.h"
#include "app/instruments/instruments_state.h"
#include "channels/motion_capture.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "controls/number_text.h"
#include "store/channel_table.h"

namespace vekt {

namespace {

constexpr const char* kPage = "Vicon";
constexpr int kStaticAcc = ch::acc_sm_x;  // channels 14, 15, 16: static acceleration X, Y, Z


// The page's state lives inside the instruments state and is handed out by reference, so a handler
// that changes the window or sync through it changes what the next trace draws.
MotionCapturePageState& page(Workbench& wb) { return instruments(wb).mocap; }

// Loaded means at least one frame, vics > 0. The refusal is a message, so this guard belongs in
// button handlers and in the trace itself; slider and switch handlers test vics silently instead,
// so moving a control on an empty page raises no dialog.
bool capture_loaded(Workbench& wb) {
    if (page(wb).capture.vics > 0) return true;
    wb.prompts().message("Please choose a Vicon file (*.vic) first.");
    return false;
}

// A logger file counts as present only when the main loop is in its Running phase, the store has
// events and the graph data is filled. All three are tested because the callers go on to read
// sample positions or stored samples.
bool logger_loaded(Workbench& wb) {
    if (wb.loop.phase == LoopPhase::Running && wb.store.target_events > 0 && !wb.store.graph_data.empty()) return true;
    wb.prompts().message("Please load a data file first.");
    return false;
}

// The sliders, boxes and bar as the window state has them.
void show_window(Workbench& wb) {
    ControlModel& c = wb.controls;
    const MotionCapturePageState& p = page(wb);
    const MotionCaptureWindow& w = p.window;
    // Each range is set before the value that has to lie in it. The last frame is vics - 1, so 200
    // frames give 0 to 199, and std::max keeps the range at 0 to 0 when there is no recording.
    c.set_range(ctl::vicon_window_start, 0, std::max(0, p.capture.vics - 1));
    c.set_value(ctl::vicon_window_start, w.start);
    c.set_range(ctl::vicon_window, 0, std::max(0, w.width_max));
    c.set_value(ctl::vicon_window, w.width);
    // An empty window can leave frame_max below frame_min; the range then shrinks to the single
    // position frame_min instead of turning upside down.
    c.set_range(ctl::vicon_frame, w.frame_min, std::max(w.frame_min, w.frame_max));
    c.set_value(ctl::vicon_frame, w.frame);
    c.set_text(ctl::vicon_window_start_tb, std::to_string(w.start));
    c.set_text(ctl::vicon_window_tb, std::to_string(w.width));
    c.set_text(ctl::vicon_frame_tb, std::to_string(w.frame));
}

// The boxes are written from the sync state and nothing on this page reads them back, so a change
// to the state has to be followed by this call to become visible.
void show_sync(Workbench& wb) {
    ControlModel& c = wb.controls;
    const MotionCaptureSync& s = page(wb).sync;
    c.set_text(ctl::vicon_qm_start_tb, std::to_string(s.qm_start));
    c.set_text(ctl::vicon_qm_stop_tb, std::to_string(s.qm_stop));
    c.set_text(ctl::vicon_qm_event_diff_tb, std::to_string(s.qm_diff));
    c.set_text(ctl::vicon_vicon_event_start_tb, std::to_string(s.vicon_start));
    c.set_text(ctl::vicon_vicon_event_stop_tb, std::to_string(s.vicon_stop));
    c.set_text(ctl::vicon_vicon_event_diff_tb, std::to_string(s.vicon_diff));
    c.set_text(ctl::vicon_qm_sync_ratio, number_text(s.ratio));
}

void show_marker_name(Workbench& wb) {
    // The slider counts markers from 1 and the name table from 0, so marker 1 reads entry 0. The
    // clamp comes before the subtraction and keeps the index inside the table.
    const int p = std::clamp(wb.controls.value(ctl::vicon_point_loop), 1, motion_capture_markers);
    wb.controls.set_text(ctl::vicon_point_index_tb, motion_capture_marker_names[static_cast<std::size_t>(p - 1)]);
}

// Without a recording this does nothing, so the display switches can be set beforehand without the
// message that display_vicon_trace would give.
void redraw_if_loaded(Workbench& wb) {
    if (page(wb).capture.vics > 0) display_vicon_trace(wb);
}

// The slider's position goes into the window state first, and show_window then writes the whole
// state back, because moving the start can also change the width and frame limits. The picture is
// drawn last, from the settled window.
void start_moved(Workbench& wb) {
    MotionCapturePageState& p = page(wb);
    if (p.capture.vics <= 0) return;
    motion_capture_start_moved(p.window, wb.controls.value(ctl::vicon_window_start), p.capture.vics);
    show_window(wb);
    display_vicon_trace(wb);
}

// Works like start_moved, with the number of frames passed along so that the width can be held to
// what the recording contains.
void width_moved(Workbench& wb) {
    MotionCapturePageState& p = page(wb);
    if (p.capture.vics <= 0) return;
    motion_capture_width_moved(p.window, wb.controls.value(ctl::vicon_window), p.capture.vics);
    show_window(wb);
    display_vicon_trace(wb);
}

// No frame count is passed here: the frame moves within the limits the window state already holds,
// which show_window has given to the slider.
void frame_moved(Workbench& wb) {
    MotionCapturePageState& p = page(wb);
    if (p.capture.vics <= 0) return;
    motion_capture_frame_moved(p.window, wb.controls.value(ctl::vicon_frame));
    show_window(wb);
    display_vicon_trace(wb);
}

// The logger's static acceleration over the samples matching the window, in g, per ticked axis.
// False (with a message) when the synchronisation does not give a range.
bool linked_logger_values(Workbench& wb, std::vector<double> (&out)[3]) {
    const MotionCapturePageState& p = page(wb);
    if (!logger_loaded(wb)) return false;
    // Both spans must be positive, which means each stop lies after its start. With both starts at
    // 0 and no stops set the differences are 0, and there is no scale between frames and samples
    // to work with.
    if (p.sync.vicon_diff <= 0 || p.sync.qm_diff <= 0) {
        wb.prompts().message("Set the logger and Vicon start and stop points before linking the datasets.");
        return false;
    }
    // The ends are fractional sample positions, because frames and logger samples are related by a
    // ratio and need not coincide.
    const LoggerRange r = motion_capture_logger_range(p.sync, p.window.first, p.window.last);
    if (wb.platform.console != nullptr)
        wb.platform.console->write_line("Val1: " + number_text(r.a) + " Val2: " + number_text(r.b));
    // The step is at least 1, since a step of 0 would keep the loop below from ever ending.
    const int step = std::clamp(wb.mirrors.data_resolution_value, 1, 300);
    const std::int64_t T = wb.store.target_events;
    const ControlId ticks[3] = {ctl::vicon_qm_trace_x_cb, ctl::vicon_qm_trace_y_cb, ctl::vicon_qm_trace_z_cb};
    for (int a = 0; a < 3; ++a) {
        if (!wb.controls.checked(ticks[a])) continue;
        const double scale = channel_info(kStaticAcc + a).scale;
        // The walk stops one step short of the end: from 100 to 110 with step 1 it takes 100 to
        // 108, and with step 5 only 100.
        for (double s = r.a; s < r.b - step; s += step) {
            // Rounding is downwards, not towards zero: -0.5 becomes -1 and is skipped, where a
            // plain cast would have read sample 0. Positions outside the file are left out, not
            // filled with a value.
            const auto i = static_cast<std::int64_t>(std::floor(s));
            if (i < 0 || i >= T) continue;
            // Stored values are integers in the channel's own scale; dividing by it gives g.
            out[a].push_back(wb.store.at(kStaticAcc + a, i) / scale);
        }
    }
    return true;
}

}  // namespace

std::string load_motion_capture_file(Workbench& wb, const std::string& path) {
    trace(wb, "load_motion_capture_file");
    MotionCaptureRead r = read_motion_capture_file(path);
    // An unreadable file returns here, before any page state is touched, so the former recording,
    // window and picture all stay usable.
    if (!r.error.empty()) return r.error;
    MotionCapturePageState& p = page(wb);
    p.capture = std::move(r.data);
    p.file_name = path;
    p.window = motion_capture_window_for(p.capture.vics);
    // The synchronisation points belong to the previous recording's frames and would map the new
    // one to the wrong samples, so they are cleared with it.
    p.sync = MotionCaptureSync{};
    wb.input.vic_this_time = true;
    wb.controls.set_checked(ctl::vic_enable, true);
    show_window(wb);
    show_sync(wb);
    show_marker_name(wb);
    wb.prompts().message("Found " + std::to_string(p.capture.vics) + " Vicon data lines");
    // Drawing comes last because it reads the window just computed and the control values just
    // shown.
    display_vicon_trace(wb);
    return {};
}

// Collects the window, marker, ticked axes and picture size into one input, adds the logger's
// values when the datasets are linked, and stores the finished pixels in the page state. Each
// early return leaves the previous picture in place.
void display_vicon_trace(Workbench& wb) {
    trace(wb, "display_vicon_trace");
    if (!capture_loaded(wb)) return;
    MotionCapturePageState& p = page(wb);
    // Both ends belong to the window, so first equal to last is still one frame; only last below
    // first is empty.
    if (p.window.last < p.window.first) {
        wb.prompts().message("The frame window is empty: widen it with the window slider.");
        return;
    }
    const ControlModel& c = wb.controls;
    MotionCaptureTraceInput in;
    in.capture = &p.capture;
    in.first = p.window.first;
    in.last = p.window.last;
    in.marker = std::clamp(c.value(ctl::vicon_point_loop), 1, motion_capture_markers);
    in.axis[0] = c.checked(ctl::vicon_trace_x);
    in.axis[1] = c.checked(ctl::vicon_trace_y);
    in.axis[2] = c.checked(ctl::vicon_trace_z);
    in.width = std::clamp(wb.base.store.image_width, 1, 8192);
    in.height = std::clamp(wb.base.store.image_height, 1, 8192);
    std::vector<double> logger[3];
    // The box is tested first, so the messages about a missing file or missing points appear only
    // when linking is wanted. If linking fails the marker's trace is still drawn, without the
    // logger.
    if (c.checked(ctl::vicon_qm_vicon_link_cb) && linked_logger_values(wb, logger)) {
        in.linked = true;
        for (int a = 0; a < 3; ++a) in.logger_g[a] = logger[a];
        // The first ticked box wins in the order red, green, blue, and red also serves when none
        // is ticked. Red starts ticked, so green shows only after red is unticked.
        in.logger_colour = c.checked(ctl::vicon_qm_trace_red_cb)     ? 0xFF0000u
                           : c.checked(ctl::vicon_qm_trace_green_cb) ? 0x00FF00u
                           : c.checked(ctl::vicon_qm_trace_blue_cb)  ? 0x0000FFu
                                                                     : 0xFF0000u;
    }
    MotionCaptureTrace t = draw_motion_capture_trace(in);
    // The pixels are moved out of the result and the size is taken from the same result, so
    // picture and dimensions always belong together.
    p.picture = std::move(t.pixels);
    p.picture_width = t.width;
    p.picture_height = t.height;
    ++p.traces_drawn;
}

void vicon_qm_start_set_Click(Workbench& wb) {
    trace(wb, "vicon_qm_start_set_Click");
    if (!logger_loaded(wb)) return;
    MotionCaptureSync& s = page(wb).sync;
    // The slider counts from the left edge of the visible window, so the edge is added to get a
    // sample of the file: slider 120 with the edge at 5000 gives 5120.
    s.qm_start = wb.traces.window.values_slider_value + wb.traces.window.Left_extreme_value;
    sync_after_logger_set(s);
    show_sync(wb);
}

void vicon_qm_stop_set_Click(Workbench& wb) {
    trace(wb, "vicon_qm_stop_set_Click");
    if (!logger_loaded(wb)) return;
    MotionCaptureSync& s = page(wb).sync;
    // The second white line's slider gives the stop, with the same left edge added. The sync is
    // brought up to date before the boxes are written, or they would show the old figures.
    s.qm_stop = wb.traces.window.values2_slider_value + wb.traces.window.Left_extreme_value;
    sync_after_logger_set(s);
    show_sync(wb);
}

void vicon_vicon_start_set_Click(Workbench& wb) {
    trace(wb, "vicon_vicon_start_set_Click");
    if (!capture_loaded(wb)) return;
    MotionCapturePageState& p = page(wb);
    // The point taken is the first frame of the window, not the frame slider's position, so the
    // window has to be set around the movement before pressing the button.
    p.sync.vicon_start = p.window.first;
    sync_after_vicon_set(p.sync);
    show_sync(wb);
}

void vicon_vicon_stop_set_Click(Workbench& wb) {
    trace(wb, "vicon_vicon_stop_set_Click");
    if (!capture_loaded(wb)) return;
    MotionCapturePageState& p = page(wb);
    // The window's last frame marks the stop, so one window can supply both points when start and
    // stop are pressed in turn.
    p.sync.vicon_stop = p.window.last;
    sync_after_vicon_set(p.sync);
    show_sync(wb);
}

void add_motion_capture_controls(ControlTable& t) {
    t.add(check_box(ctl::vic_enable, "Show Vicon data", kPage, false)).on_change = redraw_if_loaded;
    // The display switches of the markers' drawing: each change draws the trace again.
    for (auto [box, caption] : {std::pair{ctl::vicon_join_dots_cb, "Join the dots"}, std::pair{ctl::vicon_grid_cb, "Grid"},
                                std::pair{ctl::vicon_coms_cb, "C.O.M.s"}, std::pair{ctl::vicon_loop_cb, "Loop"}})
        t.add(check_box(box, caption, kPage, false)).on_change = redraw_if_loaded;
    t.add(slider(ctl::vicon_trace_scale, "Trace scale", kPage, 1, 100, 1)).on_change = redraw_if_loaded;
    // The range 0 to 1 of these three sliders only holds until a recording is loaded; show_window
    // then sets the real limits.
    t.add(slider(ctl::vicon_window_start, "Window start", kPage, 0, 1, 0)).on_change = start_moved;
    t.add(slider(ctl::vicon_window, "Window", kPage, 0, 1, 0)).on_change = width_moved;
    t.add(slider(ctl::vicon_frame, "Frame", kPage, 0, 1, 0)).on_change = frame_moved;
    for (ControlId box : {ctl::vicon_window_start_tb, ctl::vicon_window_tb, ctl::vicon_frame_tb})
        t.add(text_box(box, box == ctl::vicon_frame_tb ? "Frame" : box == ctl::vicon_window_tb ? "Window" : "Start", kPage,
                       "1"));
    // These boxes are disabled because they only report the sync state; the points are changed
    // with the buttons below.
    for (auto [box, caption] : {std::pair{ctl::vicon_qm_start_tb, "Logger start"}, std::pair{ctl::vicon_qm_stop_tb, "Logger stop"},
                                std::pair{ctl::vicon_qm_event_diff_tb, "Logger difference"},
                                std::pair{ctl::vicon_vicon_event_start_tb, "Vicon start"},
                                std::pair{ctl::vicon_vicon_event_stop_tb, "Vicon stop"},
                                std::pair{ctl::vicon_vicon_event_diff_tb, "Vicon difference"},
                                std::pair{ctl::vicon_qm_sync_ratio, "Ratio"}})
        t.add(text_box(box, caption, kPage, "1")).initial.enabled = false;
    t.add(button(ctl::vicon_qm_start_set, "Set", kPage)).on_click = vicon_qm_start_set_Click;
    t.add(button(ctl::vicon_qm_stop_set, "Set", kPage)).on_click = vicon_qm_stop_set_Click;
    t.add(button(ctl::vicon_vicon_start_set, "Set", kPage)).on_click = vicon_vicon_start_set_Click;
    t.add(button(ctl::vicon_vicon_stop_set, "Set", kPage)).on_click = vicon_vicon_stop_set_Click;
    // The name is updated even without a recording, while the redraw waits for one.
    t.add(slider(ctl::vicon_point_loop, "Marker", kPage, 1, motion_capture_markers, 1)).on_change = [](Workbench& wb) {
        show_marker_name(wb);
        redraw_if_loaded(wb);
    };
    t.add(text_box(ctl::vicon_point_index_tb, "Marker", kPage, motion_capture_marker_names[0])).initial.enabled = false;
    for (auto [box, caption, on] : {std::tuple{ctl::vicon_trace_x, "X", true}, std::tuple{ctl::vicon_trace_y, "Y", true},
                                    std::tuple{ctl::vicon_trace_z, "Z", true}, std::tuple{ctl::vicon_qm_trace_x_cb, "X", false},
                                    std::tuple{ctl::vicon_qm_trace_y_cb, "Y", false},
                                    std::tuple{ctl::vicon_qm_trace_z_cb, "Z", false},
                                    std::tuple{ctl::vicon_qm_trace_red_cb, "Red", true},
                                    std::tuple{ctl::vicon_qm_trace_green_cb, "Green", false},
                                    std::tuple{ctl::vicon_qm_trace_blue_cb, "Blue", false},
                                    std::tuple{ctl::vicon_qm_vicon_link_cb, "Link datasets", false}})
        t.add(check_box(box, caption, kPage, on)).on_change = redraw_if_loaded;
    // The button calls the trace directly, so unlike the switches it answers with a message when
    // no recording is loaded.
    t.add(button(ctl::vicon_trace, "Trace", kPage)).on_click = display_vicon_trace;
}

}  // namespace vekt
