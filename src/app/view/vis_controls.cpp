/*
 * Registers the view's boxes, switches, sliders and buttons in the control table and ties some of
 * them to the code that reacts to them. A control is either added directly or built first as a
 * `ControlDef`, given its mirror and handlers, and then moved into the table.
 */
#include <tuple>

#include "app/common/mirrors.h"
#include "app/common/control_areas.h"
#include "app/view/frame_request.h"
#include "app/view/trace_window_actions.h"
#include "controls/control_names.h"

namespace vekt {

void add_view_controls(ControlTable& t) {
    const std::string page = "3 Dimensions";
    // `add` hands back the new entry, so the handler is attached in the same statement. Width and
    // height share one handler, so a change to either runs the same code.
    t.add(text_box(ctl::opengl_3d_width, "View width", page, "1111")).on_set = view_size_3d_box_set;
    t.add(text_box(ctl::opengl_3d_height, "View height", page, "500")).on_set = view_size_3d_box_set;
    t.add(text_box(ctl::opengl_autorotate_max_frames, "Autospin frames", page, "10000"));
    t.add(text_box(ctl::opengl_autospin_x_tb, "Autospin x", page, "0.2"));
    t.add(text_box(ctl::opengl_autospin_y_tb, "Autospin y", page, "0.2"));
    t.add(text_box(ctl::opengl_autospin_z_tb, "Autospin z", page, "0.2"));
    // Options of the view capture, hidden until the capture is built.
    t.add(check_box(ctl::capture_opengl_immediate_cb, "Save captured image", page, true, false));
    t.add(check_box(ctl::capture_opengl_invert_immediate_cb, "Invert captured colours", page, false, false));
    ControlDef traces = check_box(ctl::enable_2d_trace_cb, "2D trace in 3D enable? (debug)", page, true);
    traces.mirror = bind_value(&VisMirrors::enable_2d_trace_cb_val);
    traces.watched = true;
    t.add(std::move(traces));
    // The white lines, as offsets from the first sample of the visible window.
    for (const auto& [name, caption, member] :
         {std::tuple{ctl::values_slider, "Left white line", &StoreMirrors::values_slider_value},
          std::tuple{ctl::values2_slider, "Right white line", &StoreMirrors::values2_slider_value}}) {
        ControlDef line = slider(name, caption, page, 0, 999, 0);
        line.mirror = bind_value(member);
        line.watched = true;
        line.reaction = white_line_slider_moved;
        t.add(std::move(line));
    }
    // "Show data" / "Hide data": hidden until a load shows it.
    ControlDef go = button(ctl::go_3d, "Show data", "", false);
    // The handler is set before the definition is moved into the table; `go` must not be used
    // after the move.
    go.on_click = go_3d_function;
    t.add(std::move(go));
    t.add(button(ctl::capture_opengl_image2, "Capture 3D", "", false));
    t.add(button(ctl::capture_opengl_image_invert, "Invert cols", "", false));
    t.add(button(ctl::enabled_new_3d_button, "New 3D", "", false));
}

}  // namespace vekt
