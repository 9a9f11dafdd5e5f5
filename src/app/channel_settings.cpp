/*
 * Applies the pressure and analogue settings of the window to their channels. A button function
 * reads its box, moves the slider to the accepted window and then runs the smoothing, which takes
 * its input from the store and the mirrors. The two depth boxes pass their state on without
 * smoothing anything here.
 */
#include "app/channel_settings.h"

#include <algorithm>
#include <string>

#include "app/workbench.h"
#include "controls/control_table.h"

namespace vekt {

namespace {

// A window box held to lo..hi (`fallback` when unparsable), shown in the box and on its slider,
// and kept in the mirror.
void take_window_box(ControlModel& c, const char* box, const char* slider, int fallback, int lo, int hi, int& mirror) {
    // Parsing comes first, then the clamp: with limits 1..200 and fallback 10, "500" gives 200,
    // "0" gives 1 and "abc" gives 10.
    const int w = std::clamp(parse_int_or(c.text(box), fallback), lo, hi);
    c.set_text(box, std::to_string(w));
    c.set_value(slider, w);
    mirror = w;
}

}  // namespace

PressureSettings pressure_settings_from(const ControlModel& c) {
    PressureSettings s;
    s.smoothing = c.value("pressure_smoothing_slider");
    s.ground_pressure = parse_int_or(c.text("ground_pressure"), 1);
    return s;
}

void smooth_pressure(Workbench& wb) {
    smooth_pressure(wb.store, pressure_settings_from(wb.controls), wb.mirrors, wb.derived);
}

void pressure_smoothing_set_actual(Workbench& wb) {
    const int w = parse_int_or(wb.controls.text("pressure_smoothing_tb"), 2);
    // Unparsable text has already become 2, so it passes this test and sets the smallest window.
    if (w < 2 || w > 2000) return;
    // The slider must move before smoothing, because pressure_settings_from takes the window from
    // it and not from the box.
    wb.controls.set_value("pressure_smoothing_slider", w);
    wb.mirrors.alt_press_delta_step_tb_val = parse_int_or(wb.controls.text("alt_press_delta_step_tb"), 1);
    smooth_pressure(wb);
}

void pressure_is_depth_not_barometric_cb_CheckedChanged(Workbench& wb) {
    if (set_pressure_is_depth(wb.controls.checked("pressure_is_depth_not_barometric_cb"), wb.mirrors, wb.derived))
        wb.controls.set_checked("depth_is_metres_not_pressure_cb", false);
}

void depth_is_metres_not_pressure_cb_CheckedChanged(Workbench& wb) {
    set_depth_in_metres(wb.controls.checked("depth_is_metres_not_pressure_cb"),
                        wb.controls.checked("pressure_is_depth_not_barometric_cb"), wb.mirrors, wb.derived);
}

void analogue_smoothing_button_actual(Workbench& wb) {
    take_window_box(wb.controls, "analogue_smoothing_tb", "analogue_smoothing_slider", 10, 1, 200,
                    wb.mirrors.analogue_smoothing_slider_val);
    smooth_analogue_channel(wb.store, wb.mirrors, wb.derived);
    if (!wb.derived.facts.before_main_loop) wb.derived.rebuild_visualisations = true;
}

}  // namespace vekt
