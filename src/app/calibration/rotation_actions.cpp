/*
 * Keeps a list of rotation definitions and one definition number per sample of the whole file,
 * both in wb.rotation, and has the loaded split turned accordingly. Handlers that assign or undo
 * rotations do not turn samples themselves: they edit the per-sample numbers and call
 * reload_split, and rotate_correct_whole_step applies the numbers to the decoded split during the
 * load. Because each load starts from decoded values, a changed assignment replaces the earlier
 * turn instead of adding to it. A definition's number is its index in the combo list plus 1, with
 * 0 for an unassigned sample, so the list and the definitions must stay in the same order.
 */
#include "app/calibration/rotation_actions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "annotate/bitwise_flags_file.h"
#include "app/annotate/marked_events_actions.h"
#include "app/calibration/mag_calibration_actions.h"
#include "app/common/workbench.h"
#include "app/export/save.h"
#include "channels/grm_file.h"
#include "channels/rotation_correction.h"
#include "app/load/time_base.h"
#include "platform/paths.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "export/save_inputs.h"

namespace vekt {

namespace {

// Entry i of this list stands for definitions[i], which the samples refer to as number i + 1.
constexpr ControlId combo = ctl::rotation_correction_set_orientation19_combo;
// The order x, y, z is relied on: index 0 is read as a definition's x angle, and each slider is
// paired by index with its box in angle_boxes.
constexpr ControlId angle_sliders[3] = {ctl::opengl_rotate_selected_adjust_rotx, ctl::opengl_rotate_selected_adjust_roty,
                                          ctl::opengl_rotate_selected_adjust_rotz};
constexpr ControlId angle_boxes[3] = {ctl::opengl_rotate_selected_adjust_rotx_tb, ctl::opengl_rotate_selected_adjust_roty_tb,
                                        ctl::opengl_rotate_selected_adjust_rotz_tb};

void say(Workbench& wb, const std::string& text) { wb.prompts().message(text); }

// Slider steps are tenths of a degree: 125 gives "12.5" and -5 gives "-0.5". std::to_chars ignores
// the locale, so the decimal sign is a point everywhere. The longest int result has 12 characters,
// well within the buffer.
std::string tenths(int v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v / 10.0, std::chars_format::fixed, 1);
    return std::string(buf, r.ptr);
}

// The assignment arrays follow the loaded file: a new file (or a new sample count) starts clean.
RotationState& state_for_file(Workbench& wb) {
    RotationState& r = wb.rotation;
    const std::string file = wb.controls.text(ctl::textBox2);
    const std::int64_t n = wb.split.total_events;
    // The reset drops the definitions along with the assignments, and the combo list is emptied in
    // the same step because its indexes would otherwise point at definitions that are gone. The
    // state is assigned in place, so the returned reference stays the one inside wb.rotation.
    if (r.file != file || r.file_samples != n) {
        r = RotationState{};
        r.file = file;
        r.file_samples = n;
        wb.controls.set_items(combo, {});
    }
    return r;
}

// The per-sample arrays are taken when the first assignment is made (five bytes per sample).
void ensure_assignment_arrays(RotationState& r) {
    const auto n = static_cast<std::size_t>(std::max<std::int64_t>(r.file_samples, 0));
    // Arrays of the right size are kept with their contents, so later assignments build on earlier
    // ones. Any other size means nothing usable is held, and all samples start as unassigned (0).
    // A negative sample count is treated as 0 and gives empty arrays.
    if (r.global_rotation_matrix.size() == n) return;
    r.global_rotation_matrix.assign(n, 0.0f);
    r.global_rotation_matrix_marked_event_value.assign(n, 0);
}

// The items go in before the selection, so that the zero-based index refers to the new list.
void refill_combo(Workbench& wb, std::vector<std::string> items, int select) {
    wb.controls.set_items(combo, std::move(items));
    wb.controls.set_selected(combo, select);
}

// The selected definition's number (from 1), or 0 with the message.
int selected_definition(Workbench& wb) {
    // Reads wb.rotation as it stands, so the caller has to run state_for_file first, or a
    // definition of the previous file could be accepted. A selection of -1 becomes 0 here and is
    // refused.
    const RotationState& r = wb.rotation;
    const int k = wb.controls.selected(combo) + 1;
    if (r.definitions.empty() || k < 1 || k > static_cast<int>(r.definitions.size())) {
        say(wb, "No rotation matrices selected. Please create one first");
        return 0;
    }
    return k;
}

// The marked-event value box, 1..9, or 0 with the message.
int marked_event_value(Workbench& wb) {
    const std::string& t = wb.controls.text(ctl::rotation_correction_apply_global_marked_events_tb);
    int v = 0;
    const auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be consumed: "5" passes, while an empty box, "5 " and "3.5" are refused
    // by the parse and "12" by the range. Since 0 is not a valid value, it can serve as the
    // failure result.
    if (res.ec != std::errc() || res.ptr != t.data() + t.size() || v < 1 || v > 9) {
        say(wb, "Marked Event value must be a whole number from 1-9 only");
        return 0;
    }
    return v;
}

// Every sample of the file takes its rotation from the decoded values: the loaded split is read
// again and rotated by the load step.
void reload_split(Workbench& wb) {
    // Only requests are set here; the split is not yet read when this returns. A loaded-split
    // number below 1 is raised to 1, so split 1 is asked for.
    wb.requests.selecting_data_split_value = std::max(1, wb.split.split_loaded_tb_value);
    wb.requests.load_new_data = true;
    ++wb.requests.redraw_screen;
}

bool any_assigned(const RotationState& r) {
    return std::ranges::any_of(r.global_rotation_matrix, [](float k) { return k != 0.0f; });
}

}  // namespace

