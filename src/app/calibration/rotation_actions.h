#pragma once
// The "Acc/Mag rotation correction" page: named rotation definitions, their assignment to the
// whole file or to the samples of one marked-event value, undo, and the ".grm" file.
#include <array>
#include <optional>

namespace vekt {

struct Workbench;

void store_orientation_Click(Workbench& wb);
void recall_orientation_Click(Workbench& wb);
void apply_rotation_marked_events_Click(Workbench& wb);
void apply_rotation_whole_dataset_Click(Workbench& wb);
void undo_all_rotations_Click(Workbench& wb);
void undo_selected_rotation_Click(Workbench& wb);
void load_global_rotation_actual(Workbench& wb);
// The stored definitions (named by their list texts) and every sample's assignment written to
// base + "_global_rotation_correction_matrix_" + counter + ".grm" in the working folder.
void export_global_rotation_matrix_actual(Workbench& wb);
// The chosen definition's name goes to the name box; "View rotated Datapoint on 2D" redraws.
void rotation_definition_chosen(Workbench& wb);
void rotation_view_changed(Workbench& wb);
// The angle boxes follow their sliders (degrees x 10).
void rotation_slider_changed(Workbench& wb);

// Post-load step: rotates the freshly decoded split by its assigned definitions, then applies
// the ellipsoid correction when it is required.
void rotate_correct_whole_step(Workbench& wb);

// The angles (degrees) of the definition every sample of the loaded file is assigned to, as
// "Apply this rotation to whole dataset" leaves it; nothing while the samples are not all
// assigned one definition.
std::optional<std::array<double, 3>> whole_file_rotation(Workbench& wb);
// Assigns a definition of these angles to every sample of the file, reusing a stored definition
// with the same angles (so doing it twice changes nothing more), and reads the loaded split again.
void assign_whole_file_rotation(Workbench& wb, const std::array<double, 3>& degrees);

}  // namespace vekt
