// The typed time and date boxes: a converted file is loaded as a user loads it, then the input's
// lines go into the time/date offset boxes and the "Load/export by days" start boxes, and the
// first byte picks the buttons pressed: "Set time and date ...", "Set start date ...", "Set time
// to 00:00:00 ..." and "Split file - Go!".
#include "typed_boxes.h"
#include "vis/value_readouts.h"

namespace {

constexpr const char* kBoxes[] = {
    "year_offset",
    "month_offset",
    "day_offset",
    "hour_offset",
    "minute_offset",
    "second_offset",
    "load_export_by_days_years_tb",
    "load_export_by_days_months_tb",
    "load_export_by_days_days_tb",
    "load_export_by_days_hours_tb",
    "load_export_by_days_minutes_tb",
    "load_export_by_days_seconds_tb",
    "load_export_by_days_event_start_tb",
};
constexpr const char* kButtons[] = {"offset_set", "set_start_date_button", "set_zero_time",
                                    "load_export_by_days_go_button"};

const std::string& converted_file() {
    static const std::string path = vekt::testing::write_raw(vekt::fuzz::folder(), "clock.raw", 'S', 120);
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    if (size < 1) return 0;
    vekt::testing::TestBench b;
    Workbench& wb = b.wb;
    fuzz::load_converted_file(b, converted_file());
    fuzz::type_and_press(wb, data, size, kBoxes, kButtons);
    const ChannelStore& s = wb.store;
    for (std::int64_t i = 0; i < s.target_events; ++i) {
        sample_absolute_ms(s, i);
        sample_time_text(s, i);
    }
    return 0;
}
