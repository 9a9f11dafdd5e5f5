#include "render/panel_renderer.h"
#include "frame/stroke_text.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace vekt {

namespace {

using Colour = std::array<float, 4>;

constexpr double glyph_advance = 21.0;  // font units per character cell
constexpr double glyph_height = 30.0;

// The panel's colours: widgets grey, a widget that is on green, the hovered one blue, a field
// being edited amber, captions light.
constexpr Colour backdrop{0.05f, 0.05f, 0.1f, 0.85f};
constexpr Colour outline_colour{0.6f, 0.6f, 0.6f, 1};
constexpr Colour on_colour{0.1f, 0.55f, 0.1f, 1};
constexpr Colour hover_colour{0.25f, 0.25f, 0.85f, 1};
constexpr Colour editing_colour{0.6f, 0.45f, 0.05f, 1};
constexpr Colour caption_colour{0.9f, 0.9f, 0.9f, 1};
constexpr Colour value_colour{1, 1, 0.6f, 1};

// Lines and quads of one colour, drawn with one call each.
struct Strokes {
    std::vector<float> lines, quads;
    void line(double x0, double y0, double x1, double y1) {
        lines.insert(lines.end(), {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1)});
    }
    void rect(const WidgetRect& r) {
        line(r.x0, r.y0, r.x1, r.y0);
        line(r.x1, r.y0, r.x1, r.y1);
        line(r.x1, r.y1, r.x0, r.y1);
        line(r.x0, r.y1, r.x0, r.y0);
    }
    void quad(const WidgetRect& r) {
        quads.insert(quads.end(), {static_cast<float>(r.x0), static_cast<float>(r.y0), static_cast<float>(r.x1),
                                   static_cast<float>(r.y0), static_cast<float>(r.x1), static_cast<float>(r.y1),
                                   static_cast<float>(r.x0), static_cast<float>(r.y1)});
    }
    // A text `height` scene units high with glyphs `narrow` times as wide as they are high
    // (1: as the font draws them).
    void text(const RenderState& s, RenderOutputs& out, std::string_view t, double x, double y, double height,
              double narrow = 1.0) {
        if (s.font == nullptr || s.font->font_array_data.empty() || t.empty()) return;
        const double k = height / glyph_height;
        for_each_stroke_segment(*s.font, t, x, y, k * narrow, k, glyph_advance * k * narrow,
                                [this](double x0, double y0, double x1, double y1) { line(x0, y0, x1, y1); });
        out.strip_counter += 1;
    }
    void flush(const Colour& c) {
        glColor4f(c[0], c[1], c[2], c[3]);
        glEnableClientState(GL_VERTEX_ARRAY);
        if (!quads.empty()) {
            glVertexPointer(2, GL_FLOAT, 0, quads.data());
            glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(quads.size() / 2));
        }
        if (!lines.empty()) {
            glLineWidth(1.f);
            glVertexPointer(2, GL_FLOAT, 0, lines.data());
            glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size() / 2));
        }
        glDisableClientState(GL_VERTEX_ARRAY);
        lines.clear();
        quads.clear();
    }
};

bool has_on_state(WidgetPattern p) {
    return p == WidgetPattern::CheckButton || p == WidgetPattern::Tab || p == WidgetPattern::Choice ||
           p == WidgetPattern::SliderBar;
}

// What a box shows: the text being typed or last typed, or the number it holds.
std::string box_text(const PanelWidget& w, const PanelWidgetState& st) {
    if (!st.text.empty() || w.pattern == WidgetPattern::TextField) return st.text;
    const double v = st.value;
    if (v == std::trunc(v)) return std::to_string(static_cast<long long>(v));
    return std::to_string(v);
}

}  // namespace

