#include "view/render/slot_scene_renderer.h"

#include <GL/gl.h>

#include <algorithm>

namespace vekt {

namespace {

// The slot's model transform: moved to its centre, turned, scaled by its size.
void push_slot_transform(const Visualisation& v) {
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
    const std::int64_t held = std::min<std::int64_t>(static_cast<std::int64_t>(p.points.size() / 3),
                                                     static_cast<std::int64_t>(p.colours.size() / 4));
    const std::int64_t first = std::max<std::int64_t>(p.first, 0);
    const std::int64_t last = std::min<std::int64_t>(first + std::max(p.count, 0), held);
    if (last <= first) return;
    const std::int64_t stride = track_points_stride(last - first);
    const double* xyz = p.points.data();
    const float* c = p.colours.data();
    glPointSize(std::max(p.point_size, 1.f));
    glBegin(GL_POINTS);
    for (std::int64_t i = first; i < last; i += stride) {
        glColor4f(c[4 * i], c[4 * i + 1], c[4 * i + 2], c[4 * i + 3]);
        glVertex3d(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    }
    glEnd();
    glPointSize(1.f);
}

}  // namespace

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

void draw_track_scene(const Visualisation& v, const TrackSceneDraw& d) {
    if (!d.shown) return;
    push_slot_transform(v);
    draw_points(d.track);
    draw_points(d.overlay);
    glPopMatrix();
}

}  // namespace vekt
