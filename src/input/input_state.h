#pragma once
// What the file choice and the header pass found: layout flags, calibration, counts, dates.
namespace vekt {

struct InputState {};

}  // namespace vekt
