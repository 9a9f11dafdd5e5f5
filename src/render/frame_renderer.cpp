#include "render/frame_renderer.h"

#include <GL/gl.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "render/panel_renderer.h"
#include "render/slot_scene_renderer.h"
#include "render/trace_overlay_renderer.h"
#include "store/parallel.h"
#include "frame/column_min_max.h"
#include "frame/settings_menu_cells.h"
#include "frame/settings_menu_wheel_cells.h"
#include "frame/cell_scale.h"
#include "frame/view_hit_cells.h"
#include "frame/navigator_page.h"
#include "frame/stroke_text.h"

namespace vekt {

namespace {

class Batch {
public:
    void line(double x0, double y0, double x1, double y1) {
        v_.insert(v_.end(), {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1)});
    }
    void quad(double x0, double y0, double x1, double y1) {
        q_.insert(q_.end(), {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y0),
                             static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x0), static_cast<float>(y1)});
    }
    void rect(double x0, double y0, double x1, double y1) {
        line(x0, y0, x1, y0);
        line(x1, y0, x1, y1);
        line(x1, y1, x0, y1);
        line(x0, y1, x0, y0);
    }
    void flush(const Rgba& c, float width = 1.f) {
        glColor4f(c[0], c[1], c[2], c[3]);
        glEnableClientState(GL_VERTEX_ARRAY);
        if (!q_.empty()) {
            glVertexPointer(2, GL_FLOAT, 0, q_.data());
            glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(q_.size() / 2));
        }
        if (!v_.empty()) {
            glLineWidth(width);
            glVertexPointer(2, GL_FLOAT, 0, v_.data());
            glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(v_.size() / 2));
        }
        glDisableClientState(GL_VERTEX_ARRAY);
        v_.clear();
        q_.clear();
    }

private:
    std::vector<float> v_;
    std::vector<float> q_;
};

// Text in the stroke font: `height` scene units for the 30-unit cap height, its glyphs `across`
// times as wide as their height gives them (below 1: narrowed).
void draw_text(const RenderState& s, RenderOutputs& out, Batch& b, std::string_view text, double x, double y,
               double height, double across = 1.0) {
    if (!s.font || s.font->font_array_data.empty()) return;
    const double k = height / 30.0;
    for_each_stroke_segment(*s.font, text, x, y, k * across, k, 21.0 * k * across,
                            [&b](double x0, double y0, double x1, double y1) { b.line(x0, y0, x1, y1); });
    out.strip_counter += 1;
}

double text_width(std::string_view text, double height, double across = 1.0) {
    return static_cast<double>(text.size()) * 21.0 * height * across / 30.0;
}

std::uint32_t pack_rgba(const Rgba& c) {
    auto b = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    // Bytes in memory: R, G, B, A (little-endian word).
    return b(c[0]) | (b(c[1]) << 8) | (b(c[2]) << 16) | (b(c[3]) << 24);
}

