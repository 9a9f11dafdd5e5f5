#include "store/mirrors.h"
#include "ui/control_access.h"
#include "ui/control_areas.h"
#include "vis/frame_request.h"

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
    traces.mirror = bind_value(&VisMirrors::enable_2d_trace_cb_val);
    traces.watched = true;
    add_if_absent(t, std::move(traces));
    // "Show data" / "Hide data": hidden until a load shows it.
    ControlDef go = button("go_3d", "Show data", "", false);
    go.on_click = go_3d_function;
    add_if_absent(t, std::move(go));
    add_if_absent(t, button("capture_opengl_image2", "Capture 3D", "", false));
    add_if_absent(t, button("capture_opengl_image_invert", "Invert cols", "", false));
    add_if_absent(t, button("enabled_new_3d_button", "New 3D", "", false));
}

}  // namespace vekt
