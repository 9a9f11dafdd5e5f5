#include "view/render/slot_scene_renderer.h"

#include <GL/gl.h>

namespace vekt {

void draw_slot_axes(const Visualisation& v) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(v.desk_x, v.desk_y, 0.0);
    glMultMatrixf(v.rotation.data());
    const double r = v.size;
    glScaled(r, r, r);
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

}  // namespace vekt
