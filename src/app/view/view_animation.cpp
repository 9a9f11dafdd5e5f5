#include "app/view/view_animation.h"

#include "app/common/workbench.h"
#include "app/kinds/dot_plot_actions.h"
#include "app/kinds/sky_sphere_actions.h"
#include "channels/quaternion_orient.h"

namespace vekt {

void start_reset_animation(Visualisation& v) {
    v.reset_start_rotation = v.rotation;
    v.reset_steps_left = reset_animation_steps;
    v.resetting = true;
}

namespace {

// Step k of n turns the slot from the orientation at the reset by k / n of the way to the
// identity (home), along the great arc of the two quaternions; the last step lands on it exactly.
void step_reset(Visualisation& v) {
    const int k = reset_animation_steps - v.reset_steps_left + 1;
    --v.reset_steps_left;
    if (v.reset_steps_left <= 0) {
        v.rotation = identity_mat4;
        v.reset_steps_left = 0;
        v.resetting = false;
    } else {
        Quat from{}, step{};
        Mat4 turned = identity_mat4;
        const Quat home{0, 0, 0, 1};
        quat_rotate_to_ortho_quat(v.reset_start_rotation, from, home, step, turned,
                                  static_cast<float>(k) / static_cast<float>(reset_animation_steps));
        v.rotation = turned;
    }
    v.rotation_last = v.rotation;
    v.rotation_at_press = v.rotation;
}

}  // namespace

bool step_view_animations(Workbench& wb) {
    bool running = step_kmeans_honing(wb);
    running = step_sky_sphere_tiling(wb) || running;
    for (int i = 0; i < wb.vis.myVizCreated; ++i) {
        Visualisation& v = wb.vis.myViz[static_cast<std::size_t>(i)];
        if (v.reset_steps_left <= 0) continue;
        step_reset(v);
        wb.requests.opengl_state_change = true;
        running = running || v.reset_steps_left > 0;
    }
    return running;
}

}  // namespace vekt