void draw_traces(const RenderState& s, RenderOutputs& out) {
    const std::int64_t L = s.Left_extreme_value, R = s.Right_extreme_value;
    if (R < L || s.target_events <= 0) return;
    const TraceGeometry g = trace_geometry(s);
    const double x_left = g.scene_x(-2.0), x_right = g.scene_x(2.0);
    const std::int64_t n = R - L + 1;
    const int H = std::max(s.H, 1);
    // A thicker line lights this many pixels across: half above and below the run, and the
    // same number of columns from the run's own column rightwards.
    const int thickness = std::clamp(s.line_thickness, 1, 64);
    const int below = (thickness - 1) / 2, above = thickness / 2;
    // One column per pixel of the trace span.
    const int columns = std::max(1, static_cast<int>(std::lround((x_right - x_left) * H / 3.0)));
    const double rows_per_unit = H / 3.0;
    std::int64_t row_lo = H, row_hi = -1;  // rows of the layer that this frame lit
    if (n <= columns) {
        // Fewer samples than pixels: a line through every sample.
        thread_local std::vector<float> strip;
        glEnableClientState(GL_VERTEX_ARRAY);
        for (const TraceDraw& t : s.traces) {
            if (!t.y || t.count <= R) continue;
            const double zero = t.offset * 3.0 - 1.5;
            const double gain = static_cast<double>(t.amplitude) * t.scale * (t.invert ? -1.0 : 1.0);
            strip.clear();
            for (std::int64_t i = L; i <= R; ++i) {
                strip.push_back(static_cast<float>(g.scene_x(trace_x(i, L, R))));
                strip.push_back(static_cast<float>(zero + (t.y[i] - t.baseline) * gain));
            }
            if (n == 1) {
                strip.push_back(strip[0] + 0.001f);
                strip.push_back(strip[1]);
            }
            glColor4f(t.colour[0], t.colour[1], t.colour[2], t.colour[3]);
            glLineWidth(static_cast<GLfloat>(thickness));
            glVertexPointer(2, GL_FLOAT, 0, strip.data());
            glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(strip.size() / 2));
            glLineWidth(1.f);
        }
        glDisableClientState(GL_VERTEX_ARRAY);
        return;
    }
    // More samples than pixels: each column is lit from its smallest to its largest value. The
    // columns are rasterised here into the trace layer; a GPU without hardware (Mesa's llvmpipe)
    // spends far longer setting up thousands of one-pixel bars than this takes.
    std::vector<const TraceDraw*> shown;
    bool pyramids = true;
    for (const TraceDraw& t : s.traces) {
        if (!t.y || t.count <= R) continue;
        shown.push_back(&t);
        pyramids = pyramids && t.summary != nullptr && R < t.summary->size();
    }
    if (shown.empty()) return;
    {
        // The layer is all clear between frames (the touched rows are cleared after use).
        const std::size_t texels = static_cast<std::size_t>(columns) * static_cast<std::size_t>(H);
        if (out.trace_layer.size() != texels) out.trace_layer.assign(texels, 0u);
    }
    std::uint32_t* layer = out.trace_layer.data();
    // Lights the bars of columns cs .. c1 - 1 (their ranges in rr) that fall in columns c0 .. c1 - 1
    // of the layer; a bar reaches `thickness` columns rightwards from its own. The rows lit by the
    // bars of columns c0 onwards widen lo .. hi.
    auto paint = [&](const TraceDraw& t, const ColumnRange* rr, int cs, int c0, int c1, std::int64_t& lo, std::int64_t& hi) {
        const double zero = t.offset * 3.0 - 1.5;
        const double gain = static_cast<double>(t.amplitude) * t.scale * (t.invert ? -1.0 : 1.0);
        auto ypos = [&](float v) { return zero + (v - t.baseline) * gain; };
        const std::uint32_t texel = pack_rgba(t.colour);
        for (int c = cs; c < c1; ++c) {
            const ColumnRange& r = rr[c - cs];
            double y0 = ypos(r.lo), y1 = ypos(r.hi);
            if (y0 > y1) std::swap(y0, y1);
            const auto row0 = static_cast<std::int64_t>(std::floor((y0 + 1.5) * rows_per_unit)) - below;
            const auto row1 = static_cast<std::int64_t>(std::floor((y1 + 1.5) * rows_per_unit)) + above;
            if (row1 < 0 || row0 >= H) continue;
            const std::int64_t a = std::max<std::int64_t>(row0, 0), b = std::min<std::int64_t>(row1, H - 1);
            if (c >= c0) {
                lo = std::min(lo, a);
                hi = std::max(hi, b);
            }
            const int c_end = std::min({columns, c + thickness, c1});
            for (int cc = std::max(c, c0); cc < c_end; ++cc) {
                std::uint32_t* px = layer + a * columns + cc;
                for (std::int64_t row = a; row <= b; ++row, px += columns) *px = texel;
            }
        }
    };
    if (!pyramids) {
        thread_local std::vector<ColumnRange> ranges;
        for (const TraceDraw* t : shown) {
            if (t->summary != nullptr) column_min_max(t->y, *t->summary, L, R, columns, ranges);
            else column_min_max(t->y, L, R, columns, ranges);
            paint(*t, ranges.data(), 0, 0, columns, row_lo, row_hi);
        }
    } else {
        // Every trace has its pyramid: blocks of columns go to all cores, each reading its
        // columns' extremes (and those of the bars that reach into it from the left) and lighting
        // only its own columns, trace after trace, so the layer is the one a single pass lights.
        std::mutex merge;
        parallel_blocks(columns, 128, [&](std::int64_t b0, std::int64_t b1) {
            const int c0 = static_cast<int>(b0), c1 = static_cast<int>(b1);
            const int cs = std::max(0, c0 - thickness + 1);
            std::vector<ColumnRange> rr(static_cast<std::size_t>(c1 - cs));
            std::int64_t lo = H, hi = -1;
            for (const TraceDraw* t : shown) {
                // As column_min_max reads them: each column widened to the last value before it.
                for (int c = cs; c < c1; ++c) {
                    const std::int64_t i0 = L + n * c / columns;
                    const std::int64_t i1 = std::max(L + n * (c + 1) / columns, i0 + 1);
                    const ColumnRange r = t->summary->range(t->y, i0, i1);
                    const float prev = c == 0 ? t->y[L] : t->y[i0 - 1];
                    rr[static_cast<std::size_t>(c - cs)] = {std::min(r.lo, prev), std::max(r.hi, prev)};
                }
                paint(*t, rr.data(), cs, c0, c1, lo, hi);
            }
            std::lock_guard<std::mutex> lock(merge);
            row_lo = std::min(row_lo, lo);
            row_hi = std::max(row_hi, hi);
        });
    }
    if (row_hi < row_lo) return;

    if (out.trace_texture == 0) {
        GLuint tex = 0;
        glGenTextures(1, &tex);
        out.trace_texture = tex;
        out.trace_texture_w = out.trace_texture_h = 0;
    }
    glBindTexture(GL_TEXTURE_2D, out.trace_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (out.trace_texture_w != columns || out.trace_texture_h != H) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, columns, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        out.trace_texture_w = columns;
        out.trace_texture_h = H;
    }
    // Only the lit rows travel to the texture and are drawn.
    const auto rows = static_cast<GLsizei>(row_hi - row_lo + 1);
    std::uint32_t* band = out.trace_layer.data() + row_lo * columns;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(row_lo), columns, rows, GL_RGBA, GL_UNSIGNED_BYTE, band);
    const double y0 = -1.5 + 3.0 * static_cast<double>(row_lo) / H, y1 = -1.5 + 3.0 * static_cast<double>(row_hi + 1) / H;
    const double t0 = static_cast<double>(row_lo) / H, t1 = static_cast<double>(row_hi + 1) / H;
    // Clear texels are skipped by the alpha test, so nothing is blended.
    glDisable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glTexCoord2d(0.0, t0);
    glVertex2d(x_left, y0);
    glTexCoord2d(1.0, t0);
    glVertex2d(x_right, y0);
    glTexCoord2d(1.0, t1);
    glVertex2d(x_right, y1);
    glTexCoord2d(0.0, t1);
    glVertex2d(x_left, y1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
    std::fill(band, band + static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), 0u);
    if (!out.keep_gl_objects) {
        GLuint tex = out.trace_texture;
        glDeleteTextures(1, &tex);
        out.trace_texture = 0;
        out.trace_texture_w = out.trace_texture_h = 0;
    }
}

