#pragma once
// The header pass of the chosen file.

namespace vekt {

struct Workbench;

// Reads the path in `textBox2`; results in the layout flags, `textBox4` (sample count), the
// time planes, the start/stop boxes, `freq_det_val`, `hours_est`, `xfiles`, the GPS fixes and the
// other file kinds' headers.
void analyse_textfile(Workbench& wb);

}  // namespace vekt
