// The typed event-range boxes of "Export total Datapoint to total Datapoint": a converted file is
// loaded as a user loads it, the input's two lines go into the start and stop boxes, and the first
// byte picks the buttons pressed: the two "Set" buttons (which take the left white line) and the
// export itself.
#include "typed_boxes.h"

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
    if (size < 1) return 0;
    vekt::testing::TestBench b;
    vekt::fuzz::load_converted_file(b, converted_file());
    vekt::fuzz::type_and_press(b.wb, data, size, kBoxes, kButtons);
    return 0;
}