void draw_bookmarks(const RenderState& s, RenderOutputs& out) {
    const std::int64_t L = s.Left_extreme_value, R = s.Right_extreme_value;
    if (R < L) return;
    const TraceGeometry g = trace_geometry(s);
    const double y0 = std::min(s.bookmarks_end1, s.bookmarks_end2), y1 = std::max(s.bookmarks_end1, s.bookmarks_end2);
    for (const auto& bm : s.bookmarks) {
        const std::int64_t a = std::max(bm.first, L), b = std::min(bm.last, R);
        if (a > b) continue;
        const double xa = g.scene_x(trace_x(a, L, R));
        const double xb = g.scene_x(trace_x(b + 1, L, R));
        const Rgba solid{bm.colour[0], bm.colour[1], bm.colour[2], 1.f};
        if (s.bookmark_fill) {
            Batch batch;
            batch.quad(xa, y0, xb, y1);
            Rgba fill = bm.colour;
            if (s.bookmark_enhance) fill[3] = std::min(1.f, 2.f * fill[3]);
            batch.flush(fill);
        }
        if (s.bookmark_limit_lines) {
            Batch edge;
            edge.line(xa, y0, xa, y1);
            edge.line(xb, y0, xb, y1);
            edge.flush(solid);
        }
        if (s.bookmark_tags && !bm.tag.empty()) {
            Batch text;
            draw_text(s, out, text, bm.tag, xa, y1 + 0.01, readable_text_height(0.04, s.H));
            text.flush(solid);
        }
    }
}

void draw_white_lines(const RenderState& s) {
    const std::int64_t L = s.Left_extreme_value, R = s.Right_extreme_value;
    if (R < L) return;
    const TraceGeometry g = trace_geometry(s);
    const double xa = g.scene_x(trace_x(L + s.values_slider_value, L, R));
    const double xb = g.scene_x(trace_x(L + s.values2_slider_value, L, R));
    const double y0 = s.white_lines_end2, y1 = s.white_lines_end1;
    Batch fill;
    fill.quad(std::min(xa, xb), y0, std::max(xa, xb), y1);
    fill.flush({1, 1, 1, std::clamp(s.white_line_fill, 0.f, 1.f)});
    Batch lines;
    lines.line(xa, y0, xa, y1);
    lines.line(xb, y0, xb, y1);
    lines.flush({1, 1, 1, 1});
}

void draw_horiz_lines(const RenderState& s) {
    const TraceGeometry g = trace_geometry(s);
    const double x0 = g.scene_x(-2.0), x1 = g.scene_x(2.0);
    for (const HorizLineDraw& h : s.horiz_lines) {
        Batch b;
        b.line(x0, h.y, x1, h.y);
        b.flush(h.colour, 2.f);
    }
}

// The strip along the bottom stands for the whole split; the lighter part is the visible window.
void draw_time_strip(const RenderState& s) {
    if (s.target_events <= 0) return;
    const TraceGeometry g = trace_geometry(s);
    const double x0 = g.scene_x(-2.0), x1 = g.scene_x(2.0);
    const double T = s.target_events;
    Batch whole;
    whole.quad(x0, -1.48, x1, -1.45);
    whole.flush({0.25f, 0.25f, 0.3f, 1});
    Batch window;
    window.quad(x0 + (x1 - x0) * s.Left_extreme_value / T, -1.48, x0 + (x1 - x0) * (s.Right_extreme_value + 1) / T, -1.45);
    window.flush({0.6f, 0.6f, 0.7f, 1});
}

