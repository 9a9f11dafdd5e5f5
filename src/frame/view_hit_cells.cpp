/*
 * Keeps the bar's and the navigator's cells in fixed layout units, grows them to suit the view's
 * size and finds which one the pointer is over. A hit test takes a cell through `cell_frame`,
 * which picks the growth for its page, then compares the resulting box with the pointer in pixels.
 * Long files show the navigator one page of lengths at a time, and the page functions convert
 * between a split's number in the file and its cell on the page. The rest turns pointer pixels
 * into scene, slot or trace coordinates. Nothing is remembered between calls, so each result holds
 * just for the W and H passed in.
 */
#include "frame/view_hit_cells.h"
#include "frame/navigator_page.h"

#include <algorithm>
#include <cmath>

#include "frame/visualisation.h"

namespace vekt {

namespace {

// The bar beside the traces (x from the right edge R = 1.5 W/H): the split-navigation and
// values-overlay buttons, the trace-layout button, then the column of band and panel buttons
// from y = 0.84 down to -0.06 in steps of 0.10.
constexpr HitCell bar_cells[] = {
    {CellPage::Bar, ViewAction::SplitNavigation, true, -0.08, 0.94, 0.03, 0.03, 1, -1, "S", "Split Navigation controls"},
    {CellPage::Bar, ViewAction::ValuesOverlay, true, -0.08, 1.02, 0.03, 0.03, 2, -1, "V", "Values Display controls"},
    {CellPage::Bar, ViewAction::TraceLayout, true, -0.16, 1.02, 0.03, 0.03, 3, -1, "L", "2D graphs controls"},
    {CellPage::Bar, ViewAction::WhiteLinesHeight, true, -0.12, 0.84, 0.08, 0.04, 4, -1, "WL", "White Lines vertical controls"},
    {CellPage::Bar, ViewAction::BookmarksBand, true, -0.12, 0.74, 0.08, 0.04, 5, -1, "BM", "Bookmarks vertical controls"},
    {CellPage::Bar, ViewAction::MarkedEventsBand, true, -0.12, 0.64, 0.08, 0.04, 0, -1, "ME", "Marked Events controls"},
    {CellPage::Bar, ViewAction::DateTimePanel, true, -0.12, 0.54, 0.08, 0.04, 6, -1, "DT", "Date / Time correction"},
    {CellPage::Bar, ViewAction::MagOffsetsPanel, true, -0.12, 0.44, 0.08, 0.04, 7, 8, "MAG", "Mag offset corrections"},
    {CellPage::Bar, ViewAction::InputOutputPanel, true, -0.12, 0.34, 0.08, 0.04, 9, 10, "IO", "Input / Output controls"},
    {CellPage::Bar, ViewAction::DifferentialsPanel, true, -0.12, 0.24, 0.08, 0.04, 12, 11, "DIF", "Differentials controls"},
    {CellPage::Bar, ViewAction::BookmarkPanel, true, -0.12, 0.14, 0.08, 0.04, 14, 13, "BK", "Bookmark controls"},
    {CellPage::Bar, ViewAction::MarkedEventsPanel, true, -0.12, 0.04, 0.08, 0.04, 16, 15, "MEV", "Marked Events controls"},
    {CellPage::Bar, ViewAction::BehaviourBuilderPanel, true, -0.12, -0.06, 0.08, 0.04, 18, 17, "BB",
     "Behaviour Builder controls"},
};

// The navigator's fixed cells; its split cells depend on the file (navigator_split_cell).
constexpr HitCell navigator_cells[] = {
    {CellPage::Navigator, ViewAction::NavigatorCancel, false, -0.5, 0.2, 0.2, 0.05, -1, -1, "Cancel", "Cancel"},
    {CellPage::Navigator, ViewAction::NavigatorLoad, false, 0.5, 0.2, 0.2, 0.05, -1, -1, "Load split", "Load split"},
    {CellPage::Navigator, ViewAction::NavigatorLeft, false, -1.12, 0.5, 0.06, 0.1, -1, -1, "", "Previous split"},
    {CellPage::Navigator, ViewAction::NavigatorRight, false, 1.12, 0.5, 0.06, 0.1, -1, -1, "", "Next split"},
};

// The bar's layout: its smallest label, its lowest edge, and how far it reaches in from the
// view's right edge, all in layout units.
constexpr double bar_smallest_label = [] {
    // Worked out from the table at compile time, so a cell with a smaller label changes the bar's
    // growth without another edit.
    double h = 1.0;
    for (const HitCell& c : bar_cells) h = std::min(h, bar_label_height(c));
    return h;
}();
constexpr double bar_bottom = [] {
    // The last row sets this: -0.06 - 0.04 = -0.10. A cell added lower down reduces how far the
    // whole bar may grow.
    double y = 1.5;
    for (const HitCell& c : bar_cells) y = std::min(y, c.y - c.hh);
    return y;
}();
constexpr double bar_reach = [] {
    // Bar x values are negative offsets from the right edge, so hw - x is the distance to a cell's
    // left side: 0.08 + 0.12 = 0.20 for the wide column, against 0.19 for the layout button.
    double r = 0.0;
    for (const HitCell& c : bar_cells) r = std::max(r, c.hw - c.x);
    return r;
}();
// The traces' right end at their default place and width (left 0.34, width 1.202), in trace-x
// units (-1.5 .. 1.5 across the view whatever its aspect): the bar keeps right of it.
constexpr double traces_default_right_tx = 0.34 - 0.167 + 1.202;

// The navigator's layout: its text height (the "Cancel" and "Load split" labels and the start
// time), and its extent, from the audio-trigger ticks (y 0.01) to the top of the start time
// (0.62 + 0.05) and the outer points of the triangles (x -1.18 .. 1.18); it grows about the
// middle of that extent.
constexpr double navigator_text = 0.05;
// These must enclose every navigator cell, since `cell_frame` limits growth by them and nothing
// else. The middle comes out at y = 0.34.
constexpr double navigator_half_width = 1.18, navigator_bottom = 0.01, navigator_top = 0.67;
constexpr double navigator_centre_y = (navigator_bottom + navigator_top) / 2;

// The single-precision constants of the trace layout, widened to double.
constexpr double k1333 = static_cast<double>(1.333f);
// The float rounding is kept on purpose: writing 0.167 as a double would shift the column edges
// slightly from a layout computed in single precision.
constexpr double k0167 = static_cast<double>(0.167f);
constexpr double k143 = static_cast<double>(-1.43f);

}  // namespace

// There is no default case, so a compiler can warn when a new action has no name here. The results
// are string literals and need no freeing.
const char* view_action_name(ViewAction a) {
    switch (a) {
        case ViewAction::None: return "none";
        case ViewAction::MarkedEventsBand: return "marked-events band";
        case ViewAction::SplitNavigation: return "split navigation";
        case ViewAction::ValuesOverlay: return "values overlay";
        case ViewAction::TraceLayout: return "trace layout";
        case ViewAction::WhiteLinesHeight: return "white-lines height";
        case ViewAction::BookmarksBand: return "bookmarks band";
        case ViewAction::DateTimePanel: return "date and time panel";
        case ViewAction::MagOffsetsPanel: return "magnetometer offsets panel";
        case ViewAction::InputOutputPanel: return "input and output panel";
        case ViewAction::DifferentialsPanel: return "differentials panel";
        case ViewAction::BookmarkPanel: return "bookmark panel";
        case ViewAction::MarkedEventsPanel: return "marked-events panel";
        case ViewAction::BehaviourBuilderPanel: return "behaviour-builder panel";
        case ViewAction::NavigatorCancel: return "navigator cancel";
        case ViewAction::NavigatorLoad: return "navigator load";
        case ViewAction::NavigatorLeft: return "navigator left";
        case ViewAction::NavigatorRight: return "navigator right";
        case ViewAction::NavigatorSplit: return "navigator split";
        case ViewAction::LeftWhiteLine: return "left white line";
        case ViewAction::RightWhiteLine: return "right white line";
        case ViewAction::ZoomToWhiteLines: return "zoom to the white lines";
        case ViewAction::TimeStripLeft: return "time strip left";
        case ViewAction::TimeStripRight: return "time strip right";
        case ViewAction::BandEdge: return "band edge";
        case ViewAction::MarkBetweenWhiteLines: return "mark between the white lines";
        case ViewAction::SpacedMarking: return "spaced marking";
        case ViewAction::GlobalMarkChange: return "global mark change";
        case ViewAction::BookmarkBetweenWhiteLines: return "bookmark between the white lines";
        case ViewAction::SplitStepBack: return "split step back";
        case ViewAction::SplitStepForward: return "split step forward";
        case ViewAction::ZeroGLine: return "zero-g line";
        case ViewAction::OverlayToggle: return "overlay toggle";
        case ViewAction::BookmarkMagMark: return "bookmark magnetometer mark";
        case ViewAction::HorizLine1: return "first horizontal line";
        case ViewAction::HorizLine2: return "second horizontal line";
        case ViewAction::HorizLineToggle: return "horizontal line shown";
        case ViewAction::TraceControl: return "trace controls locked";
        case ViewAction::TraceRowSwitch: return "trace row switched";
        case ViewAction::TraceRowsOff: return "every trace row off";
        case ViewAction::SettingsMenuCell: return "settings-menu cell";
        case ViewAction::Engage: return "engage";
        case ViewAction::Release: return "release";
        case ViewAction::RingOpen: return "selector ring opened";
        case ViewAction::RingClose: return "selector ring closed";
        case ViewAction::Preset: return "preset";
        case ViewAction::PanelWidget: return "panel widget";
        case ViewAction::CornerButton: return "corner button";
    }
    return "?";
}

// A cell's position in the returned span is the index `hit_cell_at` reports, so reordering a table
// changes those indices. The span views static tables and stays valid.
std::span<const HitCell> hit_cells(CellPage page) {
    if (page == CellPage::Bar) return bar_cells;
    return navigator_cells;
}

CellFrame cell_frame(CellPage page, int W, int H) {
    const double aspect = static_cast<double>(W) / static_cast<double>(H > 0 ? H : 1);
    const double R = 1.5 * aspect;
    if (page == CellPage::Bar) {
        // Grown about (R, 1.5): its lowest edge reaches the view's bottom edge at 3 / (1.5 - bottom).
        const double ky = std::min(cell_scale(bar_smallest_label, H), 3.0 / (1.5 - bar_bottom));
        // At 1600 x 900 this is (1.5 - 1.375) * 1.778 = 0.222, which lets the 0.20 wide bar grow
        // 1.11 times across. Height may grow more, so kx and ky can differ. Below an aspect of 1.6
        // the quotient drops under 1 and kx stays at 1.
        const double column = (1.5 - traces_default_right_tx) * aspect;  // right of the traces
        const double kx = std::max(1.0, std::min(ky, column / bar_reach));
        return {R, 1.5, kx, ky};
    }
    // The limits are the sides, the top and the bottom of the view. At 1600 x 900 they are 2.667 /
    // 1.18 = 2.26, 1.16 / 0.33 = 3.5 and 1.84 / 0.33 = 5.6, so the width decides.
    const double fit = std::min({R / navigator_half_width, (1.5 - navigator_centre_y) / (navigator_top - navigator_centre_y),
                                 (1.5 + navigator_centre_y) / (navigator_centre_y - navigator_bottom)});
    // The floor of 1 comes last and wins over `fit`: in a view narrower than the navigator the
    // cells keep their layout size.
    const double k = std::max(1.0, std::min(cell_scale(navigator_text, H), fit));
    return {0.0, navigator_centre_y, k, k};
}

// The offset from the right edge must become a scene x before the frame is applied, because the
// bar's frame grows about that same edge.
CellBox drawn_cell(const HitCell& c, int W, int H) {
    const CellFrame f = cell_frame(c.page, W, H);
    const double R = 1.5 * static_cast<double>(W) / static_cast<double>(H > 0 ? H : 1);
    return {f.x(c.from_right ? R + c.x : c.x), f.y(c.y), c.hw * f.kx, c.hh * f.ky};
}

// Takes a cell in layout units, as `navigator_split_cell` gives it. Passing one already drawn
// would grow it twice.
SplitCell drawn_split_cell(const SplitCell& c, int W, int H) {
    const CellFrame f = cell_frame(CellPage::Navigator, W, H);
    return {f.x(c.x), f.y(c.y), c.hw * f.kx, c.hh * f.ky};
}

// The view is 3 scene units high with y upward, and x is divided by the height too, so units are
// square. At 1600 x 900 the pixel (1600, 0) gives (2.667, 1.5), the top right corner.
ScenePoint pointer_to_scene(int px, int py, int W, int H) {
    const double h = H > 0 ? H : 1;
    return {static_cast<double>(px - W / 2) / h * 3.0, -(static_cast<double>(py - H / 2) / h) * 3.0};
}

// True means that the coordinates could be computed, not that they lie within -1 .. 1; the caller
// tests the range. On false, x and y are left as they were.
bool pointer_in_slot(const Visualisation& z, int px, int py, int W, int H, double& x, double& y) {
    if (H <= 0 || z.size <= 0) return false;
    const ScenePoint p = pointer_to_scene(px, py, W, H);
    const double dx = (p.x - z.desk_x) / z.size, dy = (p.y - z.desk_y) / z.size;
    const auto& r = z.rotation;
    // The slot's plane z = 0 maps to the scene by dx = a * x + b * y and dy = c * x + d * y, so
    // the inverse of this 2 x 2 part brings the pointer back.
    const double a = r[0], b = r[4], c = r[1], d = r[5];
    const double det = a * d - b * c;
    // A slot turned edge-on to the view projects to a line, where no single slot point lies under
    // the pointer.
    if (std::abs(det) < 1e-9) return false;
    x = (d * dx - b * dy) / det;
    y = (-c * dx + a * dy) / det;
    return true;
}

ButtonHit control_button_hover_check(double hw, double hh, double cx, double cy, int W, int H, int mx, int my) {
    // The centre's y is passed downward, as the pixel frame counts it.
    const double third = static_cast<double>(H) / 3.0;
    // `third` is the number of pixels per scene unit, as the view is 3 units high.
    const double dx = mx - (cx * third + W * 0.5);
    const double dy = my - (H * 0.5 + (-cy) * third);
    ButtonHit r;
    // The comparison is strict, so a pointer exactly on an edge misses, and a cell of zero size is
    // never hit.
    r.hit = std::abs(dx) < hw * third && std::abs(dy) < hh * third;
    // Runs from 0 at the left edge to 1000 at the right one, and beyond that range outside the
    // button. With hw = 0.08 and H = 900 the half width is 24 pixels, so dx = 12 gives 36 / 48 *
    // 1000 = 750.
    r.percent = hw > 0 ? static_cast<float>((hw * third + dx) / (2.0 * hw * third) * 1000.0) : 0.f;
    return r;
}

// The first match in table order wins, should grown cells overlap; -1 means none.
int hit_cell_at(CellPage page, int W, int H, int mx, int my) {
    const auto cells = hit_cells(page);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const CellBox c = drawn_cell(cells[i], W, H);
        if (control_button_hover_check(c.hw, c.hh, c.x, c.y, W, H, mx, my).hit)
            return static_cast<int>(i);
    }
    return -1;
}

