#pragma once
// The decode configuration of the chosen file, from the layout flags and header facts that the
// file choice and the header pass found. The decoders see only this; never the file name.
#include "input/decode_config.h"
#include "input/input_state.h"

namespace vekt {

// The decoder the layout flags select; `none` for the files other loaders read.
DecoderKind decoder_for_layout(const InputState& input);

// Everything the unit decoders need for one load. `scale_acc_to_use` is the user's acceleration
// divisor ("Divide acc column data by this value:"), `interpolate` the "Interpolate undersampled
// data?" box.
DecodeConfig decode_config_from_layout(const InputState& input, double scale_acc_to_use, bool interpolate,
                                       bool skip_gps_sync);

}  // namespace vekt
