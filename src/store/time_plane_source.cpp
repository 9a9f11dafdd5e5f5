/*
 * Finds where the day plane takes a new value by comparing each sample with the one before it. A
 * source that does not override day_changes is read block by block through fill, while a plane in
 * memory is walked directly.
 */
#include "store/time_plane_source.h"

#include <algorithm>
#include <vector>

namespace vekt {

DayChanges TimePlaneSource::day_changes(std::int64_t from, std::int64_t to) { return scan_day_changes(*this, from, to); }

DayChanges scan_day_changes(const std::uint16_t* day, std::int64_t from, std::int64_t to) {
    DayChanges r;
    if (to <= from) return r;
    r.first = day[0];
    std::uint16_t previous = r.first;
    for (std::int64_t i = 1; i < to - from; ++i)
        if (day[i] != previous) {
            previous = day[i];
            // Positions are whole-file numbers: days 5, 5, 6 from sample 100 give first = 5 and
            // the change (102, 6).
            r.changes.emplace_back(from + i, previous);
        }
    return r;
}

DayChanges scan_day_changes(TimePlaneSource& source, std::int64_t from, std::int64_t to) {
    DayChanges r;
    if (to <= from) return r;
    constexpr std::int64_t block = 64 * 1024;
    const auto m = static_cast<std::size_t>(std::min(block, to - from));
    std::vector<std::uint16_t> day(m);
    std::vector<std::uint8_t> bytes(5 * m);
    // fill writes all six planes, so the five byte planes need room too, though only the days are
    // read.
    const TimePlaneSlice out{day.data(), bytes.data(), bytes.data() + m, bytes.data() + 2 * m, bytes.data() + 3 * m,
                             bytes.data() + 4 * m};
    // Kept outside the block loop, with `previous`, so that a change falling exactly on a block
    // boundary is found.
    bool started = false;
    std::uint16_t previous = 0;
    for (std::int64_t a = from; a < to; a += block) {
        const std::int64_t len = std::min(block, to - a);
        source.fill(a, a + len, out, PlaneBytes::Copied);
        for (std::int64_t j = 0; j < len; ++j) {
            const std::uint16_t v = day[static_cast<std::size_t>(j)];
            if (!started) {
                started = true;
                r.first = previous = v;
            } else if (v != previous) {
                previous = v;
                r.changes.emplace_back(a + j, v);
            }
        }
    }
    return r;
}

}  // namespace vekt
