#pragma once
// Button and text handlers of the derived-channel controls. Each parses its box (falling back and
// clamping as the control's range says, writing the value back into box and slider) and runs its
// routine at once, except the offsets and acceleration-smoothing "Set", which raise a flag that
// the next change pass serves.
namespace vekt {

struct Workbench;

void acc_offsets_set_Click(Workbench& wb);
void acc_scale_set_button_Click(Workbench& wb);
void button6_Click(Workbench& wb);
void vedba_smoothing_actual_set_button_Click(Workbench& wb);
void vedba_smooth_set_Click(Workbench& wb);
void odba_smooth_set_Click(Workbench& wb);
void vesba_smoothing_set_Click(Workbench& wb);
void animal_g_smoothing_set_Click(Workbench& wb);
void recalculate_activity_button_Click(Workbench& wb);
void create_variance_channel_button_Click(Workbench& wb);
void variance_smoothing_set_button_Click(Workbench& wb);
void calculate_ppam_button_Click(Workbench& wb);
void ppam_smoothing_set_button_Click(Workbench& wb);
void pam_amplitude_scale_tb_TextChanged(Workbench& wb);

void compass_neg_button_Click(Workbench& wb, int which);  // 1..5
void Compass_offset_set_button_Click(Workbench& wb);
void CB1_offset_button_Click(Workbench& wb);              // pitch and roll offset "Set"
void compass_heading_acc_smoothing_set_Click(Workbench& wb);
void angle_smoothing_set_Click(Workbench& wb, int which);  // 0 pitch, 1 roll, 2 heading
void aav_stepping_set_button_Click(Workbench& wb);
void override_imported_heading_button_Click(Workbench& wb);

void pressure_smoothing_set_Click(Workbench& wb);
// The ground pressure box's reaction: its owner, `ground_pressure_val`, takes the typed value.
void ground_pressure_changed(Workbench& wb);
void ground_pressure_set_Click(Workbench& wb);
void ground_pressure_smooth_Click(Workbench& wb);
void pressure_subtract_set_button_Click(Workbench& wb);
void analogue_smoothing_set_Click(Workbench& wb);

}  // namespace vekt
