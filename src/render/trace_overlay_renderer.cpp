#include "render/trace_overlay_renderer.h"

#include <GL/gl.h>

#include <algorithm>
#include <string_view>

#include "frame/stroke_text.h"

namespace vekt {

namespace {

constexpr double glyph_advance = 21.0;  // font units per character cell
constexpr double glyph_height = 30.0;
// Top edge of the value box, scene y: just below the view's top (1.5), right of the corner buttons.
constexpr double value_box_top = 1.49;

double text_width(std::string_view text, double height) {
    return static_cast<double>(text.size()) * glyph_advance * height / glyph_height;
}

// Appends the strokes of `text` as GL_LINES vertices, `height` scene units for the cap height.
void text_lines(const StrokeFont& font, std::string_view text, double x, double y, double height,
                std::vector<float>& v) {
    if (font.font_array_data.empty()) return;
    const double k = height / glyph_height;
    for (std::int32_t g : text_to_drawn_glyphs(text)) {
        const std::int32_t* r = font.font_array_data.data() + font.font_jump[static_cast<std::size_t>(g)];
        const int n = r[0];
        const std::int32_t* pts = r + 1 + n;
        for (int st = 0; st < n; ++st) {
            const int np = r[1 + st];
            for (int p = 0; p + 1 < np; ++p) {
                v.push_back(static_cast<float>(x + pts[2 * p] * k));
                v.push_back(static_cast<float>(y + pts[2 * p + 1] * k));
                v.push_back(static_cast<float>(x + pts[2 * p + 2] * k));
                v.push_back(static_cast<float>(y + pts[2 * p + 3] * k));
            }
            pts += 2 * np;
        }
        x += glyph_advance * k;
    }
}

void draw_lines(const std::vector<float>& v, const std::array<float, 4>& c) {
    if (v.empty()) return;
    glColor4f(c[0], c[1], c[2], c[3]);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, v.data());
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(v.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
}

void draw_rect(double x0, double y0, double x1, double y1, const std::array<float, 4>& c) {
    const float q[8] = {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y0),
                        static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x0), static_cast<float>(y1)};
    glColor4f(c[0], c[1], c[2], c[3]);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, q);
    glDrawArrays(GL_QUADS, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Texts gathered per colour and drawn with one call per colour: a frame shows dozens of short
// texts, and a software GL spends far longer setting up each small draw than drawing its lines.
class TextBatch {
public:
    void add(const StrokeFont& font, std::string_view t, double x, double y, double h, const std::array<float, 4>& c) {
        auto it = std::find_if(runs_.begin(), runs_.begin() + static_cast<std::ptrdiff_t>(used_),
                               [&](const Run& r) { return r.colour == c; });
        if (it == runs_.begin() + static_cast<std::ptrdiff_t>(used_)) {
            if (used_ == runs_.size()) runs_.emplace_back();
            it = runs_.begin() + static_cast<std::ptrdiff_t>(used_++);
            it->colour = c;
            it->v.clear();
        }
        text_lines(font, t, x, y, h, it->v);
    }
    // Draws what was gathered, in the order the colours first appeared.
    void flush() {
        for (std::size_t k = 0; k < used_; ++k) draw_lines(runs_[k].v, runs_[k].colour);
        used_ = 0;
    }

private:
    struct Run {
        std::array<float, 4> colour{};
        std::vector<float> v;
    };
    std::vector<Run> runs_;  // kept with their buffers from frame to frame
    std::size_t used_ = 0;
};

void text(const RenderState& s, RenderOutputs& out, TextBatch& batch, std::string_view t, double x, double y, double h,
          const std::array<float, 4>& c) {
    if (s.font == nullptr || t.empty()) return;
    batch.add(*s.font, t, x, y, h, c);
    out.strip_counter += 1;
}

}  // namespace

