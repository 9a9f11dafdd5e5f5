// The typed event-range boxes of "Export total Datapoint to total Datapoint": a converted file is
// loaded as a user loads it, the input's two lines go into the start and stop boxes, and the first
// byte picks the buttons pressed: the two "Set" buttons (which take the left white line) and the
// export itself.
#include "fixtures/file_kind_writers.h"
#include "fuzz_support.h"
#include "app/load_pipeline.h"
#include "app/main_loop.h"

namespace {

constexpr const char* kBoxes[] = {"save_total_event_start_tb", "save_total_event_stop_tb"};
constexpr const char* kButtons[] = {"save_total_event_start_tb_set_button", "save_total_event_stop_tb_set_button",
                                    "save_total_event_button"};

const std::string& converted_file() {
    static const std::string path = vekt::testing::write_raw(vekt::fuzz::folder(), "range.raw", 'S', 120);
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
    return 0;
}