// The bar is drawn from the hit table through its frame, so a cell lies exactly where the pointer
// finds it; its labels narrow where the bar grows less across than up.
void draw_bar(const RenderState& s, RenderOutputs& out) {
    const int H = std::max(s.H, 1);
    const CellFrame f = cell_frame(CellPage::Bar, s.W, H);
    const double across = f.kx / f.ky;
    Batch outline, hover, open, text;
    const char* caption = nullptr;
    CellBox hovered{};
    double bar_left = 1.5 * s.W / static_cast<double>(H);
    for (const HitCell& b : hit_cells(CellPage::Bar)) {
        const CellBox c = drawn_cell(b, s.W, H);
        // An open panel and a band-height mode that is on light their button alike.
        const bool mode_on = (b.action == ViewAction::WhiteLinesHeight && s.white_lines_mode) ||
                             (b.action == ViewAction::BookmarksBand && s.bookmarks_mode) ||
                             (b.action == ViewAction::MarkedEventsBand && s.marked_events_mode);
        if (mode_on || (b.state_byte >= 0 && s.buttons[static_cast<std::size_t>(b.state_byte)]))
            open.quad(c.x - c.hw, c.y - c.hh, c.x + c.hw, c.y + c.hh);
        if (s.buttons[static_cast<std::size_t>(b.hover_byte)]) {
            hover.quad(c.x - c.hw, c.y - c.hh, c.x + c.hw, c.y + c.hh);
            caption = b.caption;
            hovered = c;
        }
        bar_left = std::min(bar_left, c.x - c.hw);
        outline.rect(c.x - c.hw, c.y - c.hh, c.x + c.hw, c.y + c.hh);
        const double h = bar_label_height(b) * f.ky;
        draw_text(s, out, text, b.label, c.x - text_width(b.label, h, across) / 2, c.y - h / 2, h, across);
    }
    open.flush({0.1f, 0.35f, 0.1f, 1});
    hover.flush({0.35f, 0.35f, 0.6f, 1});
    outline.flush({0.6f, 0.6f, 0.6f, 1});
    text.flush({0.9f, 0.9f, 0.9f, 1});
    if (caption) {
        // The help line stands left of the bar beside the hovered cell, on a plate of its own: the
        // grown bar reaches down over the traces and up under the value box.
        Batch plate, t;
        const double h = readable_text_height(0.05, s.H), pad = 0.3 * h;
        const double x1 = bar_left - 2 * pad, x0 = x1 - text_width(caption, h), y = hovered.y - h / 2;
        plate.quad(x0 - pad, y - pad, x1 + pad, y + h + pad);
        plate.flush({0.05f, 0.05f, 0.1f, 1});
        draw_text(s, out, t, caption, x0, y, h);
        t.flush({1, 1, 0.6f, 1});
    }
}

// The trace-control cell at the left edge, lit like an open panel's button while the trace
// controls are locked, with the chosen row's name beside it (grey while its trace is off).
void draw_trace_control(const RenderState& s, RenderOutputs& out) {
    const int H = std::max(s.H, 1);
    const double cx = trace_control_cell_x(s.W, H), cy = trace_control_cell_y, h = trace_control_cell_half;
    Batch fill, outline, text;
    fill.quad(cx - h, cy - h, cx + h, cy + h);
    if (s.trace_control_hovered) fill.flush({0.35f, 0.35f, 0.6f, 1});
    else if (s.trace_control_locked) fill.flush({0.1f, 0.35f, 0.1f, 1});
    else fill.flush({0.15f, 0.15f, 0.15f, 1});
    outline.rect(cx - h, cy - h, cx + h, cy + h);
    outline.flush({0.6f, 0.6f, 0.6f, 1});
    if (s.trace_control_row.empty()) return;
    const double th = readable_text_height(0.04, s.H);
    draw_text(s, out, text, s.trace_control_row, cx + 2 * h, cy - th / 2, th);
    text.flush(s.trace_control_row_on ? Rgba{0.9f, 0.9f, 0.9f, 1} : Rgba{0.45f, 0.45f, 0.45f, 1});
}

