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
// `stop_at` (when positive): the decoding stops once the cursor reaches it, as at the split's end.
SplitDecodeEnd decode_logger_split(const DecodeConfig& cfg, const ReadBytes& read, ChannelStore& st, DecodeState& ds,
                                   const std::atomic<bool>* cancel = nullptr,
                                   std::atomic<std::int64_t>* records = nullptr, std::int64_t skip_samples = 0,
                                   std::int64_t stop_at = 0);

// Gives a reader positioned at a byte offset of the file, or an empty one when it cannot.
using OpenAt = std::function<ReadBytes(std::int64_t offset)>;

// Whether a split of the layout can be decoded in pieces (below), and the fewest samples a piece
// is given.
bool splits_decode_in_pieces(DecoderKind k);
inline constexpr std::int64_t decode_piece_samples = std::int64_t{1} << 16;

// The split decoded as decode_logger_split decodes it from `read` (positioned as `seek` says),
// but in pieces on all cores, each piece read through a reader of its own from `open_at`. Only
// the sector layouts whose units carry their samples alone are cut (nothing of one unit is kept
// for the next, no unit without samples inside the data); any other layout, a split shorter than
// two pieces of `piece_samples` and a reader that cannot be had decode in one piece from `read`.
// Where the data end inside the split (markers change, the file ends), the split ends there as
// in one piece: what later pieces read past that point is dropped. `first_sample`: the file's
// sample of the split's sample 0; `data_start`: the byte offset of the first data unit;
// `pieces`: at most this many pieces (0: one per core).
SplitDecodeEnd decode_logger_split_on_all_cores(const DecodeConfig& cfg, const ReadBytes& read, const OpenAt& open_at,
                                                std::int64_t data_start, std::int64_t first_sample, const SplitSeek& seek,
                                                std::span<const std::int64_t> non_data_units, ChannelStore& st,
                                                DecodeState& ds, const std::atomic<bool>* cancel = nullptr,
                                                std::atomic<std::int64_t>* records = nullptr,
                                                std::int64_t piece_samples = decode_piece_samples, int pieces = 0);

}  // namespace vekt
