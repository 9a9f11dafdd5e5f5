#pragma once
// Hit-test geometry of the view: the pixel and scene frames, the control-button test, and the
// table of cells drawn beside the in-view traces (the button bar and the split navigator). One
// table drives the hover test, the drawing and the click: the renderer draws each cell where the
// table places it, the pointer-move handler sets the hover byte of the cell under the pointer,
// and a press fires the action of that one cell.
//
// Frames. Pixels: origin top-left, x right, y down, W x H. Scene: origin at the view centre, x
// right, y up, one unit = H/3 pixels, so y spans -1.5 .. 1.5 and x spans -1.5 W/H .. 1.5 W/H.
// The table holds each page's layout (cell_scale.h): a page is drawn and hit through its
// `cell_frame`, which grows it on a short view until its labels are readable.
#include <cstdint>
#include <span>

#include "frame/cell_scale.h"

namespace vekt {

// What a press on the view does. Every cell of the table names exactly one action; presses on
// the traces themselves (located from the pointer, not from a cell) have their own actions.
enum class ViewAction : std::uint8_t {
    None,
    // The button bar at the right edge of the traces.
    MarkedEventsBand,
    SplitNavigation,
    ValuesOverlay,
    TraceLayout,
    WhiteLinesHeight,
    BookmarksBand,
    DateTimePanel,
    MagOffsetsPanel,
    InputOutputPanel,
    DifferentialsPanel,
    BookmarkPanel,
    MarkedEventsPanel,
    BehaviourBuilderPanel,
    // The split navigator.
    NavigatorCancel,
    NavigatorLoad,
    NavigatorLeft,
    NavigatorRight,
    NavigatorSplit,
    // Presses on the traces, located from the pointer.
    LeftWhiteLine,
    RightWhiteLine,
    ZoomToWhiteLines,
    TimeStripLeft,
    TimeStripRight,
    BandEdge,
    MarkBetweenWhiteLines,
    SpacedMarking,
    GlobalMarkChange,
    BookmarkBetweenWhiteLines,
    SplitStepBack,
    SplitStepForward,
    ZeroGLine,
    OverlayToggle,
    BookmarkMagMark,
    HorizLine1,
    HorizLine2,
    HorizLineToggle,
    // The trace-control cell: the controls locked on the chosen trace row (or released), that
    // row's trace switched on or off, every trace switched off.
    TraceControl,
    TraceRowSwitch,
    TraceRowsOff,
    // The visualisations: the settings menu of the engaged slot (its cell is named in
    // `InteractionState::fired_menu_cells`), engaging and releasing a slot, the selector ring.
    SettingsMenuCell,
    Engage,
    Release,
    RingOpen,
    RingClose,
    Preset,
    // The open panel's widgets (the widget is named in `PanelState::fired`) and the corner
    // buttons (named in `PanelState::fired_corners`).
    PanelWidget,
    CornerButton,
};

const char* view_action_name(ViewAction a);

enum class CellPage : std::uint8_t { Bar, Navigator };

struct HitCell {
    CellPage page;
    ViewAction action;
    bool from_right;  // x is measured from the right edge of the view (1.5 W/H)
    double x, y;      // centre, layout units (scene units at scale 1), y up
    double hw, hh;    // half sizes, layout units
    int hover_byte;   // field of the BUTTONS record set while hovered, -1 none
    int state_byte;   // field shown as "open", -1 none
    const char* label;    // drawn in the cell
    const char* caption;  // help line while hovered
};

// The fixed cells of a page, in hover and click order.
std::span<const HitCell> hit_cells(CellPage page);

// Height of a bar cell's label, layout units.
constexpr double bar_label_height(const HitCell& c) { return c.hh * 1.2 < 0.04 ? c.hh * 1.2 : 0.04; }

// The frame a page is drawn and hit through on a W x H view. The bar grows about the view's
// top-right corner until its smallest label stands readable, as far as the view's height holds
// it; across it grows no further than the column right of the traces at their default place (its
// labels narrow instead). The navigator grows about its own centre, as far as the view holds it.
CellFrame cell_frame(CellPage page, int W, int H);

// A cell as drawn on a W x H view: centre and half sizes in scene units.
struct CellBox {
    double x, y, hw, hh;
};
CellBox drawn_cell(const HitCell& c, int W, int H);

struct ScenePoint {
    double x, y;
};
// sx = (px - W div 2) / H * 3, sy = -(py - H div 2) / H * 3.
ScenePoint pointer_to_scene(int px, int py, int W, int H);

struct Visualisation;
// The pointer in slot z's own units: its place and size taken off and its turn undone on the view
// plane (the slot's x axis is (r0, r1), its y axis (r4, r5), column-major). False when the view
// has no height, the slot no size, or its turn leaves the view plane.
bool pointer_in_slot(const Visualisation& z, int px, int py, int W, int H, double& x, double& y);

// The control-button test: a button centred at scene (cx, cy) (y up) with half sizes hw, hh;
// strict bounds, in pixels. `percent` is the per-mille position of the pointer along the button
// (also outside it: below 0 or above 1000).
struct ButtonHit {
    bool hit = false;
    float percent = 0.f;
};
ButtonHit control_button_hover_check(double hw, double hh, double cx, double cy, int W, int H, int mx, int my);

// The first cell of `page` under the pointer (index into hit_cells(page)), -1 when none.
int hit_cell_at(CellPage page, int W, int H, int mx, int my);

// Split cells of the navigator for a file of n split lengths (2n - 1 splits, 0-based p): even
// splits in the upper row, odd ones between them in the lower row.
struct SplitCell {
    double x, y, hw, hh;
};
SplitCell navigator_split_cell(int p, int n);
// A navigator cell (layout units) as drawn on a W x H view, through the navigator's frame.
SplitCell drawn_split_cell(const SplitCell& c, int W, int H);
// The split cell under the pointer, -1 when none.
int navigator_split_at(int n, int W, int H, int mx, int my);

// Where the pointer lies relative to the in-view traces. tx runs from -1.5 at the left edge of
// the view to 1.5 at the right edge whatever the aspect; the trace columns span
// [left - 1.5, left - 0.167 + width] in tx; f is the fraction along them (0 left end, 1 right).
struct TracePointer {
    float aspect = 1.f;  // W / H in single precision
    double tx = 0, sx = 0, sy = 0;
    double f = 0;
    bool left_of_columns = false, right_of_columns = false;
    bool in_columns = false;  // both ends included
    bool trace_area = false;  // in the columns, above the time strip
    bool time_strip = false;  // in the columns, below the strip's edge
    bool band_handles = false;  // the column right of the traces where band edges are placed
};
TracePointer trace_pointer(int px, int py, int W, int H, float trace_left, float trace_width);

// Sample of the visible window L..R under a fraction f (an offset from L, not limited).
double window_sample(double f, std::int64_t L, std::int64_t R);

// The trace-control cell: a control button of half size 0.03 at scene y -0.9, 0.08 in from the
// view's left edge (sx = 0.08 - 3 (W div 2) / H). The wheel over it chooses a trace row; a press
// locks the trace controls on that row, Ctrl + press switches the row's trace on or off.
inline constexpr double trace_control_cell_y = -0.9;
inline constexpr double trace_control_cell_half = 0.03;
double trace_control_cell_x(int W, int H);
bool trace_control_cell_hit(int W, int H, int mx, int my);

}  // namespace vekt
