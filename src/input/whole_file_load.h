#pragma once
// What a reader that loads its file itself (rather than record by record through the split
// decoder) is handed for one split. Such a reader runs on the decoding worker: it may not ask the
// user or touch controls; its `prompts` collect what it has to say.
#include <atomic>
#include <cstdint>
#include <string>

#include "input/decode_config.h"
#include "input/input_state.h"
#include "store/channel_store.h"

namespace vekt {

class Prompts;

struct WholeFileLoad {
    const InputState& input;     // the header pass's facts of the file
    const DecodeConfig& config;  // the decoders' view of the layout
    ChannelStore& store;
    Prompts& prompts;
    const std::string& path;
    int split = 0;                             // 0-based number of the loaded split
    std::int64_t first_sample = 0;             // whole-file number of the split's first sample
    std::int64_t initial_events_per_file = 0;  // split size of the load
    double column_divisor = 9.81;              // acceleration divisor of column and comma text
    const std::atomic<bool>* cancel = nullptr;  // set when the load is abandoned
    std::atomic<std::int64_t>* records = nullptr;  // records consumed so far
};

// Fills the split into `store`; false (after a message) when the file cannot give it.
using WholeFileLoader = bool (*)(WholeFileLoad&);

}  // namespace vekt
