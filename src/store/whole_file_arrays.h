#pragma once
// Per-sample arrays of the whole file, indexed by the sample's number in the file (0-based).
// Loading a split copies its slice into the clock, marked-event, flag and cascade channels;
// leaving a split writes the user's marks back.
#include <cstdint>
#include <vector>

namespace vekt {

// `day_counter_info`: the clock of every sample of the file. The day plane is 16 bits wide so
// that recordings of many months keep the right day.
struct TimePlanes {
    std::vector<std::uint16_t> day;    // day counter or day of the month
    std::vector<std::uint8_t> hour;
    std::vector<std::uint8_t> minute;
    std::vector<std::uint8_t> second;
    std::vector<std::uint8_t> month;
    std::vector<std::uint8_t> year;    // year - 2000

    std::int64_t size() const { return static_cast<std::int64_t>(second.size()); }
    void resize(std::int64_t n) {
        const auto s = static_cast<std::size_t>(n);
        day.assign(s, 0);
        hour.assign(s, 0);
        minute.assign(s, 0);
        second.assign(s, 0);
        month.assign(s, 0);
        year.assign(s, 0);
    }
};

struct WholeFileArrays {
    TimePlanes day_counter_info;
    std::vector<std::uint16_t> day_counter_info_decimals;  // milliseconds, vekt files only
    std::vector<std::uint8_t> marked_events_global;
    std::vector<std::uint16_t> global_bitwise_matrix;
    std::vector<std::int32_t> behavioural_cascade_array;
};

}  // namespace vekt
