// Controls of the "File output/Save" page and of the "What to save" pages.
#include "app/export/batch_export.h"
#include "app/export/export_control.h"
#include "app/common/page_names.h"
#include "app/export/save.h"
#include "export/save_choices.h"
#include "app/common/mirrors.h"
#include "app/common/control_areas.h"
#include "controls/control_names.h"

namespace vekt {

namespace {
// Fills the control table with the rows of the save page and with one tick box for each save
// choice. Rows whose state the export needs as a plain number get a mirror binding, which copies
// the control's value into an int of ExportMirrors and can tell whether the two differ. The rows
// of the export control area are appended at the end.
constexpr const char* kSavePage = pages::save;

// The member pointer is captured by value, so one function serves every int field and the binding
// stays usable after this call returns.
MirrorBinding bind_export_int(int ExportMirrors::*member) {
    MirrorBinding b;
    // The cast views the mirrors as ExportMirrors, the class the member pointer belongs to. Tick
    // boxes go through the same int value as the slider does.
    b.assign = [member](const ControlState& s, Mirrors& m) { static_cast<ExportMirrors&>(m).*member = s.value; };
    b.differs = [member](const ControlState& s, const Mirrors& m) {
        return static_cast<const ExportMirrors&>(m).*member != s.value;
    };
    return b;
}
}  // namespace

void add_export_controls(ControlTable& t) {
    // Range choice; the split-list panel keeps the three boxes mutually exclusive.
    ControlDef& full = t.add(check_box(ctl::save_split_cb, "Full split (all data in memory)", kSavePage, true));
    full.mirror = bind_export_int(&ExportMirrors::save_split_cb_val);
    full.watched = true;
    ControlDef& ext = t.add(
        check_box(ctl::extremes_cb, "Extremes (all data currently visible in main graph window)", kSavePage, false));
    ext.mirror = bind_export_int(&ExportMirrors::extremes_cb_value);
    ext.watched = true;
    t.add(check_box(ctl::save_between_white_lines_cb, "Selection (save data between the white lines)", kSavePage, false));
    ControlDef& raw =
        t.add(check_box(ctl::output_raw_cb, "Raw data (allows the file to be reloaded on a new session)", kSavePage, false));
    raw.mirror = bind_export_int(&ExportMirrors::output_raw_cb_val);
    raw.watched = true;
    t.add(check_box(ctl::save_undersample_cb, "Undersampled exported data", kSavePage, false));
    ControlDef& res = t.add(slider(ctl::data_resolution, "Undersampling step", kSavePage, 1, 300, 4));
    res.mirror = bind_export_int(&ExportMirrors::data_resolution_value);
    res.watched = true;
    t.add(check_box(ctl::save_omit_headers_cb, "Omit column header labels from ASCIII text file", kSavePage, false));
    t.add(check_box(ctl::save_extended_cb, "Save items listed in extended", kSavePage, true));
    t.add(check_box(ctl::save_expression_builder_marked_events_cb, "Filter data points selected by Marked Events only",
                    kSavePage, false));
    t.add(check_box(ctl::save_tagged_only_cb, "Export tagged datapoints only", kSavePage, false, false));
    t.add(text_box(ctl::save_file_name_tb, "Filename", kSavePage, ""));
    // This text and the counter below also name a merged pair of raw files: with the starting
    // texts the merge writes Filename_merged_0.raw.
    t.add(text_box(ctl::split_filename, "Filename", kSavePage, "Filename"));
    t.add(text_box(ctl::split_counter, "Counter", kSavePage, "0"));
    t.add(check_box(ctl::exclude_splitx_filename_cb, "If exporting alternating splits, exclude \"Split#\" from filename",
                    kSavePage, false));
    // Hidden at the start; merge_pair_go writes a file name here after a successful merge.
    t.add(text_box(ctl::save_filename, "Saved file", kSavePage, "", false));
    t.add(progress_bar(ctl::save_data_progress_bar, "Save progress", kSavePage));
    // Split-list panel.
    t.add(text_box(ctl::textBox15, "", kSavePage, "0"));
    ControlDef& list_button = t.add(button(ctl::export_all_data, "Export splits list", kSavePage));
    list_button.on_click = export_all_data_Click;
    ControlDef& save_button = t.add(button(ctl::save_data_button, "Save data (current split)", kSavePage));
    save_button.on_click = save_data_button_Click;

    // The table of choices decides caption, page, starting tick and visibility, so a new choice
    // needs no row of its own here. These boxes get a mirror but are not marked as watched.
    for (const SaveChoice& c : save_choices()) {
        ControlDef& d = t.add(check_box(c.box, c.caption, c.primary ? "General / Primary channels"
                                                                    : "Additional / metrics channels",
                                        c.ticked, c.visible));
        d.mirror = bind_export_int(c.mirror);
    }
    add_export_control_controls(t);
}

}  // namespace vekt
