#pragma once
// Decoding one split from the file's byte stream: reads unit after unit through `read`, ends the
// data where the recording markers change, at a non-data block, at the end of the file or at a
// short read (never decoding a partly read unit), and calls the unit decoder of the layout.
// The reader is the pipeline's input stream positioned at the split's first unit; this code
// itself does no file I/O.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "input/decode_config.h"
#include "input/decode_state.h"
#include "store/channel_store.h"

namespace vekt {

// Reads up to `n` bytes into `dst` and returns how many it read (fewer at the end of the file).
using ReadBytes = std::function<std::size_t(std::uint8_t* dst, std::size_t n)>;

enum class SplitDecodeEnd {
    split_full,   // `ctr_1000000` reached `target_events`
    end_of_data,  // markers changed, a non-data block, the end of the file or a short read
    cancelled,
};

// Where the decoding of a split whose sample 0 is the file's sample `first_sample` begins.
// Record layouts: the sector holding the record, then `records_in_sector` records into it.
// Sector and block layouts: the unit holding the sample (floor(first_sample / samples per unit)),
// whose first `skip_samples` samples belong to the previous split and are dropped.
struct SplitSeek {
    std::int64_t offset = 0;             // byte offset in the file
    std::int64_t records_in_sector = 0;  // record layout only
    std::int64_t skip_samples = 0;       // sector and block layouts only
};
// `data_start`: byte offset of the file's first data unit. `non_data_units`: units without samples
// inside the data (".orv" date blocks, ".ksa" date sectors), each as the number of data units
// before it, in file order; the seek steps over those before the unit it lands on.
SplitSeek seek_split(const DecodeConfig& cfg, std::int64_t data_start, std::int64_t first_sample,
                     std::span<const std::int64_t> non_data_units = {});

// `records` (optional) counts the units consumed, for the progress display. `skip_samples`:
// samples at the head of the first unit(s) read that are not part of the split (SplitSeek).
SplitDecodeEnd decode_logger_split(const DecodeConfig& cfg, const ReadBytes& read, ChannelStore& st, DecodeState& ds,
                                   const std::atomic<bool>* cancel = nullptr,
                                   std::atomic<std::int64_t>* records = nullptr, std::int64_t skip_samples = 0);

}  // namespace vekt