void draw_trace_strips(const RenderState& s) {
    const auto& strips = s.trace_overlay.strips;
    if (strips.empty()) return;
    const TraceGeometry g = trace_geometry(s);
    // A band narrower than a pixel is widened to one pixel so single samples stay visible.
    const double pixel = 3.0 / std::max(s.H, 1);
    std::vector<float> v;
    std::vector<float> c;
    v.reserve(strips.size() * 8);
    c.reserve(strips.size() * 16);
    for (const StripQuad& q : strips) {
        double x0 = g.scene_x(q.x0), x1 = g.scene_x(q.x1);
        if (x1 - x0 < pixel) x1 = x0 + pixel;
        const float xs[4] = {static_cast<float>(x0), static_cast<float>(x1), static_cast<float>(x1), static_cast<float>(x0)};
        const float ys[4] = {q.y_bottom, q.y_bottom, q.y_top, q.y_top};
        for (int k = 0; k < 4; ++k) {
            v.push_back(xs[k]);
            v.push_back(ys[k]);
            const auto& col = k < 2 ? q.bottom : q.top;
            c.insert(c.end(), col.begin(), col.end());
        }
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, v.data());
    glColorPointer(4, GL_FLOAT, 0, c.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(v.size() / 2));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void draw_trace_texts(const RenderState& s, RenderOutputs& out) {
    const TraceOverlayDraw& o = s.trace_overlay;
    const TraceGeometry g = trace_geometry(s);
    const std::int64_t L = s.Left_extreme_value, R = s.Right_extreme_value;
    const double x_left = g.scene_x(-2.0), x_right = g.scene_x(2.0);
    thread_local TextBatch batch;

    // Text heights are scene units (a view height is 3), so they grow with the view and the
    // screen's pixel ratio: 0.05 is 14 device pixels on a view 840 pixels high. A shorter view
    // keeps them 12 pixels high (`k`); the captions' lines were spaced for that height.
    const double k = readable_text_scale(s.H);
    for (const TraceCaptionDraw& c : o.captions)
        text(s, out, batch, c.text, x_left + 0.02, c.y + 0.015, 0.05 * k, c.colour);

    batch.flush();

    // The white lines' times stand above the band: the left line's, the right line's, then the
    // difference, `gap` apart.
    const double time_y = s.white_lines_end1 + 0.02, time_h = 0.05 * k, gap = 0.07 * k;

    // The value box: one line per value, caption then the readings at the left and right lines.
    // It hangs from the top right of the view in one column as narrow as its longest caption and
    // readings, so the traces' left two thirds or more stay clear; only where that column would
    // reach down into the white lines' band (a view too short for it) do the lines run on in
    // further columns side by side, as many as the traces' width holds. Lines are 1.3 text
    // heights apart, room for the descenders. The backdrop lies behind each text alone, a line
    // high, so the background and traces show between captions and readings.
    if (!o.values.empty()) {
        const double h = readable_text_height(0.045, s.H), kb = h / 0.045;
        const double line = 1.3 * h, pad = 0.01 * kb, gap = 0.025 * kb;
        std::size_t cap = 0, val = 0;
        for (const ValueLineDraw& v : o.values) {
            cap = std::max(cap, v.caption.size());
            val = std::max({val, v.left.size(), v.right.size()});
        }
        const double cap_w = text_width(std::string(cap, 'x'), h), val_w = text_width(std::string(val, 'x'), h);
        const double width = cap_w + 2 * val_w + 2 * gap + 2 * pad;
        const std::size_t n = o.values.size();
        const double room = value_box_top - s.white_lines_end1;
        std::size_t columns = 1;
        const auto lines_per_column = [&](std::size_t c) { return (n + c - 1) / c; };
        while (columns < n && line * static_cast<double>(lines_per_column(columns)) > room &&
               static_cast<double>(columns + 1) * width <= x_right - x_left)
            ++columns;
        const std::size_t rows = lines_per_column(columns);
        const double x0 = x_right - static_cast<double>(columns) * width - 0.02;
        const auto backed = [&](const std::string& t, double x, double y, const std::array<float, 4>& colour) {
            if (t.empty()) return;
            draw_rect(x - pad, y - 0.25 * h, x + text_width(t, h) + pad, y + 1.05 * h, o.box_backdrop);
            text(s, out, batch, t, x, y, h, colour);
        };
        for (std::size_t i = 0; i < n; ++i) {
            const ValueLineDraw& v = o.values[i];
            const double x = x0 + static_cast<double>(i / rows) * width + pad;
            const double y = value_box_top - line * static_cast<double>(i % rows) - 1.05 * h;
            backed(v.caption, x, y, v.colour);
            backed(v.left, x + cap_w + gap, y, {1, 1, 1, 1});
            backed(v.right, x + cap_w + val_w + 2 * gap, y, {1, 1, 1, 1});
        }
        batch.flush();
    }

    // The times, drawn over the box where it reaches down to them.
    if (R >= L && s.target_events > 0) {
        const double xa = g.scene_x(trace_x(L + s.values_slider_value, L, R));
        const double xb = g.scene_x(trace_x(L + s.values2_slider_value, L, R));
        const std::array<float, 4> white{1, 1, 1, 1};
        text(s, out, batch, o.left_time, xa - text_width(o.left_time, time_h) / 2, time_y, time_h, white);
        text(s, out, batch, o.right_time, xb - text_width(o.right_time, time_h) / 2, time_y + gap, time_h, white);
        text(s, out, batch, o.time_delta, (xa + xb) / 2 - text_width(o.time_delta, time_h) / 2, time_y + 2 * gap,
             time_h, {1, 1, 0.6f, 1});
    }
    batch.flush();
}

}  // namespace vekt
