#pragma once
// A file's whole-file time planes described rather than stored: the header pass of a large file
// leaves one of these with the store instead of writing one entry per sample of the file (7 bytes
// a sample, 150 MB for a 22-million-sample file) that a load of one split never reads. The store
// builds the planes from it the first time something asks for them, and a split load asks it only
// for the split's own samples.
#include <cstdint>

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

class TimePlaneSource {
public:
    virtual ~TimePlaneSource() = default;
    // Writes whole-file samples [from, to) of every plane into `out`, exactly the values the
    // header pass would have stored for them. The caller keeps 0 <= from <= to <= the file's samples.
    virtual void fill(std::int64_t from, std::int64_t to, const TimePlaneSlice& out) = 0;
};

}  // namespace vekt