// The navigator is laid out in layout units and drawn through its frame (grown about its centre
// on a short view), the same frame its hover tests map the pointer through.
void draw_navigator(const RenderState& s, RenderOutputs& out) {
    const NavigatorDraw& nv = s.navigator;
    const int H = std::max(s.H, 1);
    const CellFrame f = cell_frame(CellPage::Navigator, s.W, H);
    const auto quad = [&f](Batch& b, double x0, double y0, double x1, double y1) { b.quad(f.x(x0), f.y(y0), f.x(x1), f.y(y1)); };
    const auto rect = [&f](Batch& b, double x0, double y0, double x1, double y1) { b.rect(f.x(x0), f.y(y0), f.x(x1), f.y(y1)); };
    const auto line = [&f](Batch& b, double x0, double y0, double x1, double y1) { b.line(f.x(x0), f.y(y0), f.x(x1), f.y(y1)); };
    const int n = std::max(nv.number_of_files, 1);
    const int splits = 2 * n - 1;
    const NavigatorPage page = navigator_page(n, nv.selected);
    Batch cells, sel, loaded, hov, outline, text;
    for (int p = 2 * page.first; p < std::min(splits, 2 * (page.first + page.shown)); ++p) {
        SplitCell c{};
        if (!navigator_page_cell(page, p, c)) continue;
        const double cx = c.x, cy = c.y, hw = c.hw, hh = c.hh;
        Batch& fill = p == nv.selected ? sel : p == nv.hovered ? hov : cells;
        quad(fill, cx - hw + 0.003, cy - hh, cx + hw - 0.003, cy + hh);
        if (p == nv.loaded) rect(loaded, cx - hw + 0.003, cy - hh, cx + hw - 0.003, cy + hh);
    }
    // A zoomed navigator's overview strip: the whole file, the shown page as a lighter band, the
    // selected, hovered and loaded splits as ticks at their places.
    if (page.zoomed()) {
        const double y0 = navigator_overview_y - navigator_overview_hh, y1 = navigator_overview_y + navigator_overview_hh;
        const auto x_of = [&](double p) { return -1.0 + 2.0 * p / splits; };
        quad(cells, -1.0, y0, 1.0, y1);
        quad(hov, x_of(2 * page.first), y0, x_of(std::min(splits, 2 * (page.first + page.shown) - 1)), y1);
        rect(outline, -1.0, y0, 1.0, y1);
        const auto tick = [&](Batch& b, int p) {
            if (p >= 0 && p < splits) quad(b, x_of(p) - 0.004, y0, x_of(p + 1) + 0.004, y1);
        };
        tick(sel, nv.selected);
        if (nv.hovered != nv.selected) tick(hov, nv.hovered);
        tick(loaded, nv.loaded);
    }
    cells.flush({0.2f, 0.2f, 0.35f, 1});
    hov.flush({0.35f, 0.35f, 0.6f, 1});
    sel.flush({0.8f, 0.7f, 0.1f, 1});
    loaded.flush({0.2f, 1.0f, 0.2f, 1}, 2.f);
    // Load and cancel buttons, triangles.
    Batch tri;
    const double label_h = 0.05 * f.ky;
    for (const HitCell& b : hit_cells(CellPage::Navigator)) {
        const bool cancel = b.action == ViewAction::NavigatorCancel;
        if (!cancel && b.action != ViewAction::NavigatorLoad) continue;
        const CellBox c = drawn_cell(b, s.W, H);
        if (cancel ? nv.cancel_ready : nv.load_ready) hov.quad(c.x - c.hw, c.y - c.hh, c.x + c.hw, c.y + c.hh);
        outline.rect(c.x - c.hw, c.y - c.hh, c.x + c.hw, c.y + c.hh);
        draw_text(s, out, text, b.label, c.x - text_width(b.label, label_h) / 2, c.y - label_h / 2, label_h);
    }
    hov.flush({0.35f, 0.35f, 0.6f, 1});
    for (const HitCell& b : hit_cells(CellPage::Navigator)) {
        const bool left = b.action == ViewAction::NavigatorLeft;
        if (!left && b.action != ViewAction::NavigatorRight) continue;
        const int side = left ? -1 : 1;
        const double x = b.x, y = b.y;
        const bool ready = left ? nv.left_tri_ready : nv.right_tri_ready;
        // Outline of a triangle pointing outward, filling its cell.
        line(tri, x - side * 0.06, y - 0.1, x + side * 0.06, y);
        line(tri, x + side * 0.06, y, x - side * 0.06, y + 0.1);
        line(tri, x - side * 0.06, y + 0.1, x - side * 0.06, y - 0.1);
        if (ready) line(tri, x - side * 0.06, y, x + side * 0.06, y);
    }
    tri.flush({1, 1, 1, 1});
    outline.flush({0.7f, 0.7f, 0.7f, 1});
    if (!nv.start_text.empty())
        draw_text(s, out, text, nv.start_text, f.x(-1.0), f.y(0.62), std::max(readable_text_height(0.05, s.H), label_h));
    text.flush({1, 1, 1, 1});
    // Coverage histograms of the selected split: bookmarks above the cells, marked events below.
    auto hist = [&line](std::span<const std::int32_t> h, double base, double height, const Rgba& c) {
        if (h.size() < 400) return;
        const std::int32_t mx = *std::max_element(h.begin(), h.begin() + 400);
        if (mx <= 0) return;
        Batch b;
        for (int k = 0; k < 400; ++k)
            if (h[static_cast<std::size_t>(k)] > 0)
                line(b, -1.0 + k / 200.0, base, -1.0 + k / 200.0, base + height * h[static_cast<std::size_t>(k)] / mx);
        b.flush(c);
    };
    hist(nv.bookmark_hist, 0.575, 0.04, {0.9f, 0.5f, 0.5f, 1});
    hist(nv.marked_events_hist, 0.38, 0.04, {0.5f, 0.9f, 0.5f, 1});
    // Audio triggers of the selected split: a yellow tick where a bin holds one, grey where none.
    if (nv.audio_triggers_present && nv.audio_triggers_hist.size() >= 400) {
        Batch on, off;
        for (int k = 0; k < 400; ++k) {
            const double x = -1.0 + k / 200.0;
            if (nv.audio_triggers_hist[static_cast<std::size_t>(k)] > 0) line(on, x, 0.01, x, 0.06);
            else line(off, x, 0.01, x, 0.02);
        }
        off.flush({0.5f, 0.5f, 0.5f, 1});
        on.flush({1, 1, 0, 1});
    }
}

