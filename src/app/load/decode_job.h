#pragma once
// Everything the decoding of one split may touch, handed to the worker thread. The worker gets
// this record and nothing else of the workbench: the GUI thread keeps the controls, the view and
// every other area while a split loads, and only reads the atomic counters of `progress`.
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

#include "input/decode_config.h"
#include "input/decode_state.h"
#include "input/input_state.h"
#include "store/channel_store.h"

namespace vekt {

struct DecodeProgress;

struct DecodeJob {
    ChannelStore& store;
    DecodeState& decode;
    const InputState& input;    // the header pass's facts of the file (layout, headers, counts)
    const DecodeConfig& config;  // the decoders' view of the layout
    std::ifstream* file;        // the open data file of the logger layouts; null for the others
    std::string file_path;
    int split = 0;                          // 0-based number of the split to decode
    std::int64_t first_sample = 0;          // whole-file number of its first sample
    std::int64_t initial_events_per_file = 0;  // split size of the load
    double column_divisor = 9.81;           // acceleration divisor of column and comma text
    bool undersampled_raw = false;          // "U" file whose smoothed magnetometer was declined
    DecodeProgress& progress;
    // The decoder of the file kind (from the pipeline's steps); none leaves the split zero.
    std::function<void(DecodeJob&)> decoder;
};

}  // namespace vekt
