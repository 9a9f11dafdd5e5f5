// The typed time and date boxes: a converted file is loaded as a user loads it, then the input's
// lines go into the time/date offset boxes and the "Load/export by days" start boxes, and the
// first byte picks the buttons pressed: "Set time and date ...", "Set start date ...", "Set time
// to 00:00:00 ..." and "Split file - Go!".
#include "fixtures/file_kind_writers.h"
#include "fuzz_support.h"
#include "app/load_pipeline.h"
#include "app/main_loop.h"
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
    const unsigned pressed = data[0];
    vekt::testing::TestBench b;
    Workbench& wb = b.wb;
    if (!vekt::testing::choose_file_kind(b, converted_file(), vekt::testing::entry_raw)) __builtin_trap();
    wb.controls.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
    if (wb.loop.phase != LoopPhase::Running) __builtin_trap();
    const auto lines = fuzz::typed_lines(data + 1, size - 1, std::size(kBoxes));
    for (std::size_t k = 0; k < std::size(kBoxes); ++k) wb.controls.set_text(kBoxes[k], lines[k]);
    for (std::size_t k = 0; k < std::size(kButtons); ++k) {
        if ((pressed >> k & 1u) == 0) continue;
        const ControlDef& button = wb.controls.table().at(kButtons[k]);
        if (!wb.controls.enabled(kButtons[k]) || !button.on_click) continue;  // as the user finds it
        button.on_click(wb);
        run_pipeline(wb);
    }
    const ChannelStore& s = wb.store;
    for (std::int64_t i = 0; i < s.target_events; ++i) {
        sample_absolute_ms(s, i);
        sample_time_text(s, i);
    }
    return 0;
}
