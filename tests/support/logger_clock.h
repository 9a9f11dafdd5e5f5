#pragma once
// The clock of a 512-byte-sector logger file worked out from its bytes, as the tests' own
// reference: a sector's header gives the hour (byte 2), minute (byte 1) and second (byte 0) of its
// first sample; every later sample's tick byte counts the seconds, and a tick below the second
// before it means a new minute began (at second 0). The day counts from 1 and moves on when the
// hour turns past 23 inside a sector or a sector's hour is below the last one.

#include <cstdint>
#include <vector>

#include "input/header_analysis.h"

namespace vekt::testing {

struct LoggerClock {
    std::vector<int> day, hour, minute, second;
};

// The clock of the first `sectors` data sectors (every whole sector when negative); the data
// sectors follow the two header sectors.
inline LoggerClock logger_clock_of(const std::vector<unsigned char>& bytes, const LayoutFlags& flags,
                                   std::int64_t sectors = -1) {
    const int n = sector_samples(flags);
    LoggerClock c;
    int day = 1, last_hour = -1;
    std::int64_t u = 0;
    for (std::size_t at = 1024; at + 512 <= bytes.size() && (sectors < 0 || u < sectors); at += 512, ++u) {
        const unsigned char* s = bytes.data() + at;
        if (last_hour >= 0 && s[2] < last_hour) ++day;
        int hour = s[2], minute = s[1], second = s[0];
        for (int k = 0; k < n; ++k) {
            if (k > 0) {
                const int tick = s[sector_tick_offset(flags, k)];
                if (tick >= second) {
                    second = tick;
                } else {
                    second = 0;
                    if (++minute == 60) {
                        minute = 0;
                        if (++hour == 24) {
                            hour = 0;
                            ++day;
                        }
                    }
                }
            }
            c.day.push_back(day);
            c.hour.push_back(hour);
            c.minute.push_back(minute);
            c.second.push_back(second);
        }
        last_hour = hour;
    }
    return c;
}

}  // namespace vekt::testing
