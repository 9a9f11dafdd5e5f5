/*
 * Keeps the stored colour maps, the combo boxes that list them, the designer's sliders and the
 * current map in step. The shared state is wb.vis.colour_maps, where a map's position in a list is
 * also its index into the names and the records, so names and records have to be added in the same
 * order. A designer change runs from the sliders through their mirrors into the designer's values,
 * then into the current map, and ends in a rebuild and a redraw. Import replaces the maps behind
 * the built-in ones, and export writes the listed maps from position 1 on.
 */
#include "app/view/colour_map_actions.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "app/export/save.h"
#include "app/kinds/vis_rebuild.h"
#include "app/common/workbench.h"
#include "export/gps_export.h"
#include "export/save_inputs.h"
#include "platform/paths.h"
#include "vis/axis_labels.h"
#include "vis/colour_maps.h"
#include "controls/control_access.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

constexpr const char* import_caption = "Import colour maps";
constexpr const char* export_caption = "Export colour maps";

ColourMapState& maps(Workbench& wb) { return wb.vis.colour_maps; }

// The built-in names, entry 0 selected.
void reset_list(ControlModel& c, ControlId name) {
    c.set_items(name, {"Jet", "Gray", "Rev-Gray"});
    c.set_selected(name, 0);
}

// The selection is read before the items are replaced and set again afterwards, so a new entry at
// the end does not change which map is chosen.
void append_to_list(ControlModel& c, ControlId name, const std::string& item) {
    std::vector<std::string> items = c.state(name).items;
    items.push_back(item);
    const int keep = c.selected(name);
    c.set_items(name, std::move(items));
    c.set_selected(name, keep);
}

// Copies the designer's sliders into their mirrors and the mirrors into the designer's values.
void read_designer_sliders(Workbench& wb) {
    const auto& names = colourmap_designer_controls();
    for (std::size_t k = 0; k < names.size(); ++k) {
        const int i = declared_control(wb.controls, names[k]);
        const ControlDef& d = wb.controls.table().rows()[static_cast<std::size_t>(i)];
        // The designer's values are copied from the mirrors after this loop, so every slider has
        // to reach its mirror first. A control without a mirror is passed over.
        if (d.mirror) d.mirror.assign(wb.controls.state(i), wb.mirrors);
    }
    maps(wb).designer = wb.mirrors.opengl_colourmap_designer_val;
}

}  // namespace

// The lists that receive the name of a map stored from the designer.
const std::array<ControlId, 14>& colourmap_list_controls() {
    static const std::array<ControlId, 14> names{
        ctl::opengl_colourmap_combo, ctl::gps_environ_col_combo, ctl::opengl_tort_colourmap, ctl::opengl_2dhist_colourmap_select,
        ctl::opengl_dubai_colourmap, ctl::opengl_3d_dotplot_colourmap, ctl::opengl_ball_colourmap, ctl::opengl_1d2d_dotplot_colourmap,
        ctl::opengl_3dhist_colourmap_select, ctl::opengl_dubai_toppad_colourmap, ctl::opengl_urchin_colourmap_select,
        ctl::opengl_gps_elevation_colourmap_combo, ctl::opengl_gps_colourmap, ctl::opengl_osphere_col_map_combo};
    return names;
}

// The lists an import resets and refills. opengl_tort_colourmap and opengl_urchin_colourmap_select
// are not among them, so a list added to the fourteen above takes part in an import only if it is
// added here too.
const std::array<ControlId, 12>& colourmap_import_list_controls() {
    static const std::array<ControlId, 12> names{
        ctl::opengl_ball_colourmap, ctl::opengl_colourmap_combo, ctl::opengl_2dhist_colourmap_select, ctl::opengl_dubai_colourmap,
        ctl::opengl_3d_dotplot_colourmap, ctl::opengl_1d2d_dotplot_colourmap, ctl::opengl_3dhist_colourmap_select,
        ctl::opengl_dubai_toppad_colourmap, ctl::gps_environ_col_combo, ctl::opengl_gps_elevation_colourmap_combo,
        ctl::opengl_osphere_col_map_combo, ctl::opengl_gps_colourmap};
    return names;
}

// The names stand in the order of a ColourmapRecord's values, because selecting a stored map sets
// control k from value k. Index 4 gives component 4 % 3 = 1 and number 4 / 3 + 1 = 2, so
// "opengl_colourmap_green_slider_2"; the five track controls take indices 21 to 25.
const std::array<std::string, 26>& colourmap_designer_controls() {
    static const std::array<std::string, 26> names = [] {
        std::array<std::string, 26> n;
        static const char* const component[3] = {"red", "green", "blue"};
        for (int k = 0; k < colourmap_record_colours; ++k)
            n[static_cast<std::size_t>(k)] = std::string("opengl_colourmap_") + component[k % 3] + "_slider_" + std::to_string(k / 3 + 1);
        for (int b = 1; b <= 5; ++b) n[static_cast<std::size_t>(20 + b)] = "opengl_colourmap_horiz_track" + std::to_string(b);
        return n;
    }();
    return names;
}

