/*
 * Lets the user state the range of a Keller pressure sensor. Radio buttons and a Set button join
 * the load page, and the controls of the panel are shown or hidden as a group. Clicking Set stores
 * the range in the input state, where decode_config_from_layout picks it up, and hides the panel.
 */
#include "app/workbench.h"
#include "ui/control_access.h"
#include "input/keller_range.h"
#include "store/mirrors.h"
#include "ui/control_areas.h"

namespace vekt {

namespace {

ControlDef radio_button(std::string name, std::string caption, std::string page, bool selected) {
    ControlDef d;
    d.name = std::move(name);
    d.kind = ControlKind::RadioButton;
    d.caption = std::move(caption);
    d.page = std::move(page);
    d.initial.value = selected ? 1 : 0;
    d.initial.maximum = 1;
    d.initial.visible = false;
    return d;
}

}  // namespace

void show_keller_depth_choice_panel(ControlModel& c, bool visible) {
    for (const char* name : keller_depth_choice_controls) set_visible_if(c, name, visible);
}

void keller_depth_choice_set_button_Click(Workbench& wb) {
    ControlModel& c = wb.controls;
    // A button that is not in the table counts as not ticked.
    const auto selected = [&](const char* name) { return c.index_of(name) >= 0 && c.checked(name); };
    // 30 bar stands when nothing is ticked, which is how the buttons start. The tests have no
    // else, so the last match wins: 100 and 10 both ticked would give 10.
    int range = 30;
    if (selected("keller_depth_choice_100")) range = 100;
    if (selected("keller_depth_choice_30")) range = 30;
    if (selected("keller_depth_choice_10")) range = 10;
    wb.input.keller_sensor_range = range;
    show_keller_depth_choice_panel(c, false);
}

void add_decode_controls(ControlTable& t) {
    const char* const page = "File select/Load";
    // The panel itself ("keller_depth_choice_panel") is declared with the file-selection controls.
    t.add(radio_button("keller_depth_choice_100", "100 bar sensor", page, false));
    t.add(radio_button("keller_depth_choice_30", "30 bar sensor", page, false));
    t.add(radio_button("keller_depth_choice_10", "10 bar sensor", page, false));
    ControlDef& set = t.add(button("keller_depth_choice_set_button", "Set", page, false));
    set.on_click = keller_depth_choice_set_button_Click;
}

}  // namespace vekt
