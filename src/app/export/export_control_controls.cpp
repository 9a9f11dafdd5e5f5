// Controls of the export control area: the kind-of-save choice and its three panels, the
// event-range boxes, the batch counter, progress and "Stop export", the "What to save"
// select/deselect buttons and the hidden buttons.
#include "app/export/batch_export.h"
#include "app/export/event_range_export.h"
#include "app/export/export_control.h"
#include "app/common/page_names.h"
#include "controls/control_table.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

// Builds the rows for the kind-of-save choice, its three panels and the buttons around them, and
// appends them to the table the caller passes in. Small helpers turn the general row makers into
// group boxes, disabled text boxes and buttons with a click handler. The rows only tie handlers to
// controls; the export work itself is done by the handlers.
constexpr const char* kSavePage = pages::save;
constexpr const char* kChoicesPage = "General / Primary channels";

// Starts from a label row and changes only its kind, so a group keeps a label's defaults for
// everything else.
ControlDef group(ControlId name, const char* caption, const char* page, bool visible) {
    ControlDef d = label(name, caption, page, visible);
    d.kind = ControlKind::Group;
    return d;
}

ControlDef read_only(ControlId name, const char* caption, const char* page, const char* text,
                     bool visible = true) {
    // The box starts disabled, so the user cannot type in it and its text has to come from code.
    ControlDef d = text_box(name, caption, page, text, visible);
    d.initial.enabled = false;
    return d;
}

void add_button(ControlTable& t, ControlId name, const char* caption, const char* page, Handler h,
                bool visible = true) {
    // The handler is set on the row that add returns, which is the one kept in the table, and not
    // on the temporary passed in.
    t.add(button(name, caption, page, visible)).on_click = std::move(h);
}

}  // namespace

void add_export_control_controls(ControlTable& t) {
    ControlDef combo = combo_box(ctl::save_tab_type_of_save_combo, "Type of save", kSavePage,
                                 {"Save data in current split", "Save all data from one Datapoint to another",
                                  "Save data as per split list"},
                                 0);
    // Set before the move below, since combo must not be used once it has been moved into the
    // table.
    combo.on_change = save_tab_type_of_save_combo_changed;
    t.add(std::move(combo));
    // Starts visible because it belongs to the first entry of the combo; the other two panels
    // start hidden. If another entry is to be chosen at the start, these three flags have to
    // change with it.
    t.add(group(ctl::save_tab_save_by_within_split_panel, "Save data in current split", kSavePage, true));
    t.add(group(ctl::save_tab_save_by_event_number_panel, "Save all data from one Datapoint to another",
                           kSavePage, false));
    t.add(group(ctl::save_tab_save_by_split_list_panel, "Save data as per split list", kSavePage, false));

    // Event-number panel.
    t.add(read_only(ctl::save_total_event_start_tb, "Start Datapoint", kSavePage, "0"));
    add_button(t, ctl::save_total_event_start_tb_set_button, "Set", kSavePage, save_total_event_start_tb_set_button_Click);
    t.add(read_only(ctl::save_total_event_stop_tb, "Stop Datapoint", kSavePage, "0"));
    add_button(t, ctl::save_total_event_stop_tb_set_button, "Set", kSavePage, save_total_event_stop_tb_set_button_Click);
    add_button(t, ctl::save_total_event_button, "Export total Datapoint to total Datapoint", kSavePage,
               save_total_event_button_Click);

    // Batch counter, progress and stop.
    t.add(read_only(ctl::export_all_tb1, "Split", kSavePage, "0"));
    t.add(read_only(ctl::export_all_status_tb, "Export status", kSavePage, "", false));
    add_button(t, ctl::stop_export_button, "Stop export", kSavePage, stop_export_button_Click, false);

    // "What to save".
    add_button(t, ctl::save_select_all, "Select all", kChoicesPage, save_select_all_Click);
    add_button(t, ctl::save_deselect_all, "Deselect all", kChoicesPage, save_deselect_all_Click);

    // Hidden controls.
    add_button(t, ctl::save_button, "Save split", kSavePage, save_button_Click, false);
    add_button(t, ctl::export_all_raw, "Export bookmarks in range (raw)", kSavePage, export_all_raw_Click, false);
    add_button(t, ctl::export_all_pressure_button, "Export all pressure in the text.txt file", kSavePage,
               export_all_pressure_button_Click, false);
    t.add(check_box(ctl::silent_save, "Silent save", kSavePage, false, false));
}

}  // namespace vekt
