// The settings menu drawn offscreen on a 1366 x 768 screen's view: the pixels that show a cell are
// the pixels the hover test finds it at, and each label's strokes stand at least 12 rows high.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "offscreen_gl.h"
#include "render/frame_renderer.h"
#include "frame/settings_menu_cells.h"
#include "frame/settings_menu_wheel_cells.h"
#include "frame/stroke_font.h"

namespace vekt {
namespace {

constexpr int W = 1350, H = 535;

struct Rgb {
    int r, g, b;
};
bool is_fill(Rgb c) { return std::abs(c.r - 38) < 3 && std::abs(c.g - 51) < 3 && std::abs(c.b - 77) < 3; }
bool is_white(Rgb c) { return c.r > 240 && c.g > 240 && c.b > 240; }
bool is_black(Rgb c) { return c.r == 0 && c.g == 0 && c.b == 0; }

class MenuRender : public ::testing::Test {
protected:
    void SetUp() override {
        gl_ = std::make_unique<testing::OffscreenGl>(W, H);
        ASSERT_TRUE(gl_->ok()) << "no offscreen OpenGL context";
        create_font_array(font_);
        s_.W = W;
        s_.H = H;
        s_.font = &font_;
        s_.bar_shown = false;
        s_.read_pixels = true;
    }
    // Pixel at pointer position (x, y): y counted down from the top, as the pointer counts it.
    Rgb at(int x, int y) const {
        const std::size_t i = (std::size_t(H - 1 - y) * W + std::size_t(x)) * 3;
        return {out_.pixels[i], out_.pixels[i + 1], out_.pixels[i + 2]};
    }
    std::unique_ptr<testing::OffscreenGl> gl_;
    StrokeFont font_;
    RenderState s_;
    RenderOutputs out_;
};

TEST_F(MenuRender, TheCellsShownAreTheCellsHitAndTheirLabelsStandTwelveRowsHigh) {
    // The dead-reckoned track's options page with tracking and the reset cell held (its value
    // rows shown), and the GPS track's (its longest column, down to row 21), as a load leaves the
    // menu.
    for (VisKind kind : {VisKind::DeadReckoning, VisKind::GpsScene}) {
        SCOPED_TRACE(kind_number(kind));
        Visualisation v;
        v.kind = kind;
        v.tracking = true;
        MenuContext ctx;
        ctx.slot = &v;
        ctx.held = ctx.reset_held = true;
        ctx.options_page = true;
        ctx.gps_loaded = true;
        s_.menu_shown = true;
        s_.menu_context = ctx;
        s_.menu_anchor = MenuAnchor{};
        out_ = RenderOutputs{};
        Render_new_viz(s_, out_);
        ASSERT_EQ(out_.pixels.size(), std::size_t(W) * H * 3);

        std::vector<const MenuCell*> shown;
        for (const MenuCell* c : settings_menu_cells())
            if (menu_cell_applies(*c, ctx)) shown.push_back(c);
        for (const MenuCell& c : settings_menu_wheel_cells())
            if (menu_cell_applies(c, ctx)) shown.push_back(&c);
        ASSERT_GT(shown.size(), 30u);
        const auto hit = [&](int x, int y) {
            return settings_menu_cell_at(ctx, s_.menu_anchor, W, H, x, y) >= 0 ||
                   settings_menu_wheel_cell_at(ctx, s_.menu_anchor, W, H, x, y) >= 0;
        };
        // Every pixel in the cell colour is hit (or touches a hit pixel: the two frames differ by
        // half a pixel at an edge); every pixel hit, its neighbours hit too, shows the menu.
        int fill_pixels = 0;
        // The hover test is asked over the box of the cells shown (a few pixels more); nothing
        // outside it is hit.
        int x0 = W, x1 = 0, y0 = H, y1 = 0;
        for (const MenuCell* c : shown) {
            const MenuCellDrawn d = menu_cell_drawn(*c, v, s_.menu_anchor, W, H);
            x0 = std::min(x0, static_cast<int>(W * 0.5 + (d.cx - d.hw) * H / 3.0) - 4);
            x1 = std::max(x1, static_cast<int>(W * 0.5 + (d.cx + d.hw) * H / 3.0) + 4);
            y0 = std::min(y0, static_cast<int>(H * 0.5 - (d.cy + d.hh) * H / 3.0) - 4);
            y1 = std::max(y1, static_cast<int>(H * 0.5 - (d.cy - d.hh) * H / 3.0) + 4);
        }
        std::vector<std::uint8_t> hits(std::size_t(W) * H);
        for (int y = std::max(y0, 0); y <= std::min(y1, H - 1); ++y)
            for (int x = std::max(x0, 0); x <= std::min(x1, W - 1); ++x) hits[std::size_t(y) * W + x] = hit(x, y) ? 1 : 0;
        const auto hit_near = [&](int x, int y, bool all) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int u = std::clamp(x + dx, 0, W - 1), w = std::clamp(y + dy, 0, H - 1);
                    const bool h = hits[std::size_t(w) * W + u] != 0;
                    if (all && !h) return false;
                    if (!all && h) return true;
                }
            return all;
        };
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const Rgb c = at(x, y);
                if (is_fill(c)) {
                    ++fill_pixels;
                    EXPECT_TRUE(hit_near(x, y, false)) << "drawn but not hit at " << x << ", " << y;
                }
                if (hit_near(x, y, true)) {
                    EXPECT_FALSE(is_black(c)) << "hit but not drawn at " << x << ", " << y;
                }
            }
        EXPECT_GT(fill_pixels, 30 * 100);

        // Each label's white strokes within its cell span at least 12 rows (labels with a capital
        // or a digit: their height is the full glyph height).
        for (const MenuCell* c : shown) {
            const std::string_view label = c->label;
            if (std::none_of(label.begin(), label.end(), [](char ch) { return std::isupper(static_cast<unsigned char>(ch)) || std::isdigit(static_cast<unsigned char>(ch)); }))
                continue;
            SCOPED_TRACE(c->flag);
            const PixelPoint p = menu_cell_centre_px(*c, v, s_.menu_anchor, W, H);
            const double k = menu_frame_scale(H);
            const int rx = static_cast<int>(c->hw * k * H / 3.0), ry = static_cast<int>(c->hh * k * H / 3.0);
            const int cx = static_cast<int>(std::lround(p.x)), cy = static_cast<int>(std::lround(p.y));
            int top = H, bottom = -1;
            for (int y = cy - ry; y <= cy + ry; ++y)
                for (int x = cx - rx + 1; x < cx + rx; ++x)
                    if (is_white(at(x, y))) {
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            ASSERT_GE(bottom, 0) << "no label drawn";
            EXPECT_GE(bottom - top + 1, 12);
        }
    }
}

}  // namespace
}  // namespace vekt
