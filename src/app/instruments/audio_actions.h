#pragma once
// Wave files recorded beside the logger: the sequence asked for once per load when the file
// carries audio triggers, "Load audio file" with its match to the logger clock, the triggers of
// the visible window in channel 178 and the split navigator's trigger histogram.
#include <cstdint>
#include <string>

namespace vekt {

struct Workbench;

// Loads one wave file for the strip, here and now; false (with a message) when it cannot be read.
bool load_wave_file(Workbench& wb, const std::string& path);
// The dialog for the sequence of files. The chosen files are read as a long step (on the loop
// driver's worker when one runs) and loaded in the dialog's order when it ends.
void audio_sequential_files_load(Workbench& wb);
// "Load audio file": one file whose name carries its start date and time; its header is read as
// a long step and then matched to the clock.
void load_audio_files_actual(Workbench& wb);
// Channel 178 of the loaded split: trigger k (list order) in the visible window holds k + 1.
void create_audio_triggers_channel(Workbench& wb);
// After every split load: the sequence once per load, then channel 178.
void audio_after_split_load(Workbench& wb);

}  // namespace vekt
