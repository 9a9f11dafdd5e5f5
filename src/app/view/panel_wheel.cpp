#include "app/view/panel_wheel.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/view/panel_actions.h"
#include "app/common/workbench.h"
#include "controls/control_names.h"
#include "controls/control_access.h"
#include "vis/interaction_state.h"

namespace vekt {

namespace {

PanelState& ps(Workbench& wb) { return wb.interaction().panels; }

template <int N>
bool hovered(Workbench& wb) {
    return ps(wb).hovered == N && open_panel(wb).has_value();
}

template <int N>
bool corner_hovered(Workbench& wb) {
    return ps(wb).hovered_corner == N;
}

void redraw(Workbench& wb) { wb.requests.opengl_state_change = true; }

// The corner buttons' row lists them in the order of their enumeration.
constexpr int background_corner = static_cast<int>(CornerButton::Background);

// The background corner: the background's intensity, its three colours and its gradient, each by
// the pointer sensitivity. The bounds are given in thousandths (not every compiler takes a
// floating-point template argument).
template <double ViewStart::*F, int Den, int LoMilli, int HiMilli>
void background_step(Workbench& wb, int s) {
    ViewStart& view = wb.base.view;
    view.*F = std::clamp(view.*F + s * static_cast<double>(std::max(view.mouse_sensitivity, 1)) / Den, LoMilli / 1000.0,
                         HiMilli / 1000.0);
    redraw(wb);
}
template <double ViewStart::*F, int Den, int LoMilli, int HiMilli>
constexpr WheelRow background_row(WheelMods m, const char* what) {
    return {ViewAction::CornerButton, m, what, WheelStep::Custom, 1, LoMilli / 1000.0, HiMilli / 1000.0, false, nullptr,
            nullptr, nullptr, background_step<F, Den, LoMilli, HiMilli>, corner_hovered<background_corner>};
}

// A number shown in its window box: the box holds the value (a text that is not a number counts
// as the lower bound), and the box's own handler runs as typing by hand would.
template <int N>
double box_number(Workbench& wb) {
    const std::optional<ControlId>& c = panel_widget(N).control;
    if (!c) return ps(wb).w[N].value;
    return control_int_or(wb.controls, *c, 1);
}
template <int N>
void set_box_number(Workbench& wb, double v) {
    ps(wb).w[N].value = v;
    const std::optional<ControlId>& c = panel_widget(N).control;
    if (!c) return;
    wb.controls.set_text(*c, std::to_string(static_cast<int>(v)));
    const ControlDef& d = wb.controls.table().at(*c);
    if (d.on_change) d.on_change(wb);
}

// The input and output panel's save mode and the caption it shows.
constexpr const char* save_mode_captions[] = {"Save data in current split", "Save all data from one event to another",
                                              "Save data as per split list"};
bool save_mode_hovered(Workbench& wb) { return hovered<112>(wb) && wb.vis._2d_graphs_controllable; }
double save_mode(Workbench& wb) { return ps(wb).w[112].value; }
void set_save_mode(Workbench& wb, double v) {
    PanelWidgetState& w = ps(wb).w[112];
    w.value = v;
    w.text = save_mode_captions[std::clamp(static_cast<int>(v), 0, 2)];
}

// The heading's axis choices (first, second and third magnetometer axis, pitch and roll axis):
// their window lists follow, as a choice there by hand would (the main loop's change pass works
// the heading out again).
constexpr ControlId axis_combos[] = {ctl::mag_heading_combo1, ctl::mag_heading_combo2, ctl::mag_heading_combo3,
                                       ctl::mag_heading_pitch_combo, ctl::mag_heading_roll_combo};
template <int K>
double axis_choice(Workbench& wb) {
    return std::max(wb.controls.selected(axis_combos[K]), 0);
}
template <int K>
void set_axis_choice(Workbench& wb, double v) {
    ps(wb).w[151 + K].value = v;
    if (wb.controls.selected(axis_combos[K]) == static_cast<int>(v)) return;
    wb.controls.set_selected(axis_combos[K], static_cast<int>(v));
    const ControlDef& d = wb.controls.table().at(axis_combos[K]);
    if (d.on_change) d.on_change(wb);
}

template <int N>
constexpr WheelRow me_number(const char* what, double hi) {
    return {ViewAction::PanelWidget, WheelMods::Any, what, WheelStep::Third, 1, 1, hi, false, box_number<N>,
            set_box_number<N>, redraw, nullptr, hovered<N>};
}
template <int K>
constexpr WheelRow axis_row(const char* what) {
    return {ViewAction::PanelWidget, WheelMods::Any, what, WheelStep::Third, -1, 0, 2, false, axis_choice<K>,
            set_axis_choice<K>, redraw, nullptr, hovered<151 + K>};
}

constexpr WheelRow rows[] = {
    // The input and output panel's "What to save".
    {ViewAction::PanelWidget, WheelMods::Any, "save mode", WheelStep::Third, -1, 0, 2, false, save_mode, set_save_mode,
     redraw, nullptr, save_mode_hovered},
    // The marked-events panel's eight numbers, in panel order.
    me_number<1>("clear whole file value", 9),
    me_number<3>("clear between white lines value", 9),
    me_number<10>("proximity clear value, white lines", 9),
    me_number<15>("proximity clear value, whole file", 9),
    me_number<19>("global mark value", 9),
    me_number<22>("merge value", 9),
    me_number<24>("bitwise marked-event value", 9),
    me_number<25>("bitwise channel bit", 16),
    // The magnetometer panel's heading axes.
    axis_row<0>("heading first axis"),
    axis_row<1>("heading second axis"),
    axis_row<2>("heading third axis"),
    axis_row<3>("heading pitch axis"),
    axis_row<4>("heading roll axis"),
    // The background corner. Ctrl + Shift + Alt counts as no modifier there; Ctrl + Alt and
    // Shift + Alt change nothing.
    background_row<&ViewStart::which_3d_bkgd_intensity, 1000, 5, 500>(WheelMods::None, "background intensity"),
    background_row<&ViewStart::which_3d_bkgd_intensity, 1000, 5, 500>(WheelMods::CtrlShiftAlt,
                                                                          "background intensity"),
    background_row<&ViewStart::which_3d_bkgd_col1, 300, 0, 1000>(WheelMods::CtrlAlone, "background red"),
    background_row<&ViewStart::which_3d_bkgd_col2, 300, 0, 1000>(WheelMods::ShiftAlone, "background green"),
    background_row<&ViewStart::which_3d_bkgd_col3, 300, 0, 1000>(WheelMods::AltAlone, "background blue"),
    background_row<&ViewStart::which_3d_bkgd_grad, 30, 0, 1000>(WheelMods::CtrlShift, "background gradient"),
};

}  // namespace

std::span<const WheelRow> panel_wheel_rows() { return rows; }

}  // namespace vekt
