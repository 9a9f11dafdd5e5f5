#include "app/annotate/file_annotations.h"

#include <string>
#include <vector>

#include "annotate/annotation_fingerprint.h"
#include "app/annotate/bookmark_io.h"
#include "app/annotate/marked_events_actions.h"
#include "app/common/workbench.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

struct Unsaved {
    bool bookmarks = false, marks = false, flags = false;
    bool any() const { return bookmarks || marks || flags; }
};

Unsaved unsaved(Workbench& wb) {
    Unsaved u;
    u.bookmarks = bookmarks_fingerprint(wb.bookmarks.table) != wb.bookmarks.saved_fingerprint;
    // The marks and flags live in the whole-file arrays of a loaded file only.
    if (wb.loop.phase == LoopPhase::Running && !wb.store.marked_events_global.empty()) {
        u.marks = current_marks_fingerprint(wb) != wb.marks.saved_marks_fingerprint;
        u.flags = current_flags_fingerprint(wb) != wb.marks.saved_flags_fingerprint;
    }
    return u;
}

std::string what(const Unsaved& u) {
    std::vector<std::string> parts;
    if (u.bookmarks) parts.emplace_back("bookmarks");
    if (u.marks) parts.emplace_back("marked events");
    if (u.flags) parts.emplace_back("bitwise flags");
    std::string out;
    for (std::size_t k = 0; k < parts.size(); ++k) out += (k == 0 ? "" : k + 1 == parts.size() ? " and " : ", ") + parts[k];
    return out;
}

}  // namespace

bool offer_to_save_file_annotations(Workbench& wb) {
    const Unsaved u = unsaved(wb);
    if (!u.any()) return true;
    const std::string list = what(u);
    if (wb.prompts().ask_yes_no("The " + list + " of this file are not saved. Save them before loading a new file? (No: they are "
                                "discarded with the file.)",
                                "Load new file", MessageIcon::Question) == Answer::No)
        return true;
    // Each save writes to the working folder under the file-name box and the export counter, and
    // asks before overwriting; its own messages say when it wrote nothing.
    // The marks last: their file may be written by a long step, which works on a copy.
    if (u.bookmarks) save_bookmarks(wb);
    if (u.flags) export_global_bitwise_actual(wb);
    if (u.marks) global_marked_events_export_actual(wb);
    if (wb.loop.long_step) return false;
    return !unsaved(wb).any();
}

void forget_file_annotations(Workbench& wb) {
    BookmarkState& b = wb.bookmarks;
    b.table.clear();
    b.saved_fingerprint = 0;
    b.export_category_only = false;
    b.export_visited_split = 0;
    wb.marks.saved_marks_fingerprint = 0;
    wb.marks.saved_flags_fingerprint = 0;
    wb.marks.hist_of_marked_events_split = {};
    // The page shows no bookmark: the listing, its count and range, and the boxes that showed the
    // selected bookmark go back to their start.
    for (ControlId id : {ctl::bookmark_combo, ctl::number_of_bookmarks_tb, ctl::bookmark_export_start, ctl::bookmark_export_stop,
                         ctl::bookmark_enabled, ctl::bookmark_category_combo, ctl::bookmark_categ_combo_x,
                         ctl::bookmark_categ_combo_y, ctl::bookmark_categ_combo_z}) {
        const ControlState& start = wb.controls.table().at(id).initial;
        const int i = wb.controls.index_of(id);
        if (wb.controls.state(i).items != start.items) wb.controls.set_items(i, start.items);
        wb.controls.set_text(i, start.text);
        wb.controls.set_selected(i, start.value);
    }
    wb.mirrors.bookmark_combo_val = wb.controls.selected(ctl::bookmark_combo);
    wb.vis.trace_view.bookmark_bands.clear();
    wb.vis.trace_view.hist_of_bookmarks_split.clear();
}

}  // namespace vekt
