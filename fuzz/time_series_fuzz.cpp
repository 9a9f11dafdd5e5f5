// The behaviour builder's time-series file: read strictly; what it accepts is written back to the
// same bytes and read again to the same series.
#include <cstdint>
#include <string>

#include "annotate/rules/rule_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const TimeSeriesSetRead r = read_time_series_set(text);
    if (!r.set) {
        if (r.error.empty()) __builtin_trap();
        return 0;
    }
    const std::string again = write_time_series_set(*r.set);
    const TimeSeriesSetRead back = read_time_series_set(again);
    if (!back.set || !(*back.set == *r.set) || write_time_series_set(*back.set) != again) __builtin_trap();
    return 0;
}
