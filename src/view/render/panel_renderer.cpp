/*
 * Draws the open panel and the corner buttons as flat quads, outlines and stroke-font text. Both
 * entry points return at once when their part is hidden or the panel state is null. Otherwise they
 * sort the shapes into one batch per colour and send the batches in a fixed order, fills before
 * outlines and text. They set no matrices, so they need a current context with the caller's
 * transform in place, and they share only the text counter in the outputs.
 */
#include "view/render/panel_renderer.h"
#include "view/stroke_text.h"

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

// Each byte takes a full cell: ten characters at height 0.03 are 10 * 21 * 0.03 / 30 = 0.21 wide.
// Strokes::text advances by the same ratio, so measured and drawn width agree as long as one byte
// gives one glyph.
double text_width(std::string_view text, double height) {
    return static_cast<double>(text.size()) * glyph_advance * height / glyph_height;
}

// Lines and quads of one colour, drawn with one call each.
struct Strokes {
    // Flat x, y pairs, two vertices per line and four per quad, so size() / 2 is the vertex count.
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
    void text(const RenderState& s, RenderOutputs& out, std::string_view t, double x, double y, double height) {
        // Without a font or a text nothing is queued and the counter stays as it is.
        if (s.font == nullptr || s.font->font_array_data.empty() || t.empty()) return;
        // Scene units per font unit: a height of 0.03 gives 0.001.
        const double k = height / glyph_height;
        for_each_stroke_segment(*s.font, t, x, y, k, glyph_advance * k,
                                [this](double x0, double y0, double x1, double y1) { line(x0, y0, x1, y1); });
        out.strip_counter += 1;
    }
    // The pointers refer to the vectors themselves and are read during glDrawArrays, so the
    // vectors may be cleared only after both calls. No buffer may be bound to GL_ARRAY_BUFFER, or
    // the pointers would count as offsets into it. Afterwards the batch is empty and can be filled
    // again.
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
    // An empty TextField stays empty; other boxes fall back to their number.
    if (!st.text.empty() || w.pattern == WidgetPattern::TextField) return st.text;
    const double v = st.value;
    // Whole values lose their decimals: 12.0 shows as 12, while 0.5 shows as 0.500000.
    if (v == std::trunc(v)) return std::to_string(static_cast<long long>(v));
    return std::to_string(v);
}

}  // namespace

void draw_open_panel(const RenderState& s, RenderOutputs& out) {
    if (!s.panel_open || s.panels == nullptr) return;
    const PanelState& p = *s.panels;
    // The backdrop covers every shown widget of the panel, with a margin.
    WidgetRect all{1e9, 1e9, -1e9, -1e9};
    bool any = false;
    for (const PanelWidget& w : panel_widgets()) {
        if (w.panel != s.open_panel || !panel_widget_shown(w, s.panel_pages)) continue;
        const WidgetRect r = panel_widget_rect(w);
        all = {std::min(all.x0, r.x0), std::min(all.y0, r.y0), std::max(all.x1, r.x1), std::max(all.y1, r.y1)};
        any = true;
    }
    // With no widget shown, the rectangle is still inside out and must not be drawn.
    if (!any) return;
    Strokes back, on, hover, editing, outline, captions, values;
    back.quad({all.x0 - 0.04, all.y0 - 0.04, all.x1 + 0.04, all.y1 + 0.04});
    back.flush(backdrop);
    constexpr double text_h = 0.035;
    for (const PanelWidget& w : panel_widgets()) {
        if (w.panel != s.open_panel || !panel_widget_shown(w, s.panel_pages)) continue;
        // The state is found by the widget's number, not by its place in the list.
        const PanelWidgetState& st = p.w[static_cast<std::size_t>(w.number)];
        const WidgetRect r = panel_widget_rect(w);
        // Hover wins over editing and editing over the on state, so a widget gets at most one
        // fill.
        if (p.hovered == w.number) hover.quad(r);
        else if (st.editing) editing.quad(r);
        else if (has_on_state(w.pattern) && st.state) on.quad(r);
        outline.rect(r);
        // A widget 0.03 high gets text of 0.024; from about 0.044 upwards the cap of 0.035
        // applies.
        const double h = std::min(text_h, (r.y1 - r.y0) * 0.8);
        const std::string_view caption = w.caption;
        if (w.box) {
            const std::string t = box_text(w, st);
            values.text(s, out, t, r.x0 + 0.01, r.y0 + (r.y1 - r.y0 - h) / 2, h);
            // A box's caption stands above it.
            captions.text(s, out, caption, r.x0, r.y1 + 0.01, text_h * 0.8);
        } else if (!caption.empty()) {
            const double tw = text_width(caption, h);
            const double cy = w.y - h / 2;
            // A caption that fits is centred in its button, else it stands to the right of it.
            if (tw <= r.x1 - r.x0) captions.text(s, out, caption, w.x - tw / 2, cy, h);
            else captions.text(s, out, caption, r.x1 + 0.02, cy, h);
        }
    }
    // Fills go out first, so that outlines, captions and values are drawn after them.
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
    Strokes hover, outline, labels;
    const auto cells = corner_cells();
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const double cx = corner_centre_x(static_cast<int>(k), s.W, H);
        const WidgetRect r{cx - 0.03, corner_centre_y - 0.03, cx + 0.03, corner_centre_y + 0.03};
        // The position in the list is the button's identity, so a value outside the list
        // highlights none.
        if (p.hovered_corner == static_cast<int>(k)) hover.quad(r);
        outline.rect(r);
        const double h = 0.03;
        const std::string_view label = cells[k].label;
        labels.text(s, out, label, cx - text_width(label, h) / 2, corner_centre_y - h / 2, h);
    }
    hover.flush(hover_colour);
    outline.flush(outline_colour);
    labels.flush(caption_colour);
}

}  // namespace vekt
