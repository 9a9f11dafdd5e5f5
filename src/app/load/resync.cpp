#include "app/load/resync.h"

#include <algorithm>
#include <string>

#include "app/common/workbench.h"
#include "controls/control_access.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

bool differs(const Workbench& wb, ControlId name) {
    const int i = declared_control(wb.controls, name);
    const ControlDef& d = wb.controls.table().rows()[static_cast<std::size_t>(i)];
    return d.mirror && d.mirror.differs(wb.controls.state(i), wb.mirrors);
}

// The smoothing window of the VeDBA family: `textBox1`, 2 ... 450; a clamped or unparsable
// value is written back into the box and `vedba_slider`.
void smoothing_window(Workbench& wb) {
    auto& c = wb.controls;
    const int parsed = parse_int_or(c.text(ctl::textBox1), 0);
    const int v = std::clamp(parsed, 2, 450);
    if (v != parsed || c.text(ctl::textBox1) != std::to_string(v)) {
        c.set_text(ctl::textBox1, std::to_string(v));
        set_control_value(c, ctl::vedba_slider, v);
        // The slider's own mirror follows the written-back value.
        const int i = declared_control(c, ctl::vedba_slider);
        const ControlDef& d = c.table().rows()[static_cast<std::size_t>(i)];
        if (d.mirror) d.mirror.assign(c.state(i), wb.mirrors);
    }
    wb.mirrors.smooth_Range = v;
}

}  // namespace

void resync(Workbench& wb) {
    trace(wb, "resync");
    LoopState& l = wb.loop;
    auto& c = wb.controls;
    ++l.resync_count;

    // 1. Line thickness.
    {
        const int v = std::max(1, parse_int_or(c.text(ctl::line_thickness_tb), 1));
        c.set_text(ctl::line_thickness_tb, std::to_string(v));
        wb.shell.thickness_value = v;
    }
    // 6. A white-line move makes the pass a drawing-only one.
    if (differs(wb, ctl::values_slider) || differs(wb, ctl::values2_slider)) l.values_slider_movement_only = true;

    // 3. - 9. The sweep: every control with a mirror, in table order (the last copy wins).
    const auto& rows = c.table().rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].mirror) rows[i].mirror.assign(c.state(static_cast<int>(i)), wb.mirrors);
    }
    // 6. - 7. The white lines: visualisations that follow them are rebuilt on every resync.
    run_step(l.hooks.resync_white_lines, wb);
    // 8.
    smoothing_window(wb);
    // 10. Without the 2D traces window the overlay is always a separate window.
    if (!c.checked(ctl::display_2d_traces_cb)) {
        set_control_checked(c, ctl::overlay_separate, true);
        wb.mirrors.overlay_separate_val = 1;
    }
}

}  // namespace vekt
