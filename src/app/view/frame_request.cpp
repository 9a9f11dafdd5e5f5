/*
 * Decides when the 3D view needs a new frame and manages its opening, closing and size. Each timer
 * tick runs call_3d_render_routine, which steps the animations and asks call_opengl_create whether
 * a frame is due; once it is drawn, frame_presented clears the flags that asked for it. The size
 * functions share the view's stored width and height, and request a new view or recompute slot
 * positions when these change. Opening clears big_loop so that the first tick draws without any
 * other request.
 */
#include "app/view/frame_request.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/view/panel_actions.h"
#include "app/common/workbench.h"
#include "store/split_state.h"
#include "controls/control_access.h"
#include "vis/axis_labels.h"
#include "vis/vis_slots.h"
#include "controls/control_names.h"

namespace vekt {

// Split p counts from 0, while split_start is given p + 1. The six planes lie one after another,
// len bytes each, so plane 4 of a 1000-byte set starts at index 4000. Returns an empty text for
// bad arguments, a start beyond the planes or a buffer shorter than six planes.
std::string split_start_text(std::int32_t p, std::int64_t epf, std::span<const std::uint8_t> dci, std::int64_t len) {
    if (p < 0 || epf <= 0 || len <= 0) return {};
    SplitState sp;
    sp.initial_events_per_file = epf;
    const std::int64_t first = split_start(sp, p + 1);
    if (first >= len || static_cast<std::int64_t>(dci.size()) < 6 * len) return {};
    auto at = [&](int plane) { return static_cast<int>(dci[static_cast<std::size_t>(plane * len + first)]); };
    char buf[64];
    // Planes 0, 4 and 5 give the date and 1, 2 and 3 the time. A year byte of 24 prints as 2024;
    // numbers are not zero-padded.
    std::snprintf(buf, sizeof buf, "Start: %d/%d/%d %d:%d:%d", at(0), at(4), at(5) + 2000, at(1), at(2), at(3));
    return buf;
}

bool call_opengl_create(Workbench& wb) {
    VisState& vs = wb.vis;
    // At least 1 each, so the ratio below never divides by zero.
    const int W = std::max(vs.opengl_3d_width_val, 1), H = std::max(vs.opengl_3d_height_val, 1);
    // Half as wide again as the aspect ratio: a 1200 x 600 view lets desk_x run from -3 to 3. The
    // clamp must come before the pixel centres are computed from it.
    const double limit = 1.5 * W / H;
    for (int i = 0; i < vs.myVizCreated; ++i) vs.myViz[i].desk_x = std::clamp(vs.myViz[i].desk_x, -limit, limit);
    calculate_xy_object_position(vs, W, H);
    // The frame limit falls back to its box default when unparsable.
    vs.sampling_frequency = wb.time.global_sampling_freq;
    vs.autospin_frame_limit = control_int_or(wb.controls, ctl::opengl_autorotate_max_frames, 10000);
    if (!vs.render3d) return false;
    const bool autospin = control_checked(wb.controls, ctl::opengl_autospin);
    // Takes the one-shot request and clears it, whatever else asks for a frame. This comes after
    // the render3d test, so a request made while the view is hidden is kept until it opens.
    const bool due = std::exchange(wb.requests.frame_due, false);
    // A frame is skipped only when big_loop is set and nothing asks for one.
    if (vs.big_loop && !autospin && !vs.mouse_move && !wb.requests.opengl_state_change && !vs._3d_menu_anim && !due)
        return false;
    vs.first_render_pass += 1;
    vs.frame_pending = true;
    return true;
}

// Must follow each drawn frame: mouse_move and opengl_state_change stay set until here, and would
// otherwise make every later tick due.
void frame_presented(Workbench& wb) {
    VisState& vs = wb.vis;
    vs.update_counter += 1;
    vs.frame_pending = false;
    vs.mouse_move = false;
    wb.requests.opengl_state_change = false;
    background_fade_step(wb);
    // Autospin stops itself once this many frames have been shown.
    if (vs.update_counter >= vs.autospin_frame_limit) {
        set_control_checked(wb.controls, ctl::opengl_autospin, false);
        vs.update_counter = 0;
    }
    // Frames without autospin don't count, so each spin gets the full limit.
    if (!control_checked(wb.controls, ctl::opengl_autospin)) vs.update_counter = 0;
}

namespace {

// The view's size when the boxes give none (or a nonsensical one), and the window's narrowest
// width and its height with the view hidden.
constexpr int default_view_width = 1111, default_view_height = 500;
constexpr int narrowest_window = 1150, window_height_without_view = 248;

// Sets the view's size; the ortho marker sits at a quarter of it.
void set_view_size(VisState& vs, int width, int height) {
    vs.opengl_3d_width_val = width;
    vs.opengl_3d_height_val = height;
    // Integer division: 1111 x 500 puts the marker at 277, 125.
    vs.ortho_marker_x = width / 4;
    vs.ortho_marker_y = height / 4;
}

// The screen's limits for the view (the reset's screen-derived values); unknown limits give the
// classic default size.
std::pair<int, int> screen_limits(const Workbench& wb) {
    const int w = wb.shell.windows_max_horiz_res > 0 ? wb.shell.windows_max_horiz_res : default_view_width;
    const int h = wb.shell.windows_max_vert_res > 0 ? wb.shell.windows_max_vert_res : default_view_height;
    return {w, h};
}

// The view's size from the size boxes "View width" and "View height" of "Display options", as the
// reset sets them from the screen (or the resolution template): an unparsable or non-positive
// box gives the screen's limit, a larger one is lowered to it. The window then gives the view
// what of that fits the screen below the pages.
std::pair<int, int> requested_view_size(const Workbench& wb) {
    if (wb.shell.windows_max_horiz_res <= 0 || wb.shell.windows_max_vert_res <= 0) {
        // No screen was read (no window): the view's own boxes, 1111 x 500 when unparsable.
        int W = control_int_or(wb.controls, ctl::opengl_3d_width, default_view_width);
        int H = control_int_or(wb.controls, ctl::opengl_3d_height, default_view_height);
        // One bad value here resets both, so 800 x 0 gives 1111 x 500 and not a mixed shape.
        if (W < 1 || H < 1) {
            W = default_view_width;
            H = default_view_height;
        }
        return {W, H};
    }
    const auto [max_w, max_h] = screen_limits(wb);
    int W = control_int_or(wb.controls, ctl::width_textbox, max_w);
    int H = control_int_or(wb.controls, ctl::height_textbox, max_h);
    // Here each side falls back by itself: with limits of 1920 x 1000, boxes of 2500 and 0 give
    // 1920 x 1000.
    if (W < 1) W = max_w;
    if (H < 1) H = max_h;
    return {std::min(W, max_w), std::min(H, max_h)};
}

}  // namespace

// Toggles on render3d. Both branches ask for the view to be recreated and clear big_loop; the size
// is stored before the window's size is worked out from it.
void go_no_go_3d(Workbench& wb) {
    VisState& vs = wb.vis;
    vs.first_render_pass = 0;
    if (!vs.render3d) {
        // The stretch and the starting rotation apply only to a first showing with the slot system
        // off. The flag is cleared at the end, so later openings skip them.
        if (!vs.opengl_new_system_enable && vs.first_3d_show) {
            vs.opengl_auto_stretch_x = true;
            vs.opengl_initial_rotate_val = 42;
        } else {
            vs.opengl_auto_stretch_x = false;
        }
        if (!vs.opengl_new_system_enable) {
            vs.timer1_enabled = true;
            vs.timer1_interval = 30;
        }
        set_control_text(wb.controls, ctl::go_3d, "Hide data");
        const auto [W, H] = requested_view_size(wb);
        set_view_size(vs, W, H);
        set_control_text(wb.controls, ctl::opengl_3d_width, std::to_string(W));
        set_control_text(wb.controls, ctl::opengl_3d_height, std::to_string(H));
        vs.view_recreate_requested = true;
        vs.render3d = true;
        // A narrow view still gets a 1150-wide window: 1000 x 500 gives 1150 x 760. A 1200 x 500
        // view gives 1240 x 760, or 1240 x 540 with full_opengl.
        if (W < narrowest_window) {
            vs.window_width = narrowest_window;
            vs.window_height = vs.full_opengl ? H : H + 260;
        } else {
            vs.window_width = W + 40;
            vs.window_height = vs.full_opengl ? H + 40 : H + 260;
        }
        vs.big_loop = false;
        vs.opengl_started = true;
    } else {
        vs.view_recreate_requested = true;
        vs.timer1_interval = 20;
        set_control_text(wb.controls, ctl::go_3d, "Show data");
        vs.render3d = false;
        set_view_size(vs, default_view_width, default_view_height);
        vs.window_width = narrowest_window;
        vs.window_height = window_height_without_view;
        vs.big_loop = false;
        vs.timer1_enabled = false;
        // Autospin is switched off and its count cleared, so reopening starts without a leftover
        // spin.
        set_control_checked(wb.controls, ctl::opengl_autospin, false);
        vs.update_counter = 0;
        calculate_xy_object_position(vs, vs.opengl_3d_width_val, vs.opengl_3d_height_val);
    }
    vs.first_3d_show = false;
}

void view_size_changed(Workbench& wb, int W, int H) {
    VisState& vs = wb.vis;
    if (!vs.render3d || W < 1 || H < 1) return;
    set_control_text(wb.controls, ctl::opengl_3d_width, std::to_string(W));
    set_control_text(wb.controls, ctl::opengl_3d_height, std::to_string(H));
    wb.traces.opengl_3d_width_val = W;
    // The boxes are rewritten even for an unchanged size, since they may hold other text; the
    // recomputing and redraw below are then skipped.
    if (W == vs.opengl_3d_width_val && H == vs.opengl_3d_height_val) return;
    set_view_size(vs, W, H);
    calculate_xy_object_position(vs, W, H);
    wb.requests.opengl_state_change = true;
    ++wb.requests.redraw_screen;
}

// Does nothing while the view is closed; opening it reads the boxes again. Sizes below 1 are
// raised to 1.
void request_view_size(Workbench& wb, int W, int H) {
    VisState& vs = wb.vis;
    if (!vs.render3d) return;
    set_view_size(vs, std::max(W, 1), std::max(H, 1));
    vs.view_recreate_requested = true;
    wb.requests.opengl_state_change = true;
}

void view_size_box_set(Workbench& wb) {
    const auto [W, H] = requested_view_size(wb);
    // Writing the result back shows the user a lowered or replaced value.
    set_control_text(wb.controls, ctl::width_textbox, std::to_string(W));
    set_control_text(wb.controls, ctl::height_textbox, std::to_string(H));
    request_view_size(wb, W, H);
}

void view_size_3d_box_set(Workbench& wb) {
    set_control_text(wb.controls, ctl::width_textbox, control_text(wb.controls, ctl::opengl_3d_width));
    set_control_text(wb.controls, ctl::height_textbox, control_text(wb.controls, ctl::opengl_3d_height));
    view_size_box_set(wb);
    // With the view closed, request_view_size returns early and no resize will update these boxes,
    // so they are filled with the accepted size here.
    if (!wb.vis.render3d) {
        const auto [W, H] = requested_view_size(wb);
        set_control_text(wb.controls, ctl::opengl_3d_width, std::to_string(W));
        set_control_text(wb.controls, ctl::opengl_3d_height, std::to_string(H));
    }
}

void go_3d_function(Workbench& wb) {
    // Set first, because go_no_go_3d reads this flag and then clears it.
    wb.vis.first_3d_show = true;
    go_no_go_3d(wb);
}

void enable_new_3d_system(Workbench& wb) {
    VisState& vs = wb.vis;
    vs.opengl_new_system_enable = !vs.opengl_new_system_enable;
    vs.opengl_auto_stretch_x = false;
    if (vs.opengl_new_system_enable) {
        // The store is set up before the labels are rebuilt; switching off skips both.
        initialise_ab_store(vs);
        // Every slot finds its axis labels present, also one created later.
        reconstruct_all_axis_labels(vs, wb.controls.state(ctl::differential_channels_channels_view_cbl).items);
        vs.view_recreate_requested = true;
    }
    wb.requests.opengl_state_change = true;
}

bool call_3d_render_routine(Workbench& wb) {
    VisState& vs = wb.vis;
    const int interval = control_int_or(wb.controls, ctl::opengl_polling_interval, 50);
    // A value outside 5 to 1000 gives 50, not the nearest limit: 2 and 5000 both become 50.
    vs.timer1_interval = (interval >= 5 && interval <= 1000) ? interval : 50;
    // The animations (growth, board clearing, transitions) advance one step per tick.
    if (step_vis_animations(vs)) wb.requests.opengl_state_change = true;
    // Both animation steps run before the frame decision, so a change they make is drawn on this
    // same tick.
    if (check_3d_transitions(vs, wb.store.target_events, vs.trace_planes.stride)) wb.requests.opengl_state_change = true;
    const bool due = call_opengl_create(wb);
    // Set after the decision, so the first tick after opening still sees it false and gets its
    // frame.
    if (!vs.read_pixels_check) vs.big_loop = true;
    vs.read_pixels = false;
    return due;
}

std::vector<std::uint8_t> capture_image(const std::vector<std::uint8_t>& rgb, int W, int H, bool invert) {
    std::vector<std::uint8_t> out;
    // A buffer too small for W x H gives an empty image instead of a read past its end.
    if (W <= 0 || H <= 0 || rgb.size() < std::size_t(W) * std::size_t(H) * 3) return out;
    out.resize(std::size_t(W) * std::size_t(H) * 3);
    const std::size_t row = std::size_t(W) * 3;
    for (int r = 0; r < H; ++r) {
        // Rows are read from the end: with H = 3, output row 0 comes from input row 2.
        const std::uint8_t* src = rgb.data() + std::size_t(H - 1 - r) * row;
        std::uint8_t* dst = out.data() + std::size_t(r) * row;
        for (int x = 0; x < W; ++x) {
            std::uint8_t R = src[3 * x], G = src[3 * x + 1], B = src[3 * x + 2];
            // Fully saturated primaries keep their colour when inverting, while black becomes
            // white and (10, 20, 30) becomes (245, 235, 225).
            const bool pure = (R == 255 && G == 0 && B == 0) || (R == 0 && G == 255 && B == 0) || (R == 0 && G == 0 && B == 255);
            if (invert && !pure) {
                R = static_cast<std::uint8_t>(255 - R);
                G = static_cast<std::uint8_t>(255 - G);
                B = static_cast<std::uint8_t>(255 - B);
            }
            // Stored blue first, with no padding between rows.
            dst[3 * x] = B;
            dst[3 * x + 1] = G;
            dst[3 * x + 2] = R;
        }
    }
    return out;
}

}  // namespace vekt
