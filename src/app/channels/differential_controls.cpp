// Controls of the "Differential channels" page and its turning-point panel.
#include <stdexcept>
#include <string>

#include "app/channels/differential_actions.h"
#include "channels/differentials.h"
#include "vis/axis_labels.h"
#include "app/common/control_areas.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

// Every control built in this file carries this page name; only the histogram choosers at the end
// of `add_differential_controls` are put on a different page.
constexpr const char* page = "Differential channels";

// Adds the control and then installs the handler on the entry that `add` hands back, so it is the
// table's entry that receives it. Both parameters are taken by value and moved on, which lets
// callers pass a temporary definition and a plain function name.
void on_click(ControlTable& t, ControlDef d, Handler h) { t.add(std::move(d)).on_click = std::move(h); }

// Starts from a `label` definition and turns it into a checked list with one unticked flag per
// row. `item_checked[i]` belongs to `items[i]`, so the two vectors must keep the same length; with
// no items both are empty.
ControlDef checked_list(ControlId name, const char* caption, std::vector<std::string> items) {
    ControlDef d = label(name, caption, page);
    d.kind = ControlKind::CheckedList;
    // The flags are sized before `items` is moved away on the next line. After the move its size
    // can no longer be relied on, and the flag count could stop matching the rows.
    d.initial.item_checked.assign(items.size(), false);
    d.initial.items = std::move(items);
    return d;
}

}  // namespace

