// The settings menu as drawn on the screens the program is used on: every cell of every kind's
// menu grows about the title bar until its label stands 12 pixels high, stays inside the view,
// keeps clear of the other cells shown with it, and is the cell the hover test finds where it is
// drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frame/settings_menu_cells.h"
#include "frame/settings_menu_wheel_cells.h"
#include "frame/stroke_font.h"
#include "frame/stroke_text.h"

namespace vekt {
namespace {

// View sizes (pixels) of the screens the README names: 1366 x 768, 1600 x 1000, 1920 x 1080.
struct ViewSize {
    int W, H;
};
constexpr ViewSize view_sizes[] = {{1350, 535}, {1584, 740}, {1900, 840}};

// Where the menu hangs: as a load leaves it, dragged near the view's lower left corner, and
// following a slot near the upper right corner.
struct Hang {
    const char* name;
    MenuAnchor anchor;
    double slot_x, slot_y;  // scene place of the slot (following menus only)
};
const Hang hangs[] = {
    {"after a load", MenuAnchor{}, 0, 0},
    {"dragged low left", MenuAnchor{-3.6, -1.3, true}, 0, 0},
    {"following a slot up right", MenuAnchor{-0.5, -0.2, false}, 3.1, 1.0},
};

Visualisation slot_at(const Hang& h, int W, int H) {
    Visualisation v;
    v.size = 0.7f;
    v.desk_x = h.slot_x;
    v.desk_y = h.slot_y;
    v.screen_x = static_cast<std::int32_t>(std::lround(h.slot_x * H / 3.0 + W / 2.0));
    v.screen_y = static_cast<std::int32_t>(std::lround(H / 2.0 - h.slot_y * H / 3.0));
    return v;
}

// Every cell of the menu, press cells first (their index in settings_menu_cells()), then the
// wheel cells (their index in settings_menu_wheel_cells()).
struct AnyCell {
    const MenuCell* c;
    bool wheel;
    int index;
};
std::vector<AnyCell> every_cell() {
    std::vector<AnyCell> all;
    const auto& press = settings_menu_cells();
    for (std::size_t k = 0; k < press.size(); ++k) all.push_back({press[k], false, static_cast<int>(k)});
    const auto wheel = settings_menu_wheel_cells();
    for (std::size_t k = 0; k < wheel.size(); ++k) all.push_back({&wheel[k], true, static_cast<int>(k)});
    return all;
}

// The states the cells' conditions read: the slot's kind, and eleven switches.
struct MenuState {
    Visualisation v;
    MenuContext ctx;
};
void set_state(MenuState& s, VisKind kind, int bits) {
    s.v.kind = kind;
    s.v.tracking = (bits & 1) != 0;
    s.v.hist_is_2d = (bits & 2) != 0;
    s.v.clustering_on = (bits & 4) != 0;
    s.v.cluster_mode = (bits & 8) != 0 ? 0 : 2;
    s.v.subtract_smoothed_acc = (bits & 16) != 0;
    s.ctx.slot = &s.v;
    s.ctx.held = s.ctx.reset_held = (bits & 32) != 0;
    s.ctx.options_page = (bits & 64) != 0;
    s.ctx.gps_loaded = (bits & 128) != 0;
    s.ctx.lidar = (bits & 256) != 0;
    s.ctx.cluster_stats = (bits & 512) != 0;
    // The XYZ plot of magnetometry channels (its own options).
    s.v.channel_1 = (bits & 1024) != 0 ? 10 : 0;
    s.v.channel_2 = 14;
    s.v.channel_3 = 18;
}
// Every state of a slot placed as `where`.
template <class F>
void for_each_state(const Visualisation& where, F&& f) {
    MenuState s;
    s.v = where;
    for (int kind = 0; kind < 64; ++kind)
        if (const std::optional<VisKind> k = vis_kind_from_number(kind); k && every_kind.has(*k))
            for (int bits = 0; bits < 2048; ++bits) {
                set_state(s, *k, bits);
                f(s);
            }
}

int cell_at(const AnyCell& c, const MenuContext& ctx, const MenuAnchor& a, int W, int H, int x, int y) {
    return c.wheel ? settings_menu_wheel_cell_at(ctx, a, W, H, x, y) : settings_menu_cell_at(ctx, a, W, H, x, y);
}

class MenuFrameTest : public ::testing::Test {
protected:
    void SetUp() override { create_font_array(font); }
    StrokeFont font;
};

// The scale written out: capitals fill 0.75 of a 0.06-unit cell (a descender takes another
// 0.3 of their height), so a label is 0.045 k units high and 0.045 k H / 3 pixels; the grid, rows -2 .. 21 with the title bar, is 1.9 units high at
// scale 1 and keeps 0.02 clear of the view's top and bottom.
double expected_scale(int H) { return std::max(1.0, std::min(12.0 * 3 / (0.045 * H), (3.0 - 0.04) / 1.9)); }

TEST_F(MenuFrameTest, TheMenuGrowsAboutItsTitleBarAndMovesOnlyAsFarAsTheViewNeeds) {
    const MenuCell& title = *settings_menu_cells()[static_cast<std::size_t>(settings_menu_cell_index("which_3d_menu_menu"))];
    for (const ViewSize& vs : view_sizes) {
        SCOPED_TRACE(std::to_string(vs.W) + "x" + std::to_string(vs.H));
        const double k = expected_scale(vs.H);
        EXPECT_NEAR(menu_frame_scale(vs.H), k, 1e-12);
        // After a load the title bar's centre is at (-1.5, 0.88); its grid reaches 0.11 k above
        // and 1.79 k below it, and is lifted just enough to clear the view's bottom.
        const double lift = std::max(0.0, -1.48 - (0.88 - 1.79 * k));
        const MenuCellDrawn t = menu_cell_drawn(title, Visualisation{}, MenuAnchor{}, vs.W, vs.H);
        const double px = 3.0 / vs.H;  // one pixel in scene units
        EXPECT_NEAR(t.cx, -1.5, px);
        EXPECT_NEAR(t.cy, 0.88 + lift, px);
        EXPECT_NEAR(t.hw, 0.06 * k, 1e-6);
        EXPECT_NEAR(t.hh, 0.03 * k, 1e-6);
        EXPECT_LE(t.cy + 0.11 * k, 1.5);
    }
    // At scale 1 and in the middle of the view, the drawn grid is the layout itself.
    const MenuAnchor middle{0.5, 0.9, true};
    const MenuCell& reset = *settings_menu_cells()[static_cast<std::size_t>(settings_menu_cell_index("which_3d_reset_ready"))];
    const PixelPoint p = menu_cell_centre_px(reset, Visualisation{}, middle, 2000, 1000);
    EXPECT_NEAR(p.x, 1000 + 0.5 * 1000 / 3.0, 1e-3);
    EXPECT_NEAR(p.y, 500 - 0.9 * 1000 / 3.0, 1e-3);
}

TEST_F(MenuFrameTest, EveryCellIsReadableInsideTheViewClearOfTheOthersAndHitWhereDrawn) {
    const std::vector<AnyCell> cells = every_cell();
    for (const ViewSize& vs : view_sizes)
        for (const Hang& hang : hangs) {
            const int W = vs.W, H = vs.H;
            SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H) + ", " + hang.name);
            const Visualisation where = slot_at(hang, W, H);
            const double half_w = 1.5 * W / H, third = H / 3.0;
            std::vector<MenuCellDrawn> drawn;
            for (const AnyCell& any : cells) {
                const MenuCell& c = *any.c;
                SCOPED_TRACE(c.flag);
                const MenuCellDrawn d = menu_cell_drawn(c, where, hang.anchor, W, H);
                drawn.push_back(d);
                // Inside the view.
                EXPECT_GE(d.cx - d.hw, -half_w);
                EXPECT_LE(d.cx + d.hw, half_w);
                EXPECT_GE(d.cy - d.hh, -1.5);
                EXPECT_LE(d.cy + d.hh, 1.5);
                // The label: capitals at least 12 pixels high, every stroke inside the cell.
                const MenuLabelDrawn l = menu_label_drawn(font, c.label, d);
                EXPECT_GE(30 * l.ky * third, readable_text_pixels - 1e-6);
                EXPECT_LE(l.kx, l.ky + 1e-12);
                double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
                for_each_stroke_segment(font, c.label, l.x, l.y, l.kx, l.ky, l.advance,
                                        [&](double ax, double ay, double bx, double by) {
                                            x0 = std::min({x0, ax, bx});
                                            x1 = std::max({x1, ax, bx});
                                            y0 = std::min({y0, ay, by});
                                            y1 = std::max({y1, ay, by});
                                        });
                EXPECT_GT(x0, d.cx - d.hw);
                EXPECT_LT(x1, d.cx + d.hw);
                EXPECT_GE(y0, d.cy - d.hh - 1e-9);
                EXPECT_LE(y1, d.cy + d.hh + 1e-9);
            }
            // Hit where drawn: for each cell in a state that shows it, its drawn centre pixel finds
            // it, and so do the pixels one in from its drawn edges; those one past them do not.
            std::vector<bool> checked(cells.size(), false);
            std::set<std::vector<bool>> shown_sets;
            for_each_state(where, [&](const MenuState& s) {
                std::vector<bool> shown(cells.size());
                for (std::size_t i = 0; i < cells.size(); ++i) shown[i] = menu_cell_applies(*cells[i].c, s.ctx);
                for (std::size_t i = 0; i < cells.size(); ++i) {
                    if (!shown[i] || checked[i]) continue;
                    checked[i] = true;
                    const AnyCell& any = cells[i];
                    SCOPED_TRACE(any.c->flag);
                    const MenuCellDrawn& d = drawn[i];
                    const PixelPoint centre = menu_cell_centre_px(*any.c, where, hang.anchor, W, H);
                    // The centre is worked out in single precision on the way (the anchor's
                    // pixels): a thousandth of a pixel, far below what a hit can tell.
                    EXPECT_NEAR(centre.x, W * 0.5 + d.cx * third, 1e-3);
                    EXPECT_NEAR(centre.y, H * 0.5 - d.cy * third, 1e-3);
                    const int x = static_cast<int>(std::lround(centre.x)), y = static_cast<int>(std::lround(centre.y));
                    EXPECT_EQ(cell_at(any, s.ctx, hang.anchor, W, H, x, y), any.index);
                    // The last pixels strictly inside the drawn edges, and the first ones on or past them.
                    const double rx = d.hw * third, ry = d.hh * third;
                    const int in_right = static_cast<int>(std::ceil(centre.x + rx)) - 1;
                    const int in_left = static_cast<int>(std::floor(centre.x - rx)) + 1;
                    const int in_down = static_cast<int>(std::ceil(centre.y + ry)) - 1;
                    const int in_up = static_cast<int>(std::floor(centre.y - ry)) + 1;
                    // An edge within a thousandth of a pixel of a pixel's centre leaves that pixel to
                    // the rounding of single precision: both of its probes are passed over.
                    const auto sharp = [](double edge) { return std::abs(edge - std::round(edge)) > 1e-3; };
                    const bool sharp_x[2] = {sharp(centre.x + rx), sharp(centre.x - rx)};
                    const bool sharp_y[2] = {sharp(centre.y + ry), sharp(centre.y - ry)};
                    const struct {
                        bool sharp;
                        int in_x, in_y, out_x, out_y;
                    } probes[] = {{sharp_x[0], in_right, y, in_right + 1, y},
                                  {sharp_x[1], in_left, y, in_left - 1, y},
                                  {sharp_y[0], x, in_down, x, in_down + 1},
                                  {sharp_y[1], x, in_up, x, in_up - 1}};
                    for (const auto& pr : probes) {
                        if (!pr.sharp) continue;
                        EXPECT_TRUE(menu_cell_hit(*any.c, s.ctx, hang.anchor, W, H, pr.in_x, pr.in_y)) << pr.in_x << ", " << pr.in_y;
                        EXPECT_FALSE(menu_cell_hit(*any.c, s.ctx, hang.anchor, W, H, pr.out_x, pr.out_y))
                            << pr.out_x << ", " << pr.out_y;
                    }
                }
                shown_sets.insert(std::move(shown));
            });
            for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_TRUE(checked[i]) << cells[i].c->flag << " never shown";
            // No two cells shown together overlap as drawn (edges may touch).
            for (const std::vector<bool>& shown : shown_sets)
                for (std::size_t i = 0; i < cells.size(); ++i)
                    for (std::size_t j = i + 1; j < cells.size() && shown[i]; ++j) {
                        if (!shown[j]) continue;
                        const MenuCellDrawn &a = drawn[i], &b = drawn[j];
                        EXPECT_FALSE(std::abs(a.cx - b.cx) < a.hw + b.hw - 1e-9 && std::abs(a.cy - b.cy) < a.hh + b.hh - 1e-9)
                            << cells[i].c->flag << " overlaps " << cells[j].c->flag;
                    }
        }
}

}  // namespace
}  // namespace vekt