void create_colourmaps_for_load(Workbench& wb) {
    ColourMapState& s = maps(wb);
    colourmap_generate_main_array(s);
    create_jet_colour_array(s);
    // The designer's values have to be read before the current map is assigned from them.
    read_designer_sliders(wb);
    assign_current_colourmap(s);
    // Every values-overlay selection gets its flag; the first two start selected.
    const std::size_t n = overlay_display_select_names().size();
    std::vector<bool>& selected = wb.containers._3d_2d_overlay_display_select_list_selected_integer;
    selected.assign(n, false);
    // Needs at least two overlay names; with fewer, these writes would fall outside the vector.
    selected[0] = selected[1] = true;
    wb.containers._3d_2d_overlay_display_select_list_sub.assign(n, {});
}

// The current map is assigned before the rebuild, so that whatever is rebuilt from it gets the new
// colours.
void redraw_colourmap_bands_assign_to_colourmap(Workbench& wb) {
    assign_current_colourmap(maps(wb));
    rebuild_after_colour_map(wb);
    wb.requests.opengl_state_change = true;
}

void colourmap_designer_changed(Workbench& wb) {
    read_designer_sliders(wb);
    redraw_colourmap_bands_assign_to_colourmap(wb);
}

void colourmap_adjust_sliders_to_selected_colourmap(Workbench& wb) {
    ColourMapState& s = maps(wb);
    ControlModel& c = wb.controls;
    wb.mirrors.opengl_colourmap_combo_val = c.selected(ctl::opengl_colourmap_combo);
    const int m = wb.mirrors.opengl_colourmap_combo_val;
    // A stored map's record is put into the sliders and read back as a designer change would be,
    // then the common redraw at the end makes it current. With nothing selected, m is -1, neither
    // branch runs and the present designer map is drawn again.
    if (m >= colourmap_builtin_maps && m < static_cast<int>(s.colourmap_names.size())) {
        const ColourmapRecord& r = s.colourmap_gen_values[static_cast<std::size_t>(m)];
        const auto& names = colourmap_designer_controls();
        for (std::size_t k = 0; k < names.size(); ++k)
            c.set_value(names[k], r[k]);
        read_designer_sliders(wb);
    } else if (m >= 0 && m < colourmap_builtin_maps) {
        // A built-in map has no band record: the current map is the map itself. The designer's
        // sliders, bands and preview stay as they are; the next change of the designer makes the
        // map of its bands again.
        colourmap_generate_main_array(s);
        assign_current_colourmap(s);
        // Comes after the assignment from the designer, so that the built-in map's colours are the
        // ones that remain.
        fill_builtin_colourmap(m, s.colourmap_bank);
        rebuild_after_colour_map(wb);
        wb.requests.opengl_state_change = true;
        // Returns here because the common ending would assign the designer's map over the built-in
        // one.
        return;
    }
    redraw_colourmap_bands_assign_to_colourmap(wb);
}

void opengl_colourmap_add_new_actual(Workbench& wb) {
    ColourMapState& s = maps(wb);
    if (s.colourmap_names.size() >= static_cast<std::size_t>(colourmap_bank_maps)) return;
    const std::string name = control_text(wb.controls, ctl::opengl_colourmap_maps_tb);
    // The lists gain the name only once the map is stored; a refused map leaves them unchanged and
    // their positions still match the records.
    if (!store_colourmap(s, name)) return;
    for (ControlId list : colourmap_list_controls()) append_to_list(wb.controls, list, name);
    wb.requests.opengl_state_change = true;
}

