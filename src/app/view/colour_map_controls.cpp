// Controls of the "Colour maps" page: the colour-map designer (seven colour points and five band
// boundaries), its map list, and storing, importing and exporting maps.
#include <stdexcept>

#include "app/view/colour_map_actions.h"
#include "app/common/control_areas.h"
#include "app/common/mirrors.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

// Page that the list and the controls added below are put on.
constexpr const char* page = "Colour maps";

// Position k of the designer's mirror record.
MirrorBinding designer_mirror(std::size_t k) {
    // Both closures capture k by value, so they stay valid after the loop that made them ends. The
    // casts are unchecked: the Mirrors passed in must really be a ColourMapMirrors.
    MirrorBinding b;
    b.assign = [k](const ControlState& s, Mirrors& m) { static_cast<ColourMapMirrors&>(m).opengl_colourmap_designer_val[k] = s.value; };
    b.differs = [k](const ControlState& s, const Mirrors& m) {
        return static_cast<const ColourMapMirrors&>(m).opengl_colourmap_designer_val[k] != s.value;
    };
    return b;
}

// Throws when the name is not in the table, so the lists must be declared before
// add_colour_map_controls runs.
ControlDef& existing(ControlTable& t, const std::string& name) {
    ControlDef* d = t.find(name);
    if (d == nullptr) throw std::logic_error("undeclared control: " + name);
    return *d;
}

}  // namespace

void add_colour_map_controls(ControlTable& t) {
    // Every colour-map list starts with the three built-in maps.
    for (ControlId name : colourmap_list_controls()) {
        ControlDef& d = existing(t, name);
        d.initial.items = {"Jet", "Gray", "Rev-Gray"};
        d.initial.value = 0;
    }
    ControlDef& list = existing(t, ctl::opengl_colourmap_combo);
    list.caption = "Colour map";
    list.page = page;
    list.initial.visible = true;
    list.watched = true;
    // The selection mirror and the reaction are attached to this one list; the others get just the
    // starting items above.
    list.mirror = bind_value(&ColourMapMirrors::opengl_colourmap_combo_val);
    list.reaction = colourmap_adjust_sliders_to_selected_colourmap;

    const auto& sliders = colourmap_designer_controls();
    static const char* const component[3] = {"Red", "Green", "Blue"};
    // Positions 0 to 20 are colours, three per point, and 21 to 25 are bands. So k = 4 gives
    // "Green 2" (4 % 3 = 1, 4 / 3 + 1 = 2) and k = 21 gives "Band 1".
    for (int k = 0; k < 26; ++k) {
        const bool colour = k < 21;
        const std::string caption = colour ? std::string(component[k % 3]) + " " + std::to_string(k / 3 + 1)
                                           : "Band " + std::to_string(k - 20);
        // The first red starts at 128 and the first band at 166; the other sliders start at 0.
        const int start = k == 0 ? 128 : k == 21 ? 166 : 0;
        ControlDef& d = t.add(slider(sliders[static_cast<std::size_t>(k)], caption, page, 0, colour ? 255 : 999, start));
        d.watched = true;
        d.mirror = designer_mirror(static_cast<std::size_t>(k));
        d.reaction = colourmap_designer_changed;
    }
    t.add(text_box(ctl::opengl_colourmap_maps_tb, "Map name", page, "User defined name"));
    t.add(button(ctl::opengl_colourmap_add_new, "Store current map", page)).on_click = opengl_colourmap_add_new_actual;
    t.add(button(ctl::opengl_colourmap_import, "Import colour maps", page)).on_click = opengl_colourmap_import_actual;
    // The lambda drops the returned path, which a click has no use for.
    t.add(button(ctl::opengl_colourmap_export, "Export colour maps", page)).on_click = [](Workbench& wb) {
        opengl_colourmap_export_actual(wb);
    };
}

}  // namespace vekt
