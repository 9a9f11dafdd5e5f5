#pragma once
// The settings menu of the engaged visualisation, as data. One table drives the hover test, the
// drawing and the click: each row is one cell with its place in the menu grid, its size, the
// kinds it belongs to, when it is shown, its hover flag (the name the click looks up to find its
// action) and its captions. A position of the grid may carry different cells for different kinds;
// for one slot and one state at most one shown cell lies under the pointer, and only that cell
// fires (the first in table order, should two ever overlap).
//
// Grid. The menu has an anchor (menu x, menu y) in scene units; the title bar lies at
// (menu x, menu y + 0.08), column c of the grid at menu x - 0.08 c and row r at menu y - 0.08 r
// (row -2 holds the three colour switches, row 0 the reset cell). The anchor is absolute while the
// menu is fixed; otherwise it is relative to the slot's corner (centre + size) and the whole menu
// is shifted back into the view when its reference point would leave it. That is the layout at
// scale 1; it is drawn and hit through `settings_menu_frame`, grown about its title bar until the
// labels are readable.
//
// Cells of a kind group join the menu as one more table in `settings_menu_groups()` (and their
// actions as one more handler table on the workbench side); the hover test and the dispatcher
// need no change.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "frame/cell_scale.h"
#include "frame/stroke_font.h"
#include "frame/visualisation.h"

