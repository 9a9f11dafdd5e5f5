#pragma once
// The samples a slot's build reads: its range, or the span between the white lines when the
// slot follows them, held within the loaded split.
#include <cstdint>
#include <string>

namespace vekt {

struct Workbench;
struct Visualisation;

// first .. last, both included. False, with the reason, when there is nothing to read.
bool slot_samples(const Workbench& wb, const Visualisation& z, std::int64_t& first, std::int64_t& last, std::string& why);

}  // namespace vekt