// The audio strip: the span between the play markers filled dark blue, the markers, the shown
// window's bar and the waveform of the shown part stretched over the strip.
void draw_audio_strip(const RenderState& s) {
    const AudioStripDraw& a = s.audio_strip;
    if (!a.open) return;
    const double k = static_cast<double>(std::max(s.H, 1)) / std::max(s.W, 1);  // strip x to scene x
    Batch fill, markers, bar, wave;
    fill.quad(a.left_marker * k, -0.24, a.right_marker * k, 0.3);
    fill.flush({0, 0, 0.3f, std::clamp(a.fill_alpha, 0.0f, 1.0f)});
    markers.line(a.left_marker * k, 0.3, a.left_marker * k, -0.24);
    markers.line(a.right_marker * k, 0.3, a.right_marker * k, -0.24);
    markers.flush({1, 1, 1, 1});
    bar.quad(a.window_left * k, -0.30, a.window_right * k, -0.24);
    bar.flush({0.8f, 0.5f, 0.3f, 1});
    // The panel's three small buttons left of the strip: play (top), middle, stop (bottom).
    Batch buttons;
    for (const auto& [lo, hi] : {std::pair{0.18, 0.24}, std::pair{0.02, 0.08}, std::pair{-0.13, -0.08}})
        buttons.rect(-2.08 * k, lo, -2.03 * k, hi);
    buttons.flush({0.8f, 0.8f, 0.8f, 1});
    const double wl = a.window_left, wr = a.window_right;
    if (a.waveform.size() < 4 || !(wr > wl)) return;
    const std::size_t pairs = a.waveform.size() / 2;
    std::size_t first = pairs, last = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        const double x = a.waveform[2 * i];
        if (x < wl || x > wr) continue;
        first = std::min(first, i);
        last = i;
    }
    if (first >= last) return;
    // One pair in every n, 1 <= n <= 254, about 4000 drawn.
    const std::size_t n = std::clamp<std::size_t>((last - first) / 4000, 1, 254);
    double px = 0, py = 0;
    bool have = false;
    for (std::size_t i = first; i <= last; i += n) {
        const double x = ((a.waveform[2 * i] - wl) / (wr - wl) * 4.0 - 2.0) * k, y = a.waveform[2 * i + 1];
        if (have) wave.line(px, py, x, y);
        px = x;
        py = y;
        have = true;
    }
    wave.flush({1, 1, 1, 0.5f});
}

// The network demonstration over the middle of the view: a point's X and Y give its place (the
// cube's face fills 2.4 scene units), links are thin lines, points small squares.
void draw_network(const RenderState& s) {
    const NetworkDraw& n = s.network;
    if (!n.shown || n.xyz.size() < 3) return;
    constexpr double k = 1.2;
    const std::size_t points = n.xyz.size() / 3;
    if (n.links && n.links_per_point > 0) {
        Batch links;
        for (std::size_t p = 0; p < points && p < n.amount.size(); ++p) {
            const auto used = static_cast<std::size_t>(std::clamp(n.amount[p], 0, n.links_per_point));
            for (std::size_t j = 0; j < used; ++j) {
                const std::size_t slot = p * static_cast<std::size_t>(n.links_per_point) + j;
                if (slot >= n.connections.size() || slot >= n.weights.size()) break;
                const double w = n.weights[slot];
                if (w < n.min_weight || w > n.max_weight) continue;
                const auto t = static_cast<std::size_t>(n.connections[slot]);
                if (t >= points) continue;
                links.line(n.xyz[3 * p] * k, n.xyz[3 * p + 1] * k, n.xyz[3 * t] * k, n.xyz[3 * t + 1] * k);
            }
        }
        links.flush({0.3f, 0.7f, 1.0f, 0.35f});
    }
    Batch dots;
    constexpr double r = 0.008;
    for (std::size_t p = 0; p < points; ++p) {
        const double x = n.xyz[3 * p] * k, y = n.xyz[3 * p + 1] * k;
        dots.quad(x - r, y - r, x + r, y + r);
    }
    dots.flush({1.0f, 0.85f, 0.3f, 1});
}

// The cells of an engaged 2D histogram in cell selection: those painted outlined, the one under
// the pointer framed with its height written beside it on a dark plate. Cells lie where the
// pointer finds them: the grid spans hist_grid_half of the slot's size either side of its centre,
// rows counted from the top.
void draw_hist_cell_selection(const RenderState& s, RenderOutputs& out, const Visualisation& v) {
    if (v.kind != VisKind::Histogram || !v.hist_is_2d || !v.hist_data_selection || v.hist_selection_kind != 2) return;
    if (v.bins_x < 1 || v.bins_y < 1) return;
    const double half = v.size * hist_grid_half;
    const double cw = 2 * half / v.bins_x, ch = 2 * half / v.bins_y;
    const double left = v.desk_x - half, top = v.desk_y + half;
    Batch painted;
    const auto& cells = v.hist_selected_cells;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (cells[k] == 0) continue;
        const auto row = static_cast<double>(k / static_cast<std::size_t>(v.bins_x));
        const auto col = static_cast<double>(k % static_cast<std::size_t>(v.bins_x));
        if (row >= v.bins_y) break;
        painted.rect(left + col * cw, top - (row + 1) * ch, left + (col + 1) * cw, top - row * ch);
    }
    painted.flush({1, 1, 1, 1}, 2.f);
    if (!v.hist_hover_on) return;
    const double x0 = left + v.hover_bin_x * cw, y0 = top - (v.bins_y - v.hover_bin_y) * ch;
    Batch frame, plate, text;
    frame.rect(x0, y0, x0 + cw, y0 + ch);
    const double h = readable_text_height(0.06, s.H);
    const double c = v.hist_hover_count;
    char buf[32];
    if (c == std::floor(c) && std::abs(c) < 1e9)
        std::snprintf(buf, sizeof buf, "%.0f", c);
    else
        std::snprintf(buf, sizeof buf, "%.3f", c);
    const std::string label(buf);
    const double tx = x0 + cw + 0.02, ty = y0 + ch + 0.02;
    plate.quad(tx - 0.015, ty - 0.015, tx + text_width(label, h) + 0.015, ty + h + 0.015);
    draw_text(s, out, text, label, tx, ty, h);
    frame.flush({1, 0, 1, 1}, 2.f);
    plate.flush({0.05f, 0.05f, 0.1f, 1});
    text.flush({1, 1, 0.4f, 1}, 2.f);
}