// The copy goes one way, from sliders to boxes, so an angle typed into a box is overwritten.
void rotation_slider_changed(Workbench& wb) {
    for (int a = 0; a < 3; ++a) wb.controls.set_text(angle_boxes[a], tenths(wb.controls.value(angle_sliders[a])));
}

// An index with no definition behind it, such as -1, leaves the name box as it is.
void rotation_definition_chosen(Workbench& wb) {
    const RotationState& r = wb.rotation;
    const int k = wb.controls.selected(combo);
    if (k >= 0 && k < static_cast<int>(r.definitions.size()))
        wb.controls.set_text(ctl::rotation_correction_store_name_tb, r.definitions[static_cast<std::size_t>(k)].name);
}

void rotation_view_changed(Workbench& wb) {
    ++wb.requests.redraw_screen;
    wb.requests.opengl_state_change = true;
}

void store_orientation_Click(Workbench& wb) {
    RotationState& r = state_for_file(wb);
    if (r.definitions.size() >= max_rotation_definitions) {
        say(wb, "Sorry, maximum of " + std::to_string(max_rotation_definitions) + " rotations already stored");
        return;
    }
    // The definition takes its angles from the sliders but its list entry is built from the box
    // texts. Without this refresh, an angle typed into a box would be listed although a different
    // one is stored.
    rotation_slider_changed(wb);
    RotationDefinition d;
    d.x = wb.controls.value(angle_sliders[0]) / 10.0;
    d.y = wb.controls.value(angle_sliders[1]) / 10.0;
    d.z = wb.controls.value(angle_sliders[2]) / 10.0;
    d.name = wb.controls.text(ctl::rotation_correction_store_name_tb);
    r.definitions.push_back(d);
    std::vector<std::string> items = wb.controls.state(combo).items;
    items.push_back(stored_rotation_entry(static_cast<int>(r.definitions.size()), d.name, wb.controls.text(angle_boxes[0]),
                                          wb.controls.text(angle_boxes[1]), wb.controls.text(angle_boxes[2])));
    // The new definition is last, so its zero-based index is the size minus 1 and it becomes the
    // selected one.
    refill_combo(wb, std::move(items), static_cast<int>(r.definitions.size()) - 1);
}

