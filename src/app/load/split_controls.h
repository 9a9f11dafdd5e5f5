#pragma once
// The split size and the split count as the window runs them: the boxes of the "File select/Load"
// page read and written around the split rules of store/split_state.h.
#include "store/split_state.h"

namespace vekt {

class ControlModel;

// Decides the split size from `eventsperfile` and `textBox4`, puts the rounded size back into
// `eventsperfile` and takes the numbers into the split record.
void apply_split_size(ControlModel& controls, SplitState& split, const LayoutFlags& flags, bool whole_file);
// Reads `textBox4` (T) and `eventsperfile` (E) and writes n into the hidden box `xfiles`.
void recalc_file_count(ControlModel& controls);

}  // namespace vekt
