/*
 * Lays out the settings menu from tables of cells and finds the cell under the pointer. The tables
 * of the kind groups are joined once into a flat list, and a cell's index in that list is what the
 * hover test and the flag lookup return. A cell's place goes from grid column and row to an offset
 * from the anchor, through the frame (growth about the title bar, then a shift into the view), and
 * last to pixels. Drawing and hit test share that path, so a change to one step moves both. Slot,
 * anchor and view size come in with each call; the selection handle and the selector ring at the
 * end do not use the grid.
 */
#include "frame/settings_menu_cells.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "frame/settings_menu_cells_frame.h"
#include "frame/settings_menu_cells_dots.h"
#include "frame/settings_menu_cells_mag.h"
#include "frame/settings_menu_cells_hist.h"
#include "frame/settings_menu_cells_rose.h"
#include "frame/settings_menu_cells_pcoords.h"
#include "frame/settings_menu_cells_cascade.h"
#include "frame/settings_menu_cells_devori.h"
#include "frame/settings_menu_cells_flywire.h"
#include "frame/settings_menu_cells_spheres.h"
#include "frame/settings_menu_cells_tracks.h"
#include "frame/settings_menu_wheel_cells.h"

namespace vekt {

namespace {

// Also decides whether the cell can be hit, not just drawn: menu_cell_hit asks menu_cell_applies,
// which calls this.
bool value_rows_shown(const MenuContext& c) { return c.held; }

// Half sizes of the title bar and of every grid cell.
constexpr double title_hw = 0.06, title_hh = 0.03, cell_h = 0.03;

// Column 0 and the top row: the title bar, the three colour switches, the reset cell with its
// first value row, and the slot-wide items every kind has. Rows 1 .. 5 of column 0 belong to the
// kinds' own first options.
constexpr MenuCell common_cells[] = {
    {"which_3d_menu_menu", 0, -1, title_hw, title_hh, every_kind, nullptr, "Menu",
     "Drag to move the menu; Ctrl + click: fix it in the view or let it follow the visualisation"},
    {"which_3d_col_1", 0, -2, cell_h, cell_h, every_kind, nullptr, "1", "Colour scheme 1"},
    {"which_3d_col_3", 1, -2, cell_h, cell_h, every_kind, nullptr, "2", "Colour scheme 2"},
    {"which_3d_col_4", 2, -2, cell_h, cell_h, every_kind, nullptr, "3", "Colour scheme 3"},
    {"which_3d_reset_ready", 0, 0, cell_h, cell_h, every_kind, nullptr, "R",
     "Reset the view (right click: select its values; Ctrl + Alt: whole-data histogram)"},
    {"which_3d_selected_ready1", 1, 0, cell_h, cell_h, every_kind, value_rows_shown, "O",
     "Show or hide the options page (wheel: the held cell's first value)"},
    {"which_3d_tracking_ready", 0, 6, cell_h, cell_h, every_kind, nullptr, "T", "Tracking: follow the visible window"},
    {"which_3d_jump_to_data_ready", 0, 7, cell_h, cell_h, every_kind, nullptr, "J", "Jump to this visualisation's data"},
    {"which_3d_name_instance_ready", 0, 8, cell_h, cell_h, every_kind, nullptr, "N", "Name this visualisation"},
    {"which_3d_delete_ready", 0, 9, cell_h, cell_h, every_kind, nullptr, "D",
     "Delete this visualisation (Ctrl: delete all)"},
    {"which_3d_clear_the_board_ready", 0, 10, cell_h, cell_h, every_kind, nullptr, "B", "Arrange the visualisations"},
    {"which_3d_instance_labels_ready", 0, 11, cell_h, cell_h, every_kind, nullptr, "L", "Show or hide the instance labels"},
    {"which_3d_copy_instance_ready", 0, 12, cell_h, cell_h, every_kind, nullptr, "C", "Copy this visualisation"},
    {"which_3d_show_hide_label_ready", 0, 13, cell_h, cell_h, every_kind, nullptr, "S", "Show or hide the name label"},
    {"which_3d_vis_link_ready", 0, 14, cell_h, cell_h, every_kind, nullptr, "K", "Link this visualisation to its group"},
    {"which_3d_auto_wobble_ready", 0, 15, cell_h, cell_h, every_kind, nullptr, "W", "Automatic wobble"},
    {"which_3d_mouse_sense_auto_ready", 0, 16, cell_h, cell_h, every_kind, nullptr, "M",
     "Pointer sensitivity: 1, 10, 100, 1000, 10000, 100000"},
    {"which_3d_auto_rotate_ready", 0, 17, cell_h, cell_h, every_kind, nullptr, "A", "Automatic rotation"},
    {"which_3d_hide_vis_ready", 0, 18, cell_h, cell_h, every_kind, nullptr, "H",
     "Hide this visualisation (Ctrl: hide all others; Shift: show all)"},
};

// Indexed by ring item, so the order must follow the ring. Too few strings would still compile and
// leave null captions at the end.
constexpr const char* ring_captions[ring_items] = {
    "X or XY",          "XYZ",           "XYZ Norm'd + Height mod", "1D/2D histogram",   "Dubai plot",
    "Orientation sphere", "Rose plot",   "3D histogram",            "GPS",               "Point compass",
    "Dead reckoning",   "Rotation correction", "Device orientation", "Behavioural cascade", "Full magnetometry",
    "Parallel coordinates", "Centripetal track", "Preset: XYZ and three histograms",
};

}  // namespace

std::span<const MenuCell> settings_menu_common_cells() { return common_cells; }

// The order here is the hover and click priority and fixes the indices of the flat list. The wheel
// cells are left out: they count for the size of the grid but are never returned by
// settings_menu_cell_at.
std::vector<std::span<const MenuCell>> settings_menu_groups() {
    return {settings_menu_common_cells(), settings_menu_frame_cells(), settings_menu_track_cells(), settings_menu_hist_cells(),
            settings_menu_dot_cells(), settings_menu_sphere_cells(), settings_menu_mag_cells(),
            settings_menu_rose_node_cells(), settings_menu_pcoords_cells(), settings_menu_cascade_cells(),
            settings_menu_devori_cells(), settings_menu_flywire_cells()};
}

const std::vector<const MenuCell*>& settings_menu_cells() {
    // Built on the first call and kept. It stores addresses of table rows, not copies, so each
    // group's span must refer to storage that lasts as long as the program.
    static const std::vector<const MenuCell*> all = [] {
        std::vector<const MenuCell*> v;
        for (std::span<const MenuCell> g : settings_menu_groups())
            for (const MenuCell& c : g) v.push_back(&c);
        return v;
    }();
    return all;
}

// The slot is tested before the condition runs, so a `shown` function called from here always gets
// a non-null slot.
bool menu_cell_applies(const MenuCell& c, const MenuContext& ctx) {
    if (ctx.slot == nullptr || !c.kinds.has(ctx.slot->kind)) return false;
    return c.shown == nullptr || c.shown(ctx);
}

// Both offsets are subtracted: higher columns lie further left and higher rows further down. With
// menu_x -1.5, column 2 lies at -1.66.
double menu_cell_offset_x(const MenuCell& c, const MenuAnchor& a) { return a.menu_x - 0.08 * c.column; }
double menu_cell_offset_y(const MenuCell& c, const MenuAnchor& a) { return a.menu_y - 0.08 * c.row; }

MenuShift menu_shift(const Visualisation& v, const MenuAnchor& a, int W, int H) {
    MenuShift s;
    if (a.fixed) return s;
    // Keeps the division for the view's width finite when the height is zero or negative.
    const double h = H > 0 ? H : 1;
    const double size = static_cast<double>(v.size);
    // The reference point of the menu; the constants are single precision, as the layout has them.
    const double mx = v.desk_x + static_cast<double>(0.06f) + size + static_cast<double>(0.04f) + a.menu_x;
    const double my = v.desk_y + static_cast<double>(0.06f) + size + static_cast<double>(0.08f) + a.menu_y;
    // The view is 3 scene units high, so L is half its width: 1366 x 768 gives about 2.67. A
    // reference point at x 3.0 is then shifted by about -0.33. Just this one point is held in the
    // view here; settings_menu_frame takes care of the whole grid.
    const double L = (static_cast<double>(W) / h) * 1.5;
    if (mx > L) s.x = L - mx;
    else if (mx < -(L - 0.2)) s.x = -(L - 0.2) - mx;
    if (my > 1.5) s.y = 1.5 - my;
    else if (my < -1.4) s.y = -1.4 - my;
    return s;
}

PixelPoint menu_button_centre_px(const Visualisation& v, const MenuAnchor& a, int W, int H, double offset_x,
                                 double offset_y) {
    // Pixels per scene unit, 256 for a height of 768.
    const double third = static_cast<double>(H) / 3.0;
    // Scene y runs up and pixel y runs down, hence the minus. On 1366 x 768 the offset (-1.5,
    // 0.88) lands at (299, 158.72).
    if (a.fixed) return {W * 0.5 + offset_x * third, H * 0.5 - offset_y * third};
    const MenuShift sh = menu_shift(v, a, W, H);
    // The slot's size in pixels; adding it to x and taking it from y moves the origin from the
    // slot's centre to its upper right corner.
    const double s = third * static_cast<double>(v.size);
    return {((offset_x + sh.x) * H) / 3.0 + s + v.screen_x, v.screen_y - (((offset_y + sh.y) * H) / 3.0 + s)};
}

namespace {

// The box of every cell of every table (press and wheel cells) at scale 1, relative to the title
// bar's centre, and the least half height of a cell: what the frame grows and keeps in view.
struct GridBox {
    double lo_x, hi_x, lo_y, hi_y, least_hh;
};
// Takes in the cells of every kind, shown or not, so the scale does not jump when the kind or the
// options page changes. Being computed once, it relies on the tables staying constant.
const GridBox& grid_box() {
    static const GridBox box = [] {
        GridBox b{0, 0, 0, 0, std::numeric_limits<double>::max()};
        const auto add = [&b](const MenuCell& c) {
            // The extra -0.08 makes the title bar the origin: row -1 gives y 0, row 21 gives
            // -1.76.
            const double x = -0.08 * c.column, y = -0.08 * c.row - 0.08;
            b.lo_x = std::min(b.lo_x, x - c.hw);
            b.hi_x = std::max(b.hi_x, x + c.hw);
            b.lo_y = std::min(b.lo_y, y - c.hh);
            b.hi_y = std::max(b.hi_y, y + c.hh);
            b.least_hh = std::min(b.least_hh, c.hh);
        };
        for (const MenuCell* c : settings_menu_cells()) add(*c);
        for (const MenuCell& c : settings_menu_wheel_cells()) add(c);
        return b;
    }();
    return box;
}

// The least shift that brings [lo, hi] into [least, most]; the high end wins should it not fit.
double shift_into(double lo, double hi, double least, double most) {
    // The smaller of two moves: what the low end needs and what room the high end has. For [-2,
    // 1.4] in [-1.48, 1.48] that is min(0.52, 0.08) = 0.08, so the low end stays outside and the
    // high end just touches.
    if (lo < least) return std::min(least - lo, most - hi);
    if (hi > most) return most - hi;
    return 0;
}

}  // namespace

double menu_frame_scale(int H) {
    const GridBox& b = grid_box();
    // The largest scale at which the grid's height fits between the margins; a box 1.9 high gives
    // about 1.56. The width plays no part.
    const double fits = (3.0 - 2 * menu_view_margin) / (b.hi_y - b.lo_y);
    // The smallest cell sets the wanted scale, as its label is the hardest to read. The outer max
    // comes last, so the grid never shrinks below its layout size, even where it does not fit.
    return std::max(1.0, std::min(cell_scale(menu_label_fill * 2 * b.least_hh, H), fits));
}

MenuFrame settings_menu_frame(const Visualisation& v, const MenuAnchor& a, int W, int H) {
    const int h = std::max(H, 1);
    const double k = menu_frame_scale(h);
    MenuFrame f;
    // The centre of growth is the title bar, 0.08 above the anchor, so growing alone leaves the
    // title bar in place.
    f.grow = CellFrame{a.menu_x, a.menu_y + 0.08, k, k};
    // The scene point of offset (0, 0): the view centre while fixed, else the slot's corner moved
    // by the menu's own shift (as `menu_button_centre_px` places it).
    double ox = 0, oy = 0;
    // The inverse of the pixel formula in menu_button_centre_px, giving the origin in scene units
    // about the view centre. Change the two together, or the grid is kept inside the wrong bounds.
    if (!a.fixed) {
        const MenuShift sh = menu_shift(v, a, W, h);
        const double size = static_cast<double>(v.size);
        ox = sh.x + size + (v.screen_x - W * 0.5) * 3.0 / h;
        oy = sh.y + size + (h * 0.5 - v.screen_y) * 3.0 / h;
    }
    const GridBox& b = grid_box();
    const double half_w = 1.5 * W / h - menu_view_margin, half_h = 1.5 - menu_view_margin;
    // The box is relative to the title bar, so it is scaled by k before the anchor and origin are
    // added; the shift itself is not scaled. For a fixed menu at menu_y 0.8, with k 1.5 and a box
    // from -1.79 to 0.11, the grid spans -1.805 to 1.045 and shift_y becomes 0.325.
    f.shift_x = shift_into(ox + a.menu_x + k * b.lo_x, ox + a.menu_x + k * b.hi_x, -half_w, half_w);
    f.shift_y = shift_into(oy + f.grow.ay + k * b.lo_y, oy + f.grow.ay + k * b.hi_y, -half_h, half_h);
    return f;
}

PixelPoint menu_grid_centre_px(double column, double row, const Visualisation& v, const MenuAnchor& a, int W, int H) {
    const MenuFrame f = settings_menu_frame(v, a, W, H);
    // The casts repeat the rounding of button_hover_check's float offsets, so the centre reported
    // here is the one the hit test uses.
    return menu_button_centre_px(v, a, W, H, static_cast<float>(f.x(a.menu_x - 0.08 * column)),
                                 static_cast<float>(f.y(a.menu_y - 0.08 * row)));
}

PixelPoint menu_cell_centre_px(const MenuCell& c, const Visualisation& v, const MenuAnchor& a, int W, int H) {
    return menu_grid_centre_px(c.column, c.row, v, a, W, H);
}

// Goes through the pixel centre and back to scene units, so that the drawn cell sits where the hit
// test measures it. The half sizes are rounded to float as in menu_cell_hit.
MenuCellDrawn menu_cell_drawn(const MenuCell& c, const Visualisation& v, const MenuAnchor& a, int W, int H) {
    const double h = std::max(H, 1), k = menu_frame_scale(H);
    const PixelPoint p = menu_cell_centre_px(c, v, a, W, H);
    return {(p.x - W * 0.5) * 3.0 / h, (h * 0.5 - p.y) * 3.0 / h, static_cast<float>(c.hw * k),
            static_cast<float>(c.hh * k)};
}

MenuLabelDrawn menu_label_drawn(const StrokeFont& font, std::string_view label, const MenuCellDrawn& cell) {
    // Font units: capitals 30 high, glyphs 21 apart.
    const double ky = menu_label_fill * 2 * cell.hh / 30.0;
    // Starts as an inverted range, so x1 stays below x0 if no stroke is visited. The y range
    // starts at the full capital height, so a label of low letters keeps the same baseline as
    // capitals unless a stroke goes beyond that range.
    double x0 = std::numeric_limits<double>::max(), x1 = std::numeric_limits<double>::lowest();
    double y0 = 0, y1 = 30 * ky;
    for_each_stroke_segment(font, label, 0, 0, ky, ky, 21 * ky, [&](double ax, double ay, double bx, double by) {
        x0 = std::min({x0, ax, bx});
        x1 = std::max({x1, ax, bx});
        y0 = std::min({y0, ay, by});
        y1 = std::max({y1, ay, by});
    });
    // No strokes to measure: the baseline goes half a capital, 15 font units, below the cell's
    // centre.
    if (x1 < x0) return {cell.cx, cell.cy - 15 * ky, ky, ky, 21 * ky};
    // A tenth of the cell's width stays clear; every x of the strokes scales with the narrowing.
    const double narrow = std::min(1.0, 0.9 * 2 * cell.hw / std::max(x1 - x0, 1e-12));
    const double kx = ky * narrow;
    // The strokes were measured from origin 0 at the unnarrowed scale, so their middle is narrowed
    // before it is subtracted. The advance uses kx too, or the glyphs would spread out of the
    // cell.
    return {cell.cx - narrow * (x0 + x1) / 2, cell.cy - (y0 + y1) / 2, kx, ky, 21 * kx};
}

bool button_hover_check(float hw, float hh, std::uint8_t& flag, int i, std::int32_t engaged, const Visualisation& v,
                        const MenuAnchor& a, int W, int H, int mx, int my, float offset_x, float offset_y) {
    if (engaged != i + 1) return false;
    const PixelPoint c = menu_button_centre_px(v, a, W, H, offset_x, offset_y);
    const double third = static_cast<double>(H) / 3.0;
    const double dx = mx - c.x, dy = my - c.y;
    // A half size of 0.03 is 7.68 pixels at height 768. With zero height both limits are 0 and the
    // strict comparison lets nothing hit.
    const bool hit = std::abs(dx) < static_cast<double>(hw) * third && std::abs(dy) < static_cast<double>(hh) * third;
    flag = hit ? 1 : 0;
    return hit;
}

bool menu_cell_hit(const MenuCell& c, const MenuContext& ctx, const MenuAnchor& a, int W, int H, int mx, int my) {
    if (ctx.slot == nullptr || !menu_cell_applies(c, ctx)) return false;
    std::uint8_t flag = 0;
    const MenuFrame f = settings_menu_frame(*ctx.slot, a, W, H);
    const double k = menu_frame_scale(H);
    // Slot 0 with engaged 1 always passes the engaged test, since the context already holds the
    // engaged slot. The flag is a throwaway; the return value carries the result.
    return button_hover_check(static_cast<float>(c.hw * k), static_cast<float>(c.hh * k), flag, 0, 1, *ctx.slot, a, W, H,
                              mx, my, static_cast<float>(f.x(menu_cell_offset_x(c, a))),
                              static_cast<float>(f.y(menu_cell_offset_y(c, a))));
}

int settings_menu_cell_at(const MenuContext& ctx, const MenuAnchor& a, int W, int H, int mx, int my) {
    const auto& cells = settings_menu_cells();
    for (std::size_t k = 0; k < cells.size(); ++k)
        if (menu_cell_hit(*cells[k], ctx, a, W, H, mx, my)) return static_cast<int>(k);
    return -1;
}

// Compares the text, not the pointers, and gives the same index as settings_menu_cell_at. Should a
// flag occur twice, the first one is found.
int settings_menu_cell_index(const char* flag) {
    const auto& cells = settings_menu_cells();
    for (std::size_t k = 0; k < cells.size(); ++k)
        if (std::strcmp(cells[k]->flag, flag) == 0) return static_cast<int>(k);
    return -1;
}

std::int32_t which_3d_selected_at(std::span<const Visualisation> slots, int H, int mx, int my) {
    // H / 3 is an integer division, unlike the menu buttons' scale: heights 768 and 770 both give
    // 7.68 pixels. Below height 3 the radius is 0 and no handle can be hit.
    const double r = 0.03 * static_cast<double>(H / 3);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        // With overlapping handles the lowest slot wins. The result is 1-based, as `engaged` is in
        // button_hover_check, which leaves 0 free for none.
        const Visualisation& v = slots[i];
        if (std::abs(static_cast<double>(mx - v.screen_x)) < r && std::abs(static_cast<double>(my - v.screen_y)) < r)
            return static_cast<std::int32_t>(i) + 1;
    }
    return 0;
}

RingItemPos ring_item_position(int k) {
    // Item 0 lies at (1, 0) and each step is about 0.349 radians, or 20 degrees.
    const float theta = static_cast<float>(k) * 6.28f / static_cast<float>(ring_items);
    return {static_cast<double>(std::cos(theta)), static_cast<double>(std::sin(theta))};
}

int ring_item_at(double sx, double sy) {
    for (int k = 0; k < ring_items; ++k) {
        const RingItemPos p = ring_item_position(k);
        // Neighbouring items are about 0.35 apart, more than twice the radius of 0.05, so at most
        // one can match.
        if (std::hypot(sx - p.x, sy - p.y) < 0.05) return k;
    }
    return -1;
}

// An index outside the ring, such as the -1 of ring_item_at, gives an empty caption, so the result
// of a missed hover can be passed straight in.
const char* ring_item_caption(int k) { return k >= 0 && k < ring_items ? ring_captions[k] : ""; }

}  // namespace vekt