void draw_slots(const RenderState& s, RenderOutputs& out) {
    for (std::size_t i = 0; i < s.vis_slots.size(); ++i) {
        const Visualisation& v = s.vis_slots[i];
        if (v.hidden) continue;
        const bool engaged = static_cast<std::int32_t>(i) + 1 == s.which_3d_engaged;
        Batch frame, handle, text;
        const double x = v.desk_x, y = v.desk_y, r = v.size;
        frame.rect(x - r, y - r, x + r, y + r);
        handle.quad(x - 0.03, y - 0.03, x + 0.03, y + 0.03);
        // A track's error graph stands above its square: the name goes above the graph.
        double name_y = y + r + 0.03;
        if (i < s.track_scenes.size() && s.track_scenes[i].error_bearing.count > 0) {
            const SceneBox& g = s.track_scenes[i].error_bearing.box;
            name_y = std::max(name_y, y + r * (g.y + g.hh) + 0.03);
        }
        if (v.name_label_shown) draw_text(s, out, text, v.name, x - r, name_y, readable_text_height(0.05, s.H));
        if (v.kind != VisKind::DotPlot2d) draw_slot_axes(v);  // a 2D plot is never turned
        if (i < s.track_scenes.size()) draw_track_scene(v, s.track_scenes[i], s.font);
        frame.flush(engaged ? Rgba{0.9f, 0.8f, 0.2f, 1} : Rgba{0.4f, 0.4f, 0.5f, 1});
        handle.flush(engaged ? Rgba{1, 0.9f, 0.3f, 1} : Rgba{0.6f, 0.6f, 0.7f, 1});
        text.flush({1, 1, 1, 1});
        if (engaged) draw_hist_cell_selection(s, out, v);
    }
}

// The settings menu of the engaged slot: every cell the hover test would find, at the place it
// finds it (the cell table and its framed places are shared), the hovered cell highlighted, each
// label filling its cell as `menu_label_drawn` lays it out.
void draw_settings_menu(const RenderState& s, RenderOutputs& out) {
    if (!s.menu_shown || s.menu_context.slot == nullptr) return;
    const Visualisation& v = *s.menu_context.slot;
    const bool has_font = s.font != nullptr && !s.font->font_array_data.empty();
    Batch fill, hov, outline, text;
    const auto draw_cell = [&](const MenuCell& c, Batch& b) {
        if (!menu_cell_applies(c, s.menu_context)) return;
        const MenuCellDrawn d = menu_cell_drawn(c, v, s.menu_anchor, s.W, s.H);
        b.quad(d.cx - d.hw, d.cy - d.hh, d.cx + d.hw, d.cy + d.hh);
        outline.rect(d.cx - d.hw, d.cy - d.hh, d.cx + d.hw, d.cy + d.hh);
        if (!has_font) return;
        const MenuLabelDrawn l = menu_label_drawn(*s.font, c.label, d);
        for_each_stroke_segment(*s.font, c.label, l.x, l.y, l.kx, l.ky, l.advance,
                                [&text](double x0, double y0, double x1, double y1) { text.line(x0, y0, x1, y1); });
        out.strip_counter += 1;
    };
    const auto& cells = settings_menu_cells();
    for (std::size_t k = 0; k < cells.size(); ++k)
        draw_cell(*cells[k], static_cast<std::int32_t>(k) == s.menu_hovered ? hov : fill);
    // The cells only the wheel works, drawn the same way.
    for (const MenuCell& c : settings_menu_wheel_cells()) draw_cell(c, fill);
    fill.flush({0.15f, 0.2f, 0.3f, 1});
    hov.flush({0.9f, 0.55f, 0.1f, 1});
    outline.flush({0.6f, 0.6f, 0.7f, 1});
    text.flush({1, 1, 1, 1});
}

// The dead-reckoned track's open number panel: a caption and a box per value, the box being typed
// into highlighted with the typed text in place of its value. Laid out in layout units and drawn
// through the panel's frame, which its press test maps the pointer through as well.
void draw_dr_panel(const RenderState& s, RenderOutputs& out) {
    const DrPanelDraw& p = s.dr_panel;
    if (!p.open) return;
    const std::vector<DrPanelBox> boxes = dr_panel_boxes(p.kind, p.by_marked_events, p.x, p.y);
    if (boxes.empty()) return;
    const CellFrame f = dr_panel_frame(p.kind, p.by_marked_events, p.x, p.y, s.W, std::max(s.H, 1));
    double right = p.x;
    double bottom = p.y;
    for (const DrPanelBox& b : boxes) {
        right = std::max(right, b.x + b.hw);
        bottom = std::min(bottom, b.y - b.hh);
    }
    Batch back, fill, sel, outline, text;
    const double m = dr_panel_margin;
    back.quad(f.x(p.x - m), f.y(bottom - m), f.x(right + m), f.y(p.y + dr_panel_backdrop_top));
    const char* title = p.kind == DrPanelKind::StepTable    ? "Step threshold and coefficient"
                        : p.kind == DrPanelKind::HistLimits ? "Histogram limits"
                                                            : "Start position";
    draw_text(s, out, text, title, f.x(p.x), f.y(p.y + dr_panel_title_rise), dr_panel_title_height * f.ky);
    const double h = dr_panel_caption_height * f.ky, vh = dr_panel_value_height * f.ky;
    for (const DrPanelBox& b : boxes) {
        Batch& box = b.box == p.selected ? sel : fill;
        const double x0 = f.x(b.x - b.hw), y0 = f.y(b.y - b.hh), x1 = f.x(b.x + b.hw), y1 = f.y(b.y + b.hh);
        box.quad(x0, y0, x1, y1);
        outline.rect(x0, y0, x1, y1);
        if (!b.caption.empty()) draw_text(s, out, text, b.caption, f.x(p.x), f.y(b.y) - h / 2, h);
        const std::size_t k = static_cast<std::size_t>(b.box - 1);
        const std::string& value = b.box == p.selected ? p.typed : (k < p.values.size() ? p.values[k] : std::string());
        draw_text(s, out, text, value, f.x(b.x - b.hw + 0.01), f.y(b.y) - h / 2, vh);
    }
    back.flush({0.05f, 0.08f, 0.12f, 0.9f});
    fill.flush({0.15f, 0.2f, 0.3f, 1});
    sel.flush({0.55f, 0.35f, 0.05f, 1});
    outline.flush({0.6f, 0.6f, 0.7f, 1});
    text.flush({1, 1, 1, 1});
}