// A file of n lengths has 2n - 1 splits. Even p is length p / 2, in the upper row; odd p runs from
// the middle of one length to the middle of the next, in the lower row. For n = 4, p = 2 spans x
// -0.5 .. 0 and p = 3 spans -0.25 .. 0.25.
SplitCell navigator_split_cell(int p, int n) {
    const double m = n > 0 ? n : 1;
    if (p % 2 == 0) return {((p / 2) * 2.0 / m - 1.0) + 1.0 / m, 0.535, 1.0 / m, 0.035};
    return {((p - 1) / 2 + 1) * 2.0 / m - 1.0, 0.465, 1.0 / m, 0.035};
}

// The two rows meet at layout y = 0.5 without overlapping, so at most one cell matches. With n
// below 1 the loop does not run.
int navigator_split_at(int n, int W, int H, int mx, int my) {
    for (int p = 0; p < 2 * n - 1; ++p) {
        const SplitCell c = drawn_split_cell(navigator_split_cell(p, n), W, H);
        if (control_button_hover_check(c.hw, c.hh, c.x, c.y, W, H, mx, my).hit) return p;
    }
    return -1;
}

NavigatorPage navigator_page(int n, int p) {
    NavigatorPage page;
    page.n = std::max(n, 1);
    page.shown = std::min(page.n, navigator_shown_lengths);
    if (!page.zoomed()) return page;
    const int j = std::max(p, 0) / 2;  // the length holding an even split, or starting an odd one
    // Pages advance by one length less than they show, so neighbours share a length and an odd
    // split across the boundary still fits on one page. The last page is pulled back to end with
    // the file: showing 10 of 25 lengths, p = 37 gives j = 18 and a start of 18, cut to 15.
    page.first = std::min(j / (page.shown - 1) * (page.shown - 1), page.n - page.shown);
    return page;
}

