#pragma once
// Full magnetometry on the calibration side: the whole file's magnetometer read split after split
// on the worker (only the sampled points kept), and the chosen sub-spheres turned into the
// whole-file magnetometer offsets the load pipeline applies to every split.
namespace vekt {

struct Workbench;

// The whole-file load: the logger file is decoded one split at a time into a store of its own
// (the loaded split is left as it is), every step-th sample's magnetometer kept, split into
// sub-spheres of the size in "Mag sub-sphere size (samples)"; the selection is refilled and every
// full-magnetometry slot drawn again when it ends.
void dr_load_all_mag_etc(Workbench& wb);

// The chosen sub-spheres become the whole-file offsets: a sphere fitted to each gives the
// correction at its middle sample; the loaded split is reloaded with them.
void full_mag_send_to_offset_algorithm(Workbench& wb);

}  // namespace vekt