// Reads and checks the whole file before changing anything, so each return of false leaves the
// maps and lists as they were.
bool colourmap_import_file(Workbench& wb, const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        wb.prompts().message("Unable to open file " + path, import_caption, MessageIcon::Error);
        return false;
    }
    ColourmapFileRead r;
    // The size is tested before the text buffer is allocated, so an oversized file is never loaded
    // into memory.
    if (size > colourmap_file_limit) {
        r.error = "the file is too large to be a colour-map file";
    } else {
        std::ifstream in(path, std::ios::binary);
        std::string text(static_cast<std::size_t>(size), '\0');
        // A read that delivers fewer bytes than the size found above also fails here.
        if (!in.read(text.data(), static_cast<std::streamsize>(size))) {
            wb.prompts().message("Unable to read file " + path, import_caption, MessageIcon::Error);
            return false;
        }
        r = read_colourmap_file(text);
    }
    // A file written by "Export colour maps" holds the maps from list position 1 on, the two
    // built-in grey maps first: its map j is list position j. Any other file's maps follow the
    // built-in maps. Either way a name and its colours stay together.
    const bool from_export = r.ok && r.maps.size() >= 2 && r.maps[0].name == "Gray" && r.maps[1].name == "Rev-Gray";
    // Skips the two grey maps, which the built-in entries already provide: a file of Gray,
    // Rev-Gray and two others adds two maps.
    const std::size_t first = from_export ? 2 : 0;
    // Counts the built-in maps plus only those to be added. This limit keeps the index used below
    // for colourmap_gen_values within the bank.
    if (r.ok && colourmap_builtin_maps + (r.maps.size() - first) > static_cast<std::size_t>(colourmap_bank_maps)) {
        r.ok = false;
        r.error = "it holds more maps than the " + std::to_string(colourmap_bank_maps - colourmap_builtin_maps) + " that can be stored";
    }
    if (!r.ok) {
        wb.prompts().message("The file " + path + " is not a colour-map file: " + r.error + ". The colour maps were left as they were.",
                             import_caption, MessageIcon::Error);
        return false;
    }
    ColourMapState& s = maps(wb);
    ControlModel& c = wb.controls;
    for (ControlId list : colourmap_import_list_controls()) reset_list(c, list);
    // Drops the names of all maps added earlier and keeps the built-in ones, so the imported maps
    // start right behind them.
    s.colourmap_names.resize(colourmap_builtin_maps);
    for (std::size_t j = first; j < r.maps.size(); ++j) {
        // Taken before the name is added, so that the name, the record and the entry appended to
        // the lists share one position.
        const std::size_t at = s.colourmap_names.size();
        s.colourmap_names.push_back(r.maps[j].name);
        s.colourmap_gen_values[at] = r.maps[j].record;
        for (ControlId list : colourmap_import_list_controls()) append_to_list(c, list, r.maps[j].name);
    }
    s.colourmaps_global_count = static_cast<std::int32_t>(s.colourmap_names.size());
    colourmap_generate_main_array(s);
    wb.requests.opengl_state_change = true;
    return true;
}

void opengl_colourmap_import_actual(Workbench& wb) {
    if (wb.platform.files == nullptr) return;
    const FileChoice choice = wb.platform.files->open_file(import_caption, {"Colourmap CSV files (*.csv)"}, paths::home_folder());
    if (!choice.accepted) return;
    colourmap_import_file(wb, choice.path);
}

// Returns the path of the written file, or an empty string when there is nothing to write, the
// user declines to overwrite, or the write fails.
std::string opengl_colourmap_export_actual(Workbench& wb) {
    ControlModel& c = wb.controls;
    ColourMapState& s = maps(wb);
    const std::vector<std::string>& items = c.state(ctl::opengl_colourmap_combo).items;
    if (items.size() <= 1) return {};
    // Position 0 is not exported. Five items give M = 4, and positions 1 to 4 go to out[0] to
    // out[3].
    const std::size_t M = std::min<std::size_t>(items.size() - 1, colourmap_bank_maps - 1);
    const std::vector<std::string>* names = &c.state(ctl::opengl_dubai_colourmap).items;
    std::vector<ColourmapFileMap> out(M);
    for (std::size_t m = 1; m <= M; ++m) {
        // The name comes from the opengl_dubai_colourmap list when that reaches position m,
        // otherwise from the main combo.
        out[m - 1].name = names != nullptr && m < names->size() ? (*names)[m] : items[m];
        out[m - 1].record = s.colourmap_gen_values[m];
    }
    const std::string counter = control_text(c, ctl::split_counter);
    const std::string file = "colourmap_" + control_text(c, ctl::split_filename) + "_data_" + counter + ".csv";
    const std::string path = join_in_folder(control_text(c, ctl::textBox3), file);
    std::error_code ec;
    // The question appears only if the file already exists, and any answer but Yes cancels the
    // export.
    if (std::filesystem::exists(path, ec) &&
        wb.prompts().ask_yes_no("Overwrite existing colourmap file? (" + file + ", csv)", "Overwrite?", MessageIcon::Question) !=
            Answer::Yes)
        return {};
    std::string error;
    if (!write_file_replacing(path, colourmap_file_text(out), error)) {
        wb.prompts().message(error, export_caption, MessageIcon::Warning);
        return {};
    }
    report_files_created(wb, path);
    // Reached only after a successful write, so a declined or failed export leaves the counter,
    // and with it the file name, unchanged.
    raise_export_counter(wb);
    return path;
}

}  // namespace vekt