// `cell` is written only when the split lies wholly on the page.
bool navigator_page_cell(const NavigatorPage& page, int p, SplitCell& cell) {
    if (p < 0 || p > 2 * page.n - 2) return false;
    const int j = p / 2 - page.first;  // length within the page
    // An odd split also needs the following length, so the one starting in the page's last length
    // is refused here and belongs to the next page.
    if (j < 0 || j >= page.shown || (p % 2 == 1 && j + 1 >= page.shown)) return false;
    // The page's cells as the cells of a file of `shown` lengths.
    cell = navigator_split_cell(p - 2 * page.first, page.shown);
    return true;
}

int navigator_page_split_at(const NavigatorPage& page, int W, int H, int mx, int my) {
    const int found = navigator_split_at(page.shown, W, H, mx, my);
    if (found < 0) return -1;
    const int p = found + 2 * page.first;
    // Pages from `navigator_page` end within the file and pass this test; it matters for a page
    // filled in some other way.
    return p <= 2 * page.n - 2 ? p : -1;
}

int navigator_overview_split_at(int n, int W, int H, int mx, int my) {
    if (n <= navigator_shown_lengths) return -1;
    const SplitCell strip = drawn_split_cell({0.0, navigator_overview_y, 1.0, navigator_overview_hh}, W, H);
    const ButtonHit hit = control_button_hover_check(strip.hw, strip.hh, strip.x, strip.y, W, H, mx, my);
    if (!hit.hit) return -1;
    // x from -1 to 1 over the strip (layout units): the splits 0 ... 2n - 2 in order, each an
    // equal share.
    const double h = H > 0 ? H : 1;
    // The pointer is taken back through the frame's growth, since the equal shares are counted in
    // layout units.
    const double x = cell_frame(CellPage::Navigator, W, H).lx((mx - W / 2) * 3.0 / h);
    const int splits = 2 * n - 1;
    // With 25 lengths there are 49 splits, and x = 0 gives 24, the middle one. The clamp is needed
    // because the hit test centres on W * 0.5 and x on W / 2, so an odd width can put x just past
    // 1.
    return std::clamp(static_cast<int>(std::floor((x + 1.0) / 2.0 * splits)), 0, splits - 1);
}

