#pragma once
// The Sound page: "Sonify" turns the channel chosen in "Sonify channel:" between the white lines
// into a tone, writes it as a raw big-endian 16-bit file in the working folder and plays it; the
// read-only boxes show the frequency range the sliders give.
#include <cstdint>

namespace vekt {

struct Workbench;

// "Sonify" (`button33`).
void button33_Click(Workbench& wb);
// The read-only boxes for a playback at `rate` sound samples per second.
void sound_check_range(Workbench& wb, std::int64_t rate);
// A sound slider or "Enable sound" changed.
void sound_settings_changed(Workbench& wb);

}  // namespace vekt
