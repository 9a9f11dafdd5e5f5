/*
 * Turns the export requests left by the menu cells into text files for the engaged histogram slot.
 * run_hist_menu_requests takes each flag, checks the slot's kind and calls one exporter. The
 * exporter reads what the slot's last build left in its block, has the name and the text made from
 * it, and hands both to write_export. The folder, the overwrite question, the error message and
 * the export counter are handled there alone, and nothing is rebuilt on the way.
 */
#include "app/kinds/hist_1d2d_export.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/common/workbench.h"
#include "app/export/save.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "export/gps_export.h"
#include "export/save_inputs.h"
#include "vis/axis_labels.h"
#include "vis/hist_1d2d_curves.h"
#include "vis/hist_3d_export.h"

namespace vekt {

namespace {

const Visualisation& slot_of(const Workbench& wb, int v) { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
const Hist1d2dScene& scene_of(const Workbench& wb, int v) { return wb.vis.slot_blocks[static_cast<std::size_t>(v)].hist; }

// The label of a selection: the files' fixed list, past it the view's own list (differentials).
std::string label_of(const Workbench& wb, int selection, bool x) {
    // A null from the fixed list means that the selection lies past it. The view's list is then
    // built anew from the differential items and read with the same index; a selection outside
    // that list too gives an empty label.
    const char* fixed = x ? hist_export_x_label(selection) : hist_export_y_label(selection);
    if (fixed != nullptr) return fixed;
    const std::vector<std::string> list =
        axis_label_list(x ? AxisList::Hist1d2dX : AxisList::Hist1d2dY,
                        wb.controls.state(ctl::differential_channels_channels_view_cbl).items);
    if (selection >= 0 && selection < static_cast<int>(list.size())) return list[static_cast<std::size_t>(selection)];
    return {};
}

// Asks before replacing (the question `question`, or "Overwrite existing file? " and the name),
// writes, and on success raises the counter; false when nothing was written.
bool write_export(Workbench& wb, const std::string& file, const std::string& text, bool balloon, const std::string& question = {}) {
    const std::string path = join_in_folder(control_text(wb.controls, ctl::textBox3), file);
    if (question.empty()) {
        if (!confirm_overwrite(wb, path, file)) return false;
    } else {
        // With its own question the existence test is made here. The error_code form does not
        // throw: a failed test reads as "not there", no question is asked, and the write itself
        // then reports the trouble.
        std::error_code ec;
        if (std::filesystem::exists(path, ec) &&
            wb.prompts().ask_yes_no(question, "Overwrite?", MessageIcon::Question) != Answer::Yes)
            return false;
    }
    std::string error;
    if (!write_file_replacing(path, text, error)) {
        wb.prompts().message(error, "Histogram export", MessageIcon::Warning);
        return false;
    }
    if (balloon) report_files_created(wb, path);
    // Raised only after a finished write, so a refused or failed export keeps its number. The
    // callers build the file name from the counter before this call, so the new number first shows
    // in the next file.
    raise_export_counter(wb);
    return true;
}

std::string base_name(const Workbench& wb) { return control_text(wb.controls, ctl::split_filename); }
std::string counter_text(const Workbench& wb) { return control_text(wb.controls, ctl::split_counter); }

Hist2dExportInput grid_input(const Workbench& wb, int v) {
    const Visualisation& z = slot_of(wb, v);
    const HistGrid& g = scene_of(wb, v).grid;
    Hist2dExportInput in;
    in.name = z.name;
    in.x_label = label_of(wb, z.channel_1, true);
    in.y_label = label_of(wb, z.channel_2, false);
    const auto& L = z.hist_limits;
    // hist_limits holds two sets of x min, x max, y min, y max: the set at 0 .. 3, and at 8 .. 11
    // the one used while the ranges are locked. With the lock on, y_max is therefore L[11],
    // without it L[3].
    const int o = z.hist_lock_ranges ? 8 : 0;
    in.x_min = L[static_cast<std::size_t>(o)], in.x_max = L[static_cast<std::size_t>(o + 1)];
    in.y_min = L[static_cast<std::size_t>(o + 2)], in.y_max = L[static_cast<std::size_t>(o + 3)];
    in.bins_x = g.bins_x;
    in.rows = g.rows;
    in.heights = g.heights;
    in.is_difference = z.is_hist_difference;
    in.diff_min = z.hist_diff_min;
    return in;
}

std::string grid_block(const Workbench& wb, int v) {
    const Visualisation& z = slot_of(wb, v);
    Hist2dExportInput in = grid_input(wb, v);
    // The data above the water level follows the grid with the level curve off and the hull on.
    const HistWaterLevel& w = scene_of(wb, v).water;
    // Only a pointer to the slot's own water level is passed, which is enough because the text is
    // made before this method returns.
    if (!z.hist_level_curve && z.hist_convex_hull && !w.thresholds.empty()) in.water = &w;
    return hist_2d_export_text(in);
}

// The range test has to stay first, since slot_of indexes without a check.
bool is_hist(const Workbench& wb, int v) { return v >= 0 && v < wb.vis.myVizCreated && slot_of(wb, v).kind == VisKind::Histogram; }

void export_grid(Workbench& wb, int v, bool all) {
    std::string text;
    if (all) {
        // The blocks are joined in slot order into one text, so all histograms end up in a single
        // file with one question and one step of the counter.
        for (int i = 0; i < wb.vis.myVizCreated; ++i)
            if (is_hist(wb, i)) text += grid_block(wb, i);
    } else {
        text = grid_block(wb, v);
    }
    write_export(wb, hist_2d_export_name(base_name(wb), counter_text(wb)), text, true);
}

void export_cumulative(Workbench& wb, int v) {
    const Visualisation& z = slot_of(wb, v);
    const bool locked = z.hist_lock_ranges;
    const double lo = locked ? z.hist_limits[8] : z.hist_limits[0];
    // The start and the bin width switch together, so both belong to the same range.
    const double width = locked ? z.hist_user_bin_width_x : z.hist_bin_width_x;
    write_export(wb, hist_cumu_export_name(base_name(wb), counter_text(wb)), hist_cumu_export_text(scene_of(wb, v).cumulative, lo, width),
                 false);
}

void export_hull(Workbench& wb, int v) {
    write_export(wb, hist_hull_export_name(base_name(wb), counter_text(wb)), hist_hull_export_text(scene_of(wb, v).hull), false);
}

void export_cut(Workbench& wb, int v) {
    const Hist2dExportInput in = grid_input(wb, v);
    // The cut row is kept in the slot apart from the grid and may lie past its last row: row 40 of
    // a grid with 30 rows gives 29. The inner max keeps the upper bound at 0 for a grid without
    // rows.
    const int row = std::clamp(slot_of(wb, v).hist_1d_cut_bin, 0, std::max(in.rows - 1, 0));
    write_export(wb, hist_1d_cut_export_name(base_name(wb), counter_text(wb)), hist_1d_cut_export_text(in, row), true);
}

void export_hist3d(Workbench& wb, int v) {
    const std::string base = base_name(wb);
    write_export(wb, hist3d_export_name(base, counter_text(wb)), hist3d_export_text(wb.vis.slot_blocks[static_cast<std::size_t>(v)].hist3d.grid),
                 true, "Overwrite existing 3d_hist file? (" + base + ", csv)");
}

}  // namespace

void run_hist_menu_requests(Workbench& wb, const Modifiers& mods) {
    MenuRequests& r = wb.vis.menu_requests;
    // which_3d_engaged counts from 1, with 0 for none. None becomes -1 here, which fails the range
    // tests below.
    const int v = wb.vis.which_3d_engaged - 1;
    const bool hist = is_hist(wb, v);
    // Each request runs once, cleared before it runs so that a question it asks cannot repeat it.
    if (std::exchange(r.which_3d_export_1d2d_export_1d_graph_and_cumu_freq_go, false) && hist) export_cumulative(wb, v);
    // The exchange stands left of the kind test, so the flag is cleared even when the engaged slot
    // is of another kind. The request is then dropped and does not wait for a later slot.
    if (std::exchange(r.which_3d_1d2d_find_convex_hull_ready_export_go, false) && hist) export_hull(wb, v);
    if (std::exchange(r.export_3d_hist_data_new_vis_go, false) && v >= 0 && v < wb.vis.myVizCreated &&
        slot_of(wb, v).kind == VisKind::Histogram3d)
        export_hist3d(wb, v);
    if (std::exchange(r.which_3d_1d2d_hist_export_ready_go, false) && hist) export_grid(wb, v, mods.ctrl && !mods.shift && !mods.alt);
    if (std::exchange(r.which_3d_1d_cut_export_ready_go, false) && hist) export_cut(wb, v);
}

}  // namespace vekt