void draw_open_panel(const RenderState& s, RenderOutputs& out) {
    if (!s.panel_open || s.panels == nullptr) return;
    const PanelState& p = *s.panels;
    const int H = std::max(s.H, 1);
    // The panel is laid out in layout units and drawn through its frame: every place below goes
    // through f, every text stands f.ky times its layout height, its glyphs narrowed by kx / ky.
    const CellFrame f = panel_frame(s.open_panel, s.W, H);
    const double narrow = f.kx / f.ky;
    // The backdrop covers every shown widget of the panel and its caption, with a margin.
    WidgetRect all{1e9, 1e9, -1e9, -1e9};
    auto add = [&all](double x0, double y0, double x1, double y1) {
        all = {std::min(all.x0, x0), std::min(all.y0, y0), std::max(all.x1, x1), std::max(all.y1, y1)};
    };
    bool any = false;
    for (const PanelWidget& w : panel_widgets()) {
        if (w.panel != s.open_panel || !panel_widget_shown(w, s.panel_pages)) continue;
        const WidgetRect r = panel_widget_layout_rect(w);
        add(r.x0, r.y0, r.x1, r.y1);
        const CaptionPlace c = panel_caption_place(w);
        if (c.height > 0) add(c.x, c.y, c.x + c.width, c.y + c.height);
        any = true;
    }
    if (!any) return;
    Strokes back, on, hover, editing, outline, captions, values;
    back.quad({f.x(all.x0 - 0.04), f.y(all.y0 - 0.04), f.x(all.x1 + 0.04), f.y(all.y1 + 0.04)});
    back.flush(backdrop);
    for (const PanelWidget& w : panel_widgets()) {
        if (w.panel != s.open_panel || !panel_widget_shown(w, s.panel_pages)) continue;
        const PanelWidgetState& st = p.w[static_cast<std::size_t>(w.number)];
        const WidgetRect l = panel_widget_layout_rect(w);
        const WidgetRect r = panel_widget_rect(w, s.W, H);
        if (p.hovered == w.number) hover.quad(r);
        else if (st.editing) editing.quad(r);
        else if (has_on_state(w.pattern) && st.state) on.quad(r);
        outline.rect(r);
        if (w.box) {
            // The value fills the box's height; its glyphs no wider than the box's characters.
            const double h = std::min(panel_text_height, (l.y1 - l.y0) * 0.8);
            const double fit = std::min(1.0, w.char_w / panel_text_width(1, h));
            values.text(s, out, box_text(w, st), f.x(l.x0 + 0.01), f.y(l.y0 + (l.y1 - l.y0 - h) / 2), h * f.ky,
                        narrow * fit);
        }
        const CaptionPlace c = panel_caption_place(w);
        if (c.height > 0) captions.text(s, out, w.caption, f.x(c.x), f.y(c.y), c.height * f.ky, narrow);
    }
    on.flush(on_colour);
    editing.flush(editing_colour);
    hover.flush(hover_colour);
    outline.flush(outline_colour);
    captions.flush(caption_colour);
    values.flush(value_colour);
}

void draw_corner_buttons(const RenderState& s, RenderOutputs& out) {
    if (!s.corners_shown || s.panels == nullptr) return;
    const PanelState& p = *s.panels;
    const int H = std::max(s.H, 1);
    const double cy = corner_centre_y(s.W, H), half = corner_drawn_half(s.W, H);
    const double h = corner_label_height * corner_frame(s.W, H).ky;
    Strokes hover, outline, labels;
    const auto cells = corner_cells();
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const double cx = corner_centre_x(static_cast<int>(k), s.W, H);
        const WidgetRect r{cx - half, cy - half, cx + half, cy + half};
        if (p.hovered_corner == static_cast<int>(k)) hover.quad(r);
        outline.rect(r);
        const std::string_view label = cells[k].label;
        labels.text(s, out, label, cx - panel_text_width(label.size(), h) / 2, cy - h / 2, h);
    }
    hover.flush(hover_colour);
    outline.flush(outline_colour);
    labels.flush(caption_colour);
}

}  // namespace vekt