// Precondition: the table already holds the view list and the five histogram choosers. Those six
// are looked up and completed, the rest are added, and a missing one throws `std::logic_error`.
// Nothing is rolled back on a throw, so controls added up to that point stay in the table.
// Handlers are only stored here, not called.
void add_differential_controls(ControlTable& t) {
    std::vector<std::string> names;
    // Rows keep the order of `differential_sources()`, so row i of the list is source i.
    for (const DifferentialSource& s : differential_sources()) names.emplace_back(s.name);
    t.add(checked_list(ctl::differential_channels_channels_enable_cbl, "Available channels", names));
    t.add(text_box(ctl::differential_channels_stepping_tb, "Differential calculated over range:", page, "5"));
    t.add(text_box(ctl::differential_channels_moveon_tb, "Calculate differential and move on by:", page, "1"));
    on_click(t, button(ctl::differential_channels_add_button, "Add", page), differential_channels_add_Click);
    t.add(checked_list(ctl::differential_channels_channels_selected_cbl, "Channels selected for processing", {}));
    on_click(t, button(ctl::differential_channels_process_button, "Process channels", page), differential_channels_process_actual);
    on_click(t, button(ctl::differential_channels_clear_button, "Clear channels", page), differential_channels_clear_Click);
    // This list must not be added a second time, so it is found and filled in. The pointer is last
    // used before the next `add`, so it does not matter here whether adding moves the table's
    // entries.
    ControlDef* view = t.find(ctl::differential_channels_channels_view_cbl);
    if (view == nullptr) throw std::logic_error("undeclared control: differential_channels_channels_view_cbl");
    view->caption = "Display differentials of these channels";
    view->page = page;
    view->initial.visible = true;
    view->on_change = differential_channels_remember_selected;
    // The list has no rows yet, so the selection is -1; index 0 would name a row that does not
    // exist.
    t.add(combo_box(ctl::differential_channels_colour_select_combo, "Differential", page, {}, -1)).on_change =
        differential_chosen_changed;
    // A text box paired with a button gets no change handler here. The button's handler does the
    // work, so a half-typed number starts nothing.
    t.add(text_box(ctl::differential_channels_smoothing_tb, "Smoothing", page, "1"));
    on_click(t, button(ctl::differential_channels_smoothing_set_button, "Set", page), differential_smoothing_set_Click);
    t.add(check_box(ctl::differential_channels_absolute_cb, "Absolute value?", page, false)).on_change =
        differential_absolute_changed;
    t.add(text_box(ctl::differential_channels_coeffs_tb, "Set channel amplitude coefficient", page, "1.0"));
    on_click(t, button(ctl::differential_channels_coeffs_button, "Set channel amplitude coefficient", page),
             differential_coeff_set_Click);
    t.add(text_box(ctl::differentials_live_range_tb, "Update differential's range", page, "5"));
    on_click(t, button(ctl::differentials_live_range_button, "Update differential's range", page), differentials_live_range_Click);

    // Turning points.
    // Any setting of the panel searches again.
    t.add(combo_box(ctl::diffs_turning_points_combo, "Turning points of", page, {}, -1)).on_change =
        differentials_turning_points_find;
    // The search handler receives only the `Workbench`, not the control that changed. That is why
    // the combo, the four check boxes and the slider can all share it.
    t.add(check_box(ctl::diffs_turning_points_neg_cb, "Identify +ve turning points", page, false)).on_change =
        differentials_turning_points_find;
    t.add(check_box(ctl::diffs_turning_points_pos_cb, "Identify -ve turning points", page, false)).on_change =
        differentials_turning_points_find;
    t.add(check_box(ctl::diffs_turning_points_mark_events_cb, "Dynamic clear/Mark Events", page, false)).on_change =
        differentials_turning_points_find;
    t.add(check_box(ctl::diffs_turning_points_fix_max_cb, "Fix abs max diff", page, false)).on_change =
        differentials_turning_points_find;
    t.add(slider(ctl::turning_points_deviation_slider, "Deviation", page, 0, 100, 10)).on_change =
        differentials_turning_points_find;
    t.add(text_box(ctl::turning_points_width_tb, "Time width", page, "10"));
    on_click(t, button(ctl::turning_points_width_set_button, "Set", page), turning_point_width_set_Click);
    t.add(text_box(ctl::turning_points_broaden_tb, "Broaden", page, "1"));
    on_click(t, button(ctl::turning_points_broaden_set_button, "Set", page), turning_point_broaden_set_Click);
    t.add(text_box(ctl::turning_points_hist_bins_tb, "Hist bins", page, "50"));
    on_click(t, button(ctl::turning_points_hist_bins_set_button, "Set", page), turning_point_hist_bins_set_Click);
    // Both boxes start empty and disabled, so they are not for typing. `enabled` is cleared on the
    // local definition before it is moved into the table.
    for (ControlId n : {ctl::diff_deviation_percent, ctl::diff_deviation_max_value}) {
        ControlDef d = text_box(n, n == ctl::diff_deviation_max_value ? "Max value" : "Deviation", page, "");
        d.initial.enabled = false;
        t.add(std::move(d));
    }
    on_click(t, button(ctl::turning_points_convert_button, "Convert to Marked Events", page),
             turning_points_convert_to_marked_events_button_actual);
    on_click(t, button(ctl::diffs_turning_points_bookmark_button, "Mark Events current Bookmark Category", page),
             mark_events_current_bookmark_diff_tp);

    // Display of the chosen differential's trace.
    t.add(slider(ctl::differential_channels_offset_slider, "2D visual offset", page, 0, 1200, 500)).on_change =
        differential_offset_changed;
    t.add(slider(ctl::differential_channels_amplitude_slider, "2D visual amplitude", page, 0, 2000, 75)).on_change =
        differential_amplitude_changed;
    on_click(t, button(ctl::differential_channels_pick_colour_button, "Pick colour", page), differential_pick_colour_Click);
    t.add(label(ctl::differential_channels_colour_select_rect, "", page));

    // The histograms' channel choosers, declared with the window's lists; they offer the fixed
    // channels and, once processed, the differentials.
    const struct {
        ControlId name;
        const char* caption;
        // Picks the labels a chooser offers. The three 3D rows share `Hist3d` and so start with
        // identical items, while the 1D/2D pair has one list per axis.
        AxisList list;
    } choosers[] = {{ctl::opengl_box4_1d2d_histplot_x, "1D/2D histogram x", AxisList::Hist1d2dX},
                    {ctl::opengl_box4_1d2d_histplot_y, "1D/2D histogram y", AxisList::Hist1d2dY},
                    {ctl::opengl_even_select_3d_graph_combo_x, "3D histogram x", AxisList::Hist3d},
                    {ctl::opengl_even_select_3d_graph_combo_y, "3D histogram y", AxisList::Hist3d},
                    {ctl::opengl_even_select_3d_graph_combo_z, "3D histogram z", AxisList::Hist3d}};
    for (const auto& c : choosers) {
        ControlDef* d = t.find(c.name);
        if (d == nullptr) throw std::logic_error("undeclared control: " + std::string(c.name.name()));
        d->caption = c.caption;
        d->page = "3 Dimensions";
        // The second argument is empty because no differentials have been processed when the page
        // is built.
        d->initial.items = axis_label_list(c.list, {});
        // Unlike the combos above, which start without rows at -1, these have items already, so
        // the first is preselected.
        d->initial.value = 0;
        d->initial.visible = true;
    }
}

}  // namespace vekt