void recall_orientation_Click(Workbench& wb) {
    const RotationState& r = state_for_file(wb);
    const int k = wb.controls.selected(combo) + 1;
    if (k < 1 || k > static_cast<int>(r.definitions.size())) return;
    const RotationDefinition& d = r.definitions[static_cast<std::size_t>(k - 1)];
    const double a[3] = {d.x, d.y, d.z};
    // Degrees go back to slider steps: 12.5 becomes position 125.
    for (int i = 0; i < 3; ++i) wb.controls.set_value(angle_sliders[i], static_cast<int>(a[i] * 10.0));
    rotation_slider_changed(wb);
}

void apply_rotation_marked_events_Click(Workbench& wb) {
    RotationState& r = state_for_file(wb);
    const int v = marked_event_value(wb);
    if (v == 0) return;
    const int k = selected_definition(wb);
    if (k == 0) return;
    marked_events_write_back(wb);
    ensure_assignment_arrays(r);
    const auto& me = wb.store.marked_events_global;
    // The two arrays can differ in length; samples beyond the shorter one are neither checked nor
    // assigned.
    const std::size_t n = std::min(me.size(), r.global_rotation_matrix.size());
    std::int64_t conflict = -1;
    // The whole range is checked before anything is written, so a conflict leaves every assignment
    // unchanged. The loop runs on after a hit, so the last conflicting sample is the one reported:
    // with samples 5 and 9 already assigned, the message names 9.
    for (std::size_t i = 0; i < n; ++i)
        if (me[i] == v && r.global_rotation_matrix[i] != 0.0f) conflict = static_cast<std::int64_t>(i);
    if (conflict >= 0) {
        say(wb, "At least one conflict of rotation at (total) event number " + std::to_string(conflict) +
                    " - rotation already set for this event. No rotations applied at this time");
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (me[i] == v) {
            r.global_rotation_matrix[i] = static_cast<float>(k);
            r.global_rotation_matrix_marked_event_value[i] = static_cast<std::uint8_t>(v);
        }
    r.global_rotation_applied = true;
    reload_split(wb);
}

void apply_rotation_whole_dataset_Click(Workbench& wb) {
    RotationState& r = state_for_file(wb);
    const int v = marked_event_value(wb);
    if (v == 0) return;
    const int k = selected_definition(wb);
    if (k == 0) return;
    ensure_assignment_arrays(r);
    // Unlike the marked-event assignment, this has no conflict check: earlier assignments are
    // overwritten.
    std::ranges::fill(r.global_rotation_matrix, static_cast<float>(k));
    std::ranges::fill(r.global_rotation_matrix_marked_event_value, static_cast<std::uint8_t>(v));
    r.global_rotation_applied = true;
    reload_split(wb);
}

void undo_all_rotations_Click(Workbench& wb) {
    RotationState& r = state_for_file(wb);
    // The definitions stay in the list and can be assigned again; only the samples' numbers are
    // cleared. The reload then brings the unrotated values back.
    std::ranges::fill(r.global_rotation_matrix, 0.0f);
    std::ranges::fill(r.global_rotation_matrix_marked_event_value, 0);
    r.global_rotation_applied = false;
    reload_split(wb);
}

void undo_selected_rotation_Click(Workbench& wb) {
    RotationState& r = state_for_file(wb);
    const int k = wb.controls.selected(combo) + 1;
    if (k < 1 || k > static_cast<int>(r.definitions.size())) return;
    // The definition itself stays stored, because removing it would shift the numbers of those
    // after it, which other samples may still use.
    for (std::size_t i = 0; i < r.global_rotation_matrix.size(); ++i)
        if (static_cast<int>(r.global_rotation_matrix[i]) == k) {
            r.global_rotation_matrix[i] = 0.0f;
            r.global_rotation_matrix_marked_event_value[i] = 0;
        }
    // Samples assigned to other definitions keep the rotation in force; the flag drops only when
    // no sample has a number left.
    r.global_rotation_applied = any_assigned(r);
    reload_split(wb);
}

void load_global_rotation_actual(Workbench& wb) {
    const FileChoice choice = wb.platform.files->open_file(
        "Load Global Rotation matrix", {"Global rotation correction matrix files (*.grm)"}, paths::home_folder());
    if (!choice.accepted) return;
    // The chosen path stays out of the data-file box: the next "Load data" must open the data.
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!read_file_bytes(choice.path, bytes, error)) return say(wb, error);
    RotationState& r = state_for_file(wb);
    GrmContents g = read_grm(bytes, wb.split.total_events);
    if (!g.ok) return say(wb, "The global rotation file " + choice.path + " cannot be read: " + g.error);
    if (g.definitions.empty()) {
        say(wb, "No rotation were stored within the Global Rotation Matrix file");
        ++wb.requests.redraw_screen;
        return;
    }
    // The list is replaced as a whole, so the old numbers no longer mean the same definitions.
    // That is why both branches below replace or clear the assignments.
    r.definitions = std::move(g.definitions);
    r.rotation_correction_strings.clear();
    for (const RotationDefinition& d : r.definitions) r.rotation_correction_strings.push_back(file_rotation_entry(d));
    refill_combo(wb, r.rotation_correction_strings, 0);
    if (g.has_assignments) {
        r.global_rotation_matrix = std::move(g.assignment);
        r.global_rotation_matrix_marked_event_value = std::move(g.marked_event_value);
    } else {
        // Assignments of another file would name samples this one does not have.
        ensure_assignment_arrays(r);
        std::ranges::fill(r.global_rotation_matrix, 0.0f);
        std::ranges::fill(r.global_rotation_matrix_marked_event_value, 0);
        say(wb, "Only rotation correction definitions loaded as this .grm file does not originate from this data file. "
                "Please use the rotation correction visual to apply one of the corrections to this data set");
    }
    // Taken from the array and not from has_assignments, since a file's assignments may all be 0.
    r.global_rotation_applied = any_assigned(r);
    wb.controls.set_checked(ctl::rotation_correction_view_cb, true);
    reload_split(wb);
}

