#pragma once
// The samples a slot's build reads: its range, or the span between the white lines when the
// slot follows them, held within the loaded split.
#include <cstdint>
#include <string>

#include "vis/trace_data.h"

namespace vekt {

struct Workbench;
struct Visualisation;

// The samples slot `z` is set to read, before they are held within the split: the white lines
// when the slot follows them, else its own range (both included).
TraceWindow::Lines slot_lines(const Workbench& wb, const Visualisation& z);

// first .. last, both included. False, with the reason, when there is nothing to read.
bool slot_samples(const Workbench& wb, const Visualisation& z, std::int64_t& first, std::int64_t& last, std::string& why);

}  // namespace vekt
