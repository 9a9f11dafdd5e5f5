#pragma once
// The designer's reactions and the Save / Load / Reset buttons of the 2D colour scheme, and the
// two timing-histogram actions.
#include <cstdint>
#include <span>
#include <string>

namespace vekt {

struct Workbench;

// A new role chosen in the designer: its colour goes to the sliders.
void colourscheme_select_role(Workbench& wb, int role);
// A moved slider: the three slider values go into the selected role; a redraw is asked for.
void colourscheme_set_sliders(Workbench& wb, int red, int green, int blue);

// The scheme file name inside `folder`: "colourscheme_2Dgraph_<split>_data_<counter>.csv".
// The split name is reduced to a plain file-name part, so a box text cannot point elsewhere.
std::string colourscheme_file_path(const std::string& folder, const std::string& split_filename,
                                   const std::string& split_counter);

// "Save colour scheme": writes the file named from the boxes `textBox3`, `split_filename` and
// `split_counter` (asking before an existing file is replaced) and steps the counter. Returns
// the path written, or an empty text when nothing was written.
std::string colour_scheme_save_Click(Workbench& wb);
// Writes the scheme to `path`, asking first when the file exists. True when written.
bool colour_scheme_save_to(Workbench& wb, const std::string& path);
// "Load colour scheme": asks for a file and reads it.
void colour_scheme_load_Click(Workbench& wb);
// Reads one scheme file; a missing, oversized, short or damaged file gives a message. Returns
// true when all 339 values were read.
bool colour_scheme_load_file(Workbench& wb, const std::string& path);
// "Reset to defaults".
void colour_scheme_reset_defaults_Click(Workbench& wb);

// Whole-file samples-per-second histogram from the second byte of every sample.
void full_file_timing_hist(Workbench& wb, std::span<const std::uint8_t> seconds);
// "T Hist": events per second of the split, or between the white lines [first, last).
void generate_seconds_hist(Workbench& wb, std::int64_t first, std::int64_t last);

}  // namespace vekt