TracePointer trace_pointer(int px, int py, int W, int H, float trace_left, float trace_width) {
    TracePointer t;
    const int h = H > 0 ? H : 1;
    t.aspect = static_cast<float>(W) / static_cast<float>(h);
    // Dividing by the aspect makes tx run -1.5 .. 1.5 across any view, while sx keeps square scene
    // units.
    t.tx = static_cast<float>((static_cast<double>(px - W / 2) * 3.0 / h) / t.aspect);
    const ScenePoint s = pointer_to_scene(px, py, W, h);
    t.sx = s.x;
    t.sy = s.y;
    const double left = static_cast<double>(trace_left);
    const double width = static_cast<double>(trace_width);
    // With the default left 0.34 and width 1.202 the columns run from -1.16 to 1.375.
    const double x0 = left - k0167 - k1333;
    const double x1 = left - k0167 + width;
    // The fraction across the columns, 0 at x0 and 1 at x1. It is not clamped, so it passes below
    // 0 or above 1 outside them.
    t.f = (t.tx + k1333 - (left - k0167)) / (k1333 + width);
    t.left_of_columns = t.tx < x0;
    t.right_of_columns = t.tx > x1;
    t.in_columns = !t.left_of_columns && !t.right_of_columns;
    t.trace_area = t.in_columns && t.sy > k143;
    t.time_strip = t.in_columns && t.sy < k143;
    // Independent of the column flags: at the default layout, tx from 1.333 to 1.375 is in the
    // columns and on the handles at once.
    t.band_handles = t.tx >= k1333;
    return t;
}

double window_sample(double f, std::int64_t L, std::int64_t R) {
    const float n = static_cast<float>(R - L + 1);
    return f * static_cast<double>(n);
}

// The centre stands 0.08 in from the view's left edge, -2.587 at 1600 x 900. This cell does not go
// through `cell_frame`, so it keeps its size in scene units.
double trace_control_cell_x(int W, int H) {
    const double h = H > 0 ? H : 1;
    return 0.08 - 3.0 * static_cast<double>(W / 2) / h;
}

bool trace_control_cell_hit(int W, int H, int mx, int my) {
    return control_button_hover_check(trace_control_cell_half, trace_control_cell_half, trace_control_cell_x(W, H),
                                       trace_control_cell_y, W, H, mx, my)
        .hit;
}

}  // namespace vekt