void export_global_rotation_matrix_actual(Workbench& wb) {
    RotationState& r = state_for_file(wb);
    const std::vector<std::string>& items = wb.controls.state(combo).items;
    if (items.empty() || r.definitions.empty()) {
        say(wb, "Can't export Global Rotation Matrix without stored rotations");
        return;
    }
    const std::string name = control_text(wb.controls, ctl::split_filename) + "_global_rotation_correction_matrix_" +
                             control_text(wb.controls, ctl::split_counter) + ".grm";
    const std::string path = join_in_folder(control_text(wb.controls, ctl::textBox3), name);
    std::error_code ec;
    if (std::filesystem::exists(path, ec) &&
        wb.prompts().ask_yes_no("Overwrite existing global rotation correction matrix file? " + name, "Overwrite?",
                                MessageIcon::Question) != Answer::Yes)
        return;
    // Every sample of the file gets its pair, unassigned ones (0, 0) included, so the file reads
    // back with its assignments on this recording.
    ensure_assignment_arrays(r);
    // The names written are the texts of the stored-orientations list, one per definition.
    std::vector<RotationDefinition> defs = r.definitions;
    // Only the copy is renamed; the stored definitions keep their short names. A definition
    // without a list entry is written with an empty name.
    for (std::size_t k = 0; k < defs.size(); ++k) defs[k].name = k < items.size() ? items[k] : std::string();
    const std::vector<std::uint8_t> bytes =
        write_grm(defs, r.global_rotation_matrix, r.global_rotation_matrix_marked_event_value);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test flushes the buffered bytes, so a write that fails at the end is
    // caught as well as a failed open. The report and the counter increase follow only on success.
    out.close();
    if (!out) {
        say(wb, "The global rotation correction matrix file " + path + " could not be written");
        return;
    }
    report_files_created(wb, path);
    raise_export_counter(wb);
}

