#pragma once
// A file's whole-file time planes described rather than stored: the header pass of a large file
// leaves one of these with the store instead of writing one entry per sample of the file (7 bytes
// a sample, 150 MB for a 22-million-sample file) that a load of one split never reads. The store
// builds the planes from it the first time something asks for them, and a split load asks it only
// for the split's own samples.
#include <cstdint>
#include <utility>
#include <vector>

namespace vekt {

// Where a run of samples of the planes goes: element 0 of every pointer is the first sample asked for.
struct TimePlaneSlice {
    std::uint16_t* day = nullptr;
    std::uint8_t* hour = nullptr;
    std::uint8_t* minute = nullptr;
    std::uint8_t* second = nullptr;
    std::uint8_t* month = nullptr;
    std::uint8_t* year = nullptr;  // year - 2000
};

// The day plane over a run of samples, as its value at the first sample and the samples where it
// takes a new value (a recording of months changes day a few hundred times in a billion samples).
struct DayChanges {
    std::uint16_t first = 0;
    std::vector<std::pair<std::int64_t, std::uint16_t>> changes;  // sample, the value from it on
};

// How a source that replays the file reaches its bytes.
enum class PlaneBytes {
    // Copied out of the system's file cache: the cheapest way through bytes read once. Each page
    // of a mapping costs the system a mapping made and undone, which on some machines outweighs
    // the copy many times over.
    Copied,
    // Read where the file is mapped: for the samples of a split whose decoding has just read
    // the same bytes, so that loading one split reads its bytes from the file once.
    Mapped,
};

class TimePlaneSource {
public:
    virtual ~TimePlaneSource() = default;
    // Writes whole-file samples [from, to) of every plane into `out`, exactly the values the
    // header pass would have stored for them. The caller keeps 0 <= from <= to <= the file's samples.
    virtual void fill(std::int64_t from, std::int64_t to, const TimePlaneSlice& out, PlaneBytes bytes) = 0;
    // The day plane over samples [from, to) (from < to). Reads every sample through `fill` in
    // blocks unless the source knows a shorter way.
    virtual DayChanges day_changes(std::int64_t from, std::int64_t to);
};

// The changes of the day plane over [from, to) found by reading `source` block after block.
DayChanges scan_day_changes(TimePlaneSource& source, std::int64_t from, std::int64_t to);
// The same over a plane held in memory (element 0 is sample `from`).
DayChanges scan_day_changes(const std::uint16_t* day, std::int64_t from, std::int64_t to);

}  // namespace vekt