namespace vekt {

// A set of visualisation kinds (numbers 0 .. 63).
struct KindSet {
    std::uint64_t bits = 0;
    constexpr bool has(VisKind kind) const {
        const std::int32_t k = kind_number(kind);
        return k >= 0 && k < 64 && ((bits >> k) & 1u) != 0;
    }
};
constexpr KindSet kinds_of(std::initializer_list<VisKind> ks) {
    KindSet s;
    for (VisKind k : ks) s.bits |= std::uint64_t{1} << kind_number(k);
    return s;
}
// Every kind a user can make (the ring's 1 .. 17, and 50).
inline constexpr KindSet every_kind = kinds_of({
    VisKind::DotPlot2d, VisKind::DotPlot3d, VisKind::Ball, VisKind::Histogram, VisKind::Dubai, VisKind::OrientationSphere,
    VisKind::Rose, VisKind::Histogram3d, VisKind::GpsScene, VisKind::PointCompass, VisKind::DeadReckoning,
    VisKind::RotationCorrection, VisKind::DeviceOrientation, VisKind::BehaviouralCascade, VisKind::FullMagnetometry,
    VisKind::ParallelCoordinates, VisKind::CentripetalTrack, VisKind::NodeToNode});

// What a cell's "shown" condition may read besides the slot itself.
struct MenuContext {
    const Visualisation* slot = nullptr;  // the engaged slot
    bool reset_held = false;              // `which_3d_reset_ready_hold`: the reset cell is held
    bool held = false;                    // a cell is held (the reset or a frame cell): value rows shown
    bool options_page = false;            // `which_3d_selected_reset_ready1_hold`: columns 2 and up
    bool gps_loaded = false;
    bool lidar = false;
    bool cluster_stats = false;           // the engaged XYZ plot holds k-means node statistics
};

struct MenuCell {
    const char* flag;     // hover flag, also the key of the cell's action
    double column;        // grid column (0, 1, 2, ...): x offset -0.08 per column
    double row;           // grid row (-2 .. 21): y offset -0.08 per row; the title bar is row -1
    double hw, hh;        // half sizes, scene units
    KindSet kinds;        // the engaged slot's kind must be one of these
    bool (*shown)(const MenuContext&);  // null: always shown
    const char* label;    // drawn in the cell
    const char* caption;  // help line while hovered
};

// The title bar and the cells of every kind (column 0 and the top row).
std::span<const MenuCell> settings_menu_common_cells();
// Every table of the menu, common cells first. A kind group adds its table here.
std::vector<std::span<const MenuCell>> settings_menu_groups();
// All cells of all groups, in hover and click order.
const std::vector<const MenuCell*>& settings_menu_cells();

// The cell applies to the engaged slot and is shown in this state.
bool menu_cell_applies(const MenuCell& c, const MenuContext& ctx);

// Where the menu is anchored (process-wide).
struct MenuAnchor {
    double menu_x = -1.5, menu_y = 0.8;  // `which_3d_menu_menu_x`, `which_3d_menu_menu_y`
    bool fixed = true;                   // `which_3d_menu_menu_fixed`
};

// Offset of a cell from the anchor (scene units): (-0.08 column, -0.08 row); the title bar (row -1)
// at (0, +0.08).
double menu_cell_offset_x(const MenuCell& c, const MenuAnchor& a);
double menu_cell_offset_y(const MenuCell& c, const MenuAnchor& a);

// The shift that keeps a following menu inside the view (0, 0 when fixed).
struct MenuShift {
    double x = 0, y = 0;
};
MenuShift menu_shift(const Visualisation& v, const MenuAnchor& a, int W, int H);

// Centre of a menu button in pixels (real numbers), for the offsets (offset_x, offset_y) from the
// reference point, as drawn: what `button_hover_check` measures the pointer against.
struct PixelPoint {
    double x, y;
};
PixelPoint menu_button_centre_px(const Visualisation& v, const MenuAnchor& a, int W, int H, double offset_x, double offset_y);

// The grid as drawn. Laid out at scale 1 a label is 0.03 units high, 5 pixels on a 1366 x 768
// screen, and the whole grid (rows -2 .. 21) is 1.9 units high. The drawn grid grows about the
// title bar's centre by `menu_frame_scale` until a label filling `menu_label_fill` of its cell's
// height stands `readable_text_pixels` high (never beyond what the view's height holds), then
// moves back into the view by the least shift that keeps the whole grid in it with
// `menu_view_margin` to spare. Offsets are as `menu_cell_offset_x`/`_y` give them (from the
// reference point the menu hangs on: the view centre while fixed, the slot's corner with
// `menu_shift` while following).
// Capitals 0.75 of the cell: a descender (9 font units below the 30 of a capital) still fits.
inline constexpr double menu_label_fill = 0.75;
inline constexpr double menu_view_margin = 0.02;
struct MenuFrame {
    CellFrame grow;                   // about the title bar's centre, offsets
    double shift_x = 0, shift_y = 0;  // then back into the view, scene units
    double x(double offset) const { return grow.x(offset) + shift_x; }
    double y(double offset) const { return grow.y(offset) + shift_y; }
};
// The scale of the grid on a view `H` pixels high: the same across and up.
double menu_frame_scale(int H);
MenuFrame settings_menu_frame(const Visualisation& v, const MenuAnchor& a, int W, int H);

// Centre of the grid place (column, row) in pixels, as drawn and as the hover test measures it
// (framed offsets in single precision): the title bar is column 0, row -1.
PixelPoint menu_grid_centre_px(double column, double row, const Visualisation& v, const MenuAnchor& a, int W, int H);
// Centre of cell c in pixels, exactly as the hover test measures it.
PixelPoint menu_cell_centre_px(const MenuCell& c, const Visualisation& v, const MenuAnchor& a, int W, int H);

// Cell c as drawn: centre and half sizes in scene units (y up).
struct MenuCellDrawn {
    double cx, cy, hw, hh;
};
MenuCellDrawn menu_cell_drawn(const MenuCell& c, const Visualisation& v, const MenuAnchor& a, int W, int H);
// A label drawn in its cell: the first glyph's origin (baseline, scene units), `kx` and `ky` scene
// units per font unit (capitals are 30 font units high, so the label stands 30 ky high), glyphs
// `advance` apart. Capitals fill `menu_label_fill` of the cell's height; a label wider than its
// cell is narrowed across; the drawn strokes (descenders too) are centred in the cell.
struct MenuLabelDrawn {
    double x, y, kx, ky, advance;
};
MenuLabelDrawn menu_label_drawn(const StrokeFont& font, std::string_view label, const MenuCellDrawn& cell);

// The settings-menu button test of slot i (0-based): true when the pointer lies strictly inside
// the button (offsets and half sizes as drawn, scene units); `engaged` (1-based) must be i + 1,
// else the test says nothing (returns false and leaves `flag` as it was).
bool button_hover_check(float hw, float hh, std::uint8_t& flag, int i, std::int32_t engaged, const Visualisation& v,
                        const MenuAnchor& a, int W, int H, int mx, int my, float offset_x, float offset_y);

// The cell applies in this state and the pointer lies strictly inside it as drawn.
bool menu_cell_hit(const MenuCell& c, const MenuContext& ctx, const MenuAnchor& a, int W, int H, int mx, int my);
// The first applicable cell under the pointer (index into settings_menu_cells()), -1 when none.
int settings_menu_cell_at(const MenuContext& ctx, const MenuAnchor& a, int W, int H, int mx, int my);
// Index of the cell with this flag, -1 when none.
int settings_menu_cell_index(const char* flag);

// The selection handle: 1 + the index of the first slot whose handle (a square of half side
// 0.03 (H div 3) pixels about its pixel centre) holds the pointer, 0 when none.
std::int32_t which_3d_selected_at(std::span<const Visualisation> slots, int H, int mx, int my);

// The selector ring: 18 items on the unit circle; item k (0-based) at angle k 6.28 / 18 (single
// precision). Items 0 .. 16 make kinds 1 .. 17; item 17 is the preset.
inline constexpr int ring_items = 18;
inline constexpr int ring_preset_item = 17;
struct RingItemPos {
    double x, y;
};
RingItemPos ring_item_position(int k);
// The first item within 0.05 of the scene point, -1 when none.
int ring_item_at(double sx, double sy);
// Caption of ring item k.
const char* ring_item_caption(int k);

}  // namespace vekt
