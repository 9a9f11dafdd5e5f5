/*
 * Draws a slot's axes, its track scene and the orientation scene with immediate-mode OpenGL. Each
 * entry point pushes a model-view matrix, hands draw records to the helpers in a fixed order and
 * pops the matrix again. The helpers for points, lines, meshes and graphs first cut the requested
 * range to what the arrays hold, so a count that is too large cannot read past their end. Those
 * that change point size or line width set it back to 1, while the current colour stays as last
 * set.
 */
#include "render/slot_scene_renderer.h"

#include <GL/gl.h>

#include <algorithm>
#include <span>

#include "frame/stroke_text.h"

namespace vekt {

namespace {

// The slot's model transform: moved to its centre, turned, scaled by its size.
void push_slot_transform(const Visualisation& v) {
    // The caller owes one glPopMatrix for this push. GL applies the last call to a vertex first,
    // so a point is scaled, then turned, then moved: with size 0.5, no rotation and desk_x 2, the
    // point (1, 0, 0) lands at x = 2.5.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(v.desk_x, v.desk_y, 0.0);
    glMultMatrixf(v.rotation.data());
    const double r = v.size;
    glScaled(r, r, r);
}

// The points [first, first + count) that both arrays hold; a long track every n-th point, so
// that a frame never sends more than track_points_drawn_max of them.
void draw_points(const TrackPointsDraw& p) {
    // With one colour for the track, four floats are enough for every point, and fewer mean
    // nothing is drawn. Otherwise the shorter array decides: 30 coordinates and 32 colour floats
    // give min(10, 8) = 8 points.
    const std::int64_t held = p.one_colour ? (p.colours.size() < 4 ? 0 : static_cast<std::int64_t>(p.points.size() / 3))
                                           : std::min<std::int64_t>(static_cast<std::int64_t>(p.points.size() / 3),
                                                                    static_cast<std::int64_t>(p.colours.size() / 4));
    const std::int64_t first = std::max<std::int64_t>(p.first, 0);
    // A negative first was raised to 0 without shortening the count: first -5 with count 10 draws
    // points 0 to 9.
    const std::int64_t last = std::min<std::int64_t>(first + std::max(p.count, 0), held);
    if (last <= first) return;
    const std::int64_t stride = track_points_stride(last - first);
    const double* xyz = p.points.data();
    const float* c = p.colours.data();
    // GL rejects a size of zero or less, and the size cannot be changed between glBegin and glEnd.
    glPointSize(std::max(p.point_size, 1.f));
    glBegin(GL_POINTS);
    for (std::int64_t i = first; i < last; i += stride) {
        const float* ci = p.one_colour ? c : c + 4 * i;
        glColor4f(ci[0], ci[1], ci[2], ci[3]);
        glVertex3d(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    }
    glEnd();
    glPointSize(1.f);
}

// Whole triangles that both arrays hold.
void draw_mesh(const TrackMeshDraw& m) {
    // Dividing and multiplying by 3 drops a partial triangle at the end: 11 positions with 10
    // colours leave 9 vertices.
    const std::size_t vertices = std::min(m.vertices.size() / 3, m.colours.size() / 4) / 3 * 3;
    if (vertices == 0) return;
    const double* xyz = m.vertices.data();
    const double* c = m.colours.data();
    if (m.depth_tested) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    }
    glBegin(GL_TRIANGLES);
    for (std::size_t i = 0; i < vertices; ++i) {
        glColor4d(c[4 * i], c[4 * i + 1], c[4 * i + 2], c[4 * i + 3]);
        glVertex3d(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    }
    glEnd();
    // What is drawn after a depth-tested mesh paints over it in call order, even where it lies
    // behind.
    if (m.depth_tested) glDisable(GL_DEPTH_TEST);
}

void box_vertex(const SceneBox& b, double x, double y, double z) { glVertex3d(b.x + b.hw * x, b.y + b.hh * y, z); }

void draw_lines(const TrackLinesDraw& l) {
    // Numbers per line, two ends each: dims 3 and colour_dims 4 give 6 and 8. Both must be above
    // zero, since they divide the array sizes below.
    const auto per_line = static_cast<std::size_t>(2 * l.dims), per_colour = static_cast<std::size_t>(2 * l.colour_dims);
    const std::int64_t held = std::min<std::int64_t>(static_cast<std::int64_t>(l.ends.size() / per_line),
                                                     static_cast<std::int64_t>(l.colours.size() / per_colour));
    const std::int64_t last = std::min<std::int64_t>(std::max(l.count, 0), held);
    if (last <= 0) return;
    const std::int64_t stride = std::max<std::int64_t>({l.stride, 1, l.every_line ? 1 : track_points_stride(last)});
    glLineWidth(std::max(l.width, 1.f));
    glBegin(GL_LINES);
    for (std::int64_t i = 0; i < last; i += stride) {
        const double* e = l.ends.data() + static_cast<std::size_t>(i) * per_line;
        const float* c = l.colours.data() + static_cast<std::size_t>(i) * per_colour;
        for (int end = 0; end < 2; ++end) {
            const float* ce = c + end * l.colour_dims;
            // Three-component colours share the record's alpha.
            glColor4f(ce[0], ce[1], ce[2], l.colour_dims == 4 ? ce[3] : l.alpha);
            const double* p = e + end * l.dims;
            box_vertex(l.box, p[0], p[1], l.dims == 3 ? p[2] : 0.0);
        }
    }
    glEnd();
    glLineWidth(1.f);
}

void draw_graph(const TrackGraphDraw& g) {
    const std::int64_t held = static_cast<std::int64_t>(g.points.size() / 2);
    const std::int64_t first = std::max<std::int64_t>(g.first, 0);
    const std::int64_t last = std::min<std::int64_t>(first + std::max(g.count, 0), held);
    if (last <= first || g.colours.size() < 4) return;
    // Separate points take colours by absolute index, not counted from first, so the array must
    // reach last. A short one drops the whole graph instead of shortening it: last = 10 needs 40
    // floats. A strip uses only the first four.
    if (!g.strip && g.colours.size() < static_cast<std::size_t>(4 * last)) return;
    glPointSize(std::max(g.size, 1.f));
    glLineWidth(std::max(g.size, 1.f));
    glBegin(g.strip ? GL_LINE_STRIP : GL_POINTS);
    for (std::int64_t i = first; i < last; ++i) {
        const float* c = g.colours.data() + (g.strip ? 0 : 4 * i);
        glColor4f(c[0], c[1], c[2], c[3]);
        box_vertex(g.box, g.points[static_cast<std::size_t>(2 * i)], g.points[static_cast<std::size_t>(2 * i + 1)], 0.0);
    }
    glEnd();
    glPointSize(1.f);
    glLineWidth(1.f);
}

// Each text's strokes as lines, flat in the x-y plane or standing in the x-z plane.
void draw_texts(std::span<const TrackText> texts, const StrokeFont* font) {
    if (texts.empty() || font == nullptr || font->font_array_data.empty()) return;
    glLineWidth(1.f);
    glBegin(GL_LINES);
    for (const TrackText& t : texts) {
        glColor4f(t.colour[0], t.colour[1], t.colour[2], t.colour[3]);
        // Glyphs are 30 font units high and 21 apart: height 0.6 gives k = 0.02 and an advance of
        // 0.42.
        const double k = t.height / 30.0;
        for_each_stroke_segment(*font, t.text, 0.0, 0.0, k, 21.0 * k, [&t](double x0, double y0, double x1, double y1) {
            if (t.upright) {
                glVertex3d(t.x + x0, t.y, t.z + y0);
                glVertex3d(t.x + x1, t.y, t.z + y1);
            } else {
                glVertex3d(t.x + x0, t.y + y0, t.z);
                glVertex3d(t.x + x1, t.y + y1, t.z);
            }
        });
    }
    glEnd();
}

}  // namespace

void draw_orientation_scene(const OrientationSceneDraw& d, int W, int H) {
    if (!d.shown) return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(orientation_scene_centre_x(d.horiz, W, H), orientation_scene_centre_y(d.vert), 0.0);
    // Its own depth: whatever the slots left in the buffer does not hide it.
    glClear(GL_DEPTH_BUFFER_BIT);
    draw_mesh({d.vertices, d.colours, true});
    TrackLinesDraw rings;
    rings.ends = d.ring_ends;
    rings.colours = d.ring_colours;
    // Six numbers count as one segment, so 72 give 12. Thinning is turned off below because
    // skipped segments would leave gaps in the rings.
    rings.count = static_cast<std::int32_t>(d.ring_ends.size() / 6);
    rings.every_line = true;
    rings.width = 2.f;
    draw_lines(rings);
    glPopMatrix();
}

// The axes run from the origin to 1 in slot units, so the slot's transform makes them as long as
// its size.
void draw_slot_axes(const Visualisation& v) {
    push_slot_transform(v);
    glLineWidth(3.f);
    glBegin(GL_LINES);
    for (int a = 0; a < 3; ++a) {
        glColor4f(slot_axis_colours[a][0], slot_axis_colours[a][1], slot_axis_colours[a][2], 1.f);
        glVertex3d(0.0, 0.0, 0.0);
        glVertex3d(a == 0 ? 1.0 : 0.0, a == 1 ? 1.0 : 0.0, a == 2 ? 1.0 : 0.0);
    }
    glEnd();
    glLineWidth(1.f);
    glPopMatrix();
}

// The early return comes before the push, which keeps the matrix stack balanced. The histogram's
// extra scale multiplies the slot's transform, so it shrinks everything drawn below, texts
// included, until the pop.
void draw_track_scene(const Visualisation& v, const TrackSceneDraw& d, const StrokeFont* font) {
    if (!d.shown) return;
    push_slot_transform(v);
    // The 1D/2D histogram's grid fills the middle of the slot, where the pointer finds its cells.
    if (v.kind == VisKind::Histogram) glScaled(hist_grid_half, hist_grid_half, hist_grid_half);
    // The order is the layering: once a depth-tested terrain has been drawn, each later item
    // covers the earlier ones, with the texts on top.
    draw_mesh(d.terrain);
    draw_points(d.shadow);
    draw_lines(d.curtain);
    draw_lines(d.profile);
    draw_points(d.track);
    draw_points(d.overlay);
    draw_lines(d.hairs);
    draw_graph(d.error_bearing);
    draw_graph(d.error_range);
    draw_graph(d.speed_plot);
    draw_texts(d.texts, font);
    glPopMatrix();
}

}  // namespace vekt
