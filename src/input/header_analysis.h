#pragma once
// The header pass: recognises the exact layout of the chosen file from its header, reads the
// calibration words and the start date, counts the samples, builds the whole-file time planes,
// extracts appended GPS fixes and reads the headers of the other file kinds.
//
// Everything read from the file is checked against the file's size before it is used: a
// truncated or garbage file gives a message naming the file and a count of 0, never a crash.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "input/input_state.h"

namespace vekt {

// Samples per 512-byte sector of the sector layout the flags select (0 for the record layout).
int sector_samples(const LayoutFlags& flags);

// Byte offset, within a 512-byte sector, of the tick byte of sample k of the sector layout the
// flags select; -1 when k is outside the sector or the flags select no sector layout.
int sector_tick_offset(const LayoutFlags& flags, int k);

// Acceleration range code ("02", "04", "08", "16") to g per count; `sixteen_bit` for the layouts
// with 16-bit acceleration. Returns 0 for an unknown code.
double range_code_to_g(const std::string& code, bool sixteen_bit);

// Decodes one 36-character GPS fix record (UTC time, latitude, longitude, height).
GpsFix decode_gps_fix_record(const std::uint8_t* record36);

inline constexpr const char* unable_to_open_message = "Unable to open file";

// The most samples a file may hold to be loaded: 2^36 (68,719,476,736). Sample numbers and byte
// offsets are 64-bit throughout; the limit keeps the splits countable in the split numbers (at
// most 2^29 split lengths, of at least 128 samples each) and the whole-file marks, one byte of
// address space a sample, within 64 GiB. A file past it is refused with the limit named; a file
// within it whose marks the system cannot map is refused with the memory message.
inline constexpr std::int64_t max_file_samples = std::int64_t{1} << 36;
// The most split lengths a file is cut into: a split size that would need more is raised.
inline constexpr std::int64_t max_split_lengths = std::int64_t{1} << 29;
// The most samples of one split (the store counts a split's samples in 32 bits).
inline constexpr std::int64_t max_split_samples = 2'147'483'647;

// How far a header pass has come, and the window's request to stop it. The pass writes the
// counters; another thread reads them and may set `cancel`, which the pass sees within a few
// megabytes of the file.
struct HeaderPassProgress {
    std::atomic<bool> cancel{false};
    std::atomic<std::int64_t> bytes{0};    // bytes of the file passed
    std::atomic<std::int64_t> counted{0};  // records, sectors or samples counted, for the count box
    std::int64_t file_bytes = 0;           // size of the file
    // Called by the pass whenever its share of the file passed grows by a percent; it must only
    // hand the value on (the pass runs on whatever thread called it).
    std::function<void(int)> on_percent;
    int last_percent = 0;  // the pass's own: the last value handed to `on_percent`
    // Share of the file passed, 0 .. 100.
    int percent() const {
        const std::int64_t b = bytes.load(std::memory_order_relaxed);
        if (file_bytes <= 0 || b <= 0) return 0;
        return static_cast<int>(std::min<std::int64_t>(100, b * 100 / file_bytes));
    }
};

}  // namespace vekt