// Needs a split just decoded, as a second run on the same values would turn them again.
void rotate_correct_whole_step(Workbench& wb) {
    RotationState& r = state_for_file(wb);
    if (r.global_rotation_applied && !r.definitions.empty()) {
        const DerivedState& d = wb.derived;
        // The numbers are indexed by sample of the whole file while the store holds one split, so
        // the split's first sample is passed to line the two up.
        apply_global_rotation_matrices(wb.store, split_first_sample(wb.split, true), r.global_rotation_matrix, r.definitions,
                                       {d.magxoff, d.magyoff, d.magzoff});
        wb.derived.acc_smoothing_level_adjusted = true;
        wb.derived.mag_smoothing_changed = true;
    }
    // The soft-iron correction works on the axes as the logger is mounted: after the rotation.
    ellipsoid_correction_other_splits(wb);
}

std::optional<std::array<double, 3>> whole_file_rotation(Workbench& wb) {
    const RotationState& r = state_for_file(wb);
    if (!r.global_rotation_applied || r.global_rotation_matrix.empty()) return std::nullopt;
    const float k = r.global_rotation_matrix.front();
    // This range check comes before the cast to an index: 0 means unassigned and has no
    // definition, while 2 leads to definitions[1].
    if (k < 1.0f || k > static_cast<float>(r.definitions.size())) return std::nullopt;
    if (!std::ranges::all_of(r.global_rotation_matrix, [k](float v) { return v == k; })) return std::nullopt;
    const RotationDefinition& d = r.definitions[static_cast<std::size_t>(k) - 1];
    return std::array<double, 3>{d.x, d.y, d.z};
}

void assign_whole_file_rotation(Workbench& wb, const std::array<double, 3>& degrees) {
    RotationState& r = state_for_file(wb);
    // Angles are compared exactly and the name is ignored, so a matching definition is reused
    // under the name it already has.
    auto same = [&degrees](const RotationDefinition& d) { return d.x == degrees[0] && d.y == degrees[1] && d.z == degrees[2]; };
    auto found = std::ranges::find_if(r.definitions, same);
    if (found == r.definitions.end()) {
        // The limit applies only when a new definition is needed; angles already stored can still
        // be assigned with a full list. On refusal the assignments are left as they were.
        if (r.definitions.size() >= max_rotation_definitions) {
            say(wb, "Sorry, maximum of " + std::to_string(max_rotation_definitions) +
                        " rotations already stored: the rotation of the whole file is not applied");
            return;
        }
        RotationDefinition d;
        d.x = degrees[0];
        d.y = degrees[1];
        d.z = degrees[2];
        d.name = "Whole file";
        r.definitions.push_back(d);
        std::vector<std::string> items = wb.controls.state(combo).items;
        // Shown as a definition read from a file.
        items.push_back(file_rotation_entry(d));
        refill_combo(wb, std::move(items), static_cast<int>(r.definitions.size()) - 1);
        // push_back may have moved the vector's storage, which makes the earlier iterator invalid,
        // so it is taken again.
        found = r.definitions.end() - 1;
    } else {
        wb.controls.set_selected(combo, static_cast<int>(found - r.definitions.begin()));
    }
    const int k = static_cast<int>(found - r.definitions.begin()) + 1;
    // The marked-event value the samples are assigned through, as the whole-dataset button takes it.
    int v = 1;
    const std::string& t = wb.controls.text(ctl::rotation_correction_apply_global_marked_events_tb);
    // Unlike the button, an unusable text is not reported and v stays 1. An empty box parses
    // nothing and leaves typed at 0, and "12" is out of range, so both end as 1.
    if (int typed = 0; std::from_chars(t.data(), t.data() + t.size(), typed).ptr == t.data() + t.size() && typed >= 1 &&
                       typed <= 9)
        v = typed;
    ensure_assignment_arrays(r);
    std::ranges::fill(r.global_rotation_matrix, static_cast<float>(k));
    std::ranges::fill(r.global_rotation_matrix_marked_event_value, static_cast<std::uint8_t>(v));
    // With no samples in the file the array is empty, and the flag stays false.
    r.global_rotation_applied = !r.global_rotation_matrix.empty();
    reload_split(wb);
}

}  // namespace vekt
