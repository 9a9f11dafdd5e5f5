/*
 * Lets the user tell the loader which Keller pressure sensor range a file was recorded with. The
 * question checks one radio button, and the Set handler turns the checked radio into
 * `keller_sensor_range`, so the prompt and a click on Set store the range by the same path.
 */
#include "app/common/page_names.h"
#include "app/common/workbench.h"
#include "controls/control_access.h"
#include "app/load/keller_range.h"
#include "app/common/mirrors.h"
#include "app/common/control_areas.h"
#include "controls/control_names.h"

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
    for (ControlId name : keller_depth_choice_controls) set_control_visible(c, name, visible);
}

void keller_depth_choice_set_button_Click(Workbench& wb) {
    ControlModel& c = wb.controls;
    const auto selected = [&](ControlId name) { return c.checked(name); };
    // Stands when no radio is checked. The tests below are not exclusive: with several checked the
    // last match wins, so 100 and 10 together give 10.
    int range = 30;
    if (selected(ctl::keller_depth_choice_100)) range = 100;
    if (selected(ctl::keller_depth_choice_30)) range = 30;
    if (selected(ctl::keller_depth_choice_10)) range = 10;
    wb.input.keller_sensor_range = range;
    show_keller_depth_choice_panel(c, false);
}

void ask_keller_depth_choice(Workbench& wb) {
    ControlModel& c = wb.controls;
    static constexpr ControlId radios[] = {ctl::keller_depth_choice_100, ctl::keller_depth_choice_30,
                                             ctl::keller_depth_choice_10};
    // Index k ties `radios`, `ranges` and the prompt's options together, so all three must keep
    // one order. A stored 10 gives `initial` 2; a range not listed keeps 1, the 30 bar entry.
    static constexpr int ranges[] = {100, 30, 10};
    int initial = 1;
    for (int k = 0; k < 3; ++k)
        if (wb.input.keller_sensor_range == ranges[k]) initial = k;
    const auto select = [&](int chosen) {
        // Unchecks the other two as well, since a leftover check could override the choice in the
        // Set handler.
        for (int k = 0; k < 3; ++k) c.set_checked(radios[k], k == chosen);
    };
    show_keller_depth_choice_panel(c, true);
    select(initial);
    const int chosen = wb.prompts().choose_one("Keller sensor range", "Keller sensor range",
                                               {"100 bar sensor", "30 bar sensor", "10 bar sensor"}, "Set", initial);
    // An answer outside the options leaves the stored range unchanged and the panel showing.
    if (chosen < 0 || chosen > 2) return;
    select(chosen);
    keller_depth_choice_set_button_Click(wb);
}

void add_decode_controls(ControlTable& t) {
    const char* const page = pages::load;
    // The panel itself ("keller_depth_choice_panel") is declared with the file-selection controls.
    t.add(radio_button(ctl::keller_depth_choice_100, "100 bar sensor", page, false));
    t.add(radio_button(ctl::keller_depth_choice_30, "30 bar sensor", page, false));
    t.add(radio_button(ctl::keller_depth_choice_10, "10 bar sensor", page, false));
    ControlDef& set = t.add(button(ctl::keller_depth_choice_set_button, "Set", page, false));
    // The radios get no handler here: checking one stores nothing until Set runs.
    set.on_click = keller_depth_choice_set_button_Click;
}

}  // namespace vekt