// The selector ring: its 18 items on the unit circle, the hovered one highlighted, the previewed
// one marked.
void draw_selector_ring(const RenderState& s) {
    if (!s.ring_open) return;
    Batch items, hov, prev, circle;
    for (int k = 0; k < ring_items; ++k) {
        const RingItemPos p = ring_item_position(k);
        Batch& b = k == s.ring_hovered ? hov : items;
        b.quad(p.x - 0.035, p.y - 0.035, p.x + 0.035, p.y + 0.035);
        if (k == s.ring_previewed) prev.rect(p.x - 0.05, p.y - 0.05, p.x + 0.05, p.y + 0.05);
    }
    for (int k = 0; k < 72; ++k) {
        const double a0 = k * 2 * 3.141592653589793 / 72, a1 = (k + 1) * 2 * 3.141592653589793 / 72;
        circle.line(std::cos(a0), std::sin(a0), std::cos(a1), std::sin(a1));
    }
    circle.flush({0.4f, 0.4f, 0.5f, 1});
    items.flush({0.3f, 0.6f, 0.9f, 1});
    hov.flush({0.9f, 0.55f, 0.1f, 1});
    prev.flush({1, 1, 1, 1}, 2.f);
}

// The background: one quad over the whole view, its top and bottom edges in their colours (the
// rows between blend linearly).
void draw_background(const RenderState& s) {
    if (!s.background.on) return;
    const double a = 1.5 * static_cast<double>(s.W) / std::max(s.H, 1);
    const auto& t = s.background.top;
    const auto& b = s.background.bottom;
    glBegin(GL_QUADS);
    glColor4f(b[0], b[1], b[2], 1.f);
    glVertex3d(-a, -1.5, -10.0);
    glVertex3d(a, -1.5, -10.0);
    glColor4f(t[0], t[1], t[2], 1.f);
    glVertex3d(a, 1.5, -10.0);
    glVertex3d(-a, 1.5, -10.0);
    glEnd();
}

}  // namespace

void setup_view_projection(int W, int H) {
    if (H <= 0) H = 1;
    glViewport(0, 0, W, H);
    glClearColor(0.f, 0.f, 0.f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double a = 1.5 * static_cast<double>(W) / H;
    glOrtho(-a, a, -1.5, 1.5, -30.0, 20.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void read_frame_rgb(int W, int H, std::vector<std::uint8_t>& pixels) {
    if (W <= 0 || H <= 0) {
        pixels.clear();
        return;
    }
    // Rows of 3 * W bytes are packed back to back: with the default alignment of 4 a width like
    // 1111 would pad every row and skew the picture.
    pixels.assign(static_cast<std::size_t>(W) * static_cast<std::size_t>(H) * 3, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
}

void Render_new_viz(const RenderState& s, RenderOutputs& out) {
    out.strip_counter = 0;
    out.opengl_captured = false;
    setup_view_projection(s.W, s.H);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The 2D layers draw in painter's order.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LINE_SMOOTH);

    draw_background(s);
    if (s.show_traces) {
        draw_bookmarks(s, out);
        draw_trace_strips(s);
        draw_traces(s, out);
        draw_white_lines(s);
        draw_horiz_lines(s);
        draw_trace_texts(s, out);
        draw_time_strip(s);
        if (s.bar_shown) {
            draw_bar(s, out);
            draw_trace_control(s, out);
        }
        draw_open_panel(s, out);
    }
    draw_corner_buttons(s, out);
    draw_audio_strip(s);
    draw_network(s);
    if (s.navigator.enabled) draw_navigator(s, out);
    draw_slots(s, out);
    draw_orientation_scene(s.orientation_scene, s.W, s.H);
    draw_settings_menu(s, out);
    draw_dr_panel(s, out);
    draw_selector_ring(s);
    if (!s.help_line.empty()) {
        Batch t;
        draw_text(s, out, t, s.help_line, -1.5 * s.W / std::max(s.H, 1) + 0.05, -1.44, readable_text_height(0.05, s.H));
        t.flush({1, 1, 1, 1});
    }
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);

    if (s.read_pixels) {
        glFinish();
        read_frame_rgb(s.W, s.H, out.pixels);
        out.opengl_captured = true;
    }
}

}  // namespace vekt
