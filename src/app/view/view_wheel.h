#pragma once
// The wheel's table for the cells beside the in-view traces: every row names the hovered cell,
// the modifiers it answers to, the value it steps, the step, the bounds (clamped or wrapped) and
// what follows the change. The zoom of the traces themselves is `zoom_about` (vis/trace_zoom.h).
#include <span>

#include "app/view/view_input.h"
#include "frame/view_hit_cells.h"

namespace vekt {

struct Workbench;

// Which modifiers a row answers to.
enum class WheelMods : unsigned char { Any, None, Ctrl, ShiftNoCtrl, CtrlAlone, ShiftAlone, AltAlone, CtrlShift, ShiftAlt,
                                       CtrlAltNoShift, CtrlShiftAlt };
bool wheel_mods_match(WheelMods rule, const Modifiers& m);

// The change per event, for the wheel step s (one notch at three lines is s = +-3).
enum class WheelStep : unsigned char {
    Third,    // + s / 3, an integer value truncated toward zero
    Hundred,  // + s / 300, a real value
    Unit,     // + s
    Twice,    // + s, applied twice with the bounds after each
    Toggle,   // flips a yes/no value
    Custom,   // the row's own rule
};

struct WheelRow {
    ViewAction cell;    // the hovered cell; ViewAction::None: wherever the pointer is
    WheelMods mods;
    const char* value;  // what the row steps, for diagnostics and tests
    WheelStep step;
    double sign;        // +1 or -1 (a list index steps against the wheel)
    double lo, hi;      // bounds
    bool wrap;          // past a bound: wrap to the other one instead of stopping
    double (*get)(Workbench&);
    void (*set)(Workbench&, double);
    void (*then)(Workbench&);          // follow-up, or nullptr
    void (*custom)(Workbench&, int s); // for WheelStep::Custom
    bool (*when)(Workbench&);          // the row's condition, or nullptr
};

std::span<const WheelRow> wheel_rows();

// Applies every row of `cell` whose modifiers and condition match. Returns the number of rows
// applied.
int apply_wheel_rows(Workbench& wb, ViewAction cell, const Modifiers& m, int s);

// A stepped value brought within the row's bounds. A wrapping row counts round its range (an
// integer range lo..hi has hi - lo + 1 values), so a step of several units still reaches every
// value on the way round.
double wheel_bounded(const WheelRow& r, double v);
// The same on plain bounds (the settings menu's wheel rows use it too).
double wheel_bounded(double v, double lo, double hi, bool wrap);

}  // namespace vekt
