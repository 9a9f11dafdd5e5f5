/*
 * Fills the control table with the controls of the "3 Dimensions" page and four buttons of the
 * view. Plain controls are added straight from their builder call, while the trace box and the two
 * white-line sliders are first given a mirror, a bound settings member, and marked as watched. The
 * sliders also get a reaction.
 */
#include <tuple>

#include "store/mirrors.h"
#include "ui/control_access.h"
#include "ui/control_areas.h"
#include "vis/trace_window_actions.h"

namespace vekt {

void add_view_controls(ControlTable& t) {
    const std::string page = "3 Dimensions";
    add_if_absent(t, text_box("opengl_3d_width", "View width", page, "1111"));
    add_if_absent(t, text_box("opengl_3d_height", "View height", page, "500"));
    add_if_absent(t, text_box("opengl_autorotate_max_frames", "Autospin frames", page, "10000"));
    add_if_absent(t, text_box("opengl_polling_interval", "Render interval (ms)", page, "30"));
    add_if_absent(t, text_box("opengl_autospin_x_tb", "Autospin x", page, "0.2"));
    add_if_absent(t, text_box("opengl_autospin_y_tb", "Autospin y", page, "0.2"));
    add_if_absent(t, text_box("opengl_autospin_z_tb", "Autospin z", page, "0.2"));
    add_if_absent(t, check_box("capture_opengl_immediate_cb", "Save captured image", page, true));
    add_if_absent(t, check_box("capture_opengl_invert_immediate_cb", "Invert captured colours", page, false));
    ControlDef traces = check_box("enable_2d_trace_cb", "2D trace in 3D enable? (debug)", page, true);
    // The box is built as checked and the bound member also starts as true; change the two
    // defaults together, or the setting and the box may disagree at the start.
    traces.mirror = bind_value(&VisMirrors::enable_2d_trace_cb_val);
    traces.watched = true;
    add_if_absent(t, std::move(traces));
    // The white lines, as offsets from the first sample of the visible window.
    for (const auto& [name, caption, member] :
         {std::tuple{"values_slider", "Left white line", &StoreMirrors::values_slider_value},
          std::tuple{"values2_slider", "Right white line", &StoreMirrors::values2_slider_value}}) {
        ControlDef line = slider(name, caption, page, 0, 999, 0);
        // Binds the slider of this pass to its own StoreMirrors member, taken from the tuple, so a
        // wrong pairing there would make one slider drive the other line.
        line.mirror = bind_value(member);
        line.watched = true;
        // Both sliders share this reaction, so it is the one place that answers a move of either
        // line.
        line.reaction = white_line_slider_moved;
        add_if_absent(t, std::move(line));
    }
    add_if_absent(t, button("go_3d", "Show data", "", false));
    add_if_absent(t, button("capture_opengl_image2", "Capture 3D", "", false));
    add_if_absent(t, button("capture_opengl_image_invert", "Invert cols", "", false));
    add_if_absent(t, button("enabled_new_3d_button", "New 3D", "", false));
}

}  // namespace vekt
