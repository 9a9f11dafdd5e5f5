// The whole load as a user makes it: the first byte picks the chooser entry (and the file's name)
// and the answer to the header's questions, the second the split size; "Select data file",
// "Load data", then the second split, then "Load new file".
//
// One workbench serves the run, as one serves a user's session: each input is the next file the
// user opens after "Load new file" (or after a file the program refused). A workbench the input
// left anywhere else than waiting for a file is replaced before the next input.
#include <memory>

#include "fuzz_entries.h"
#include "fuzz_support.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"

namespace {

vekt::testing::TestBench& session() {
    static std::unique_ptr<vekt::testing::TestBench> b;
    if (!b || b->wb.loop.phase != vekt::LoopPhase::Waiting || b->wb.shell.exit_app || b->wb.shell.quit_now)
        b = std::make_unique<vekt::testing::TestBench>();
    return *b;
}

// What the fakes recorded of a file is not kept: dropped at the end of the input that made it,
// so an input frees what it allocated (libFuzzer runs an input again to look for a leak whenever
// it ends with more allocations than it freed).
void forget_records(vekt::testing::TestBench& b) {
    vekt::FakePlatform& f = b.fakes;
    f.prompts.shown = {};
    f.prompts.offered = {};
    f.prompts.colours_asked = {};
    f.prompts.answers = {};
    f.prompts.choices = {};
    f.files.choices = {};
    f.files.asked = {};
    f.tray.balloons = {};
    f.console.lines = {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    if (size < 2) return 0;
    const fuzz::ChooserEntry& e = fuzz::chooser_entry(data[0]);
    if (!fuzz::entry_fuzzed(e)) return 0;
    // A LAS point file has no samples of its own to load: its reader is the header pass, which
    // the header-pass target runs.
    if (e.entry == fuzz::entry_las) return 0;
    vekt::testing::TestBench& b = session();
    b.fakes.prompts.default_answer = (data[0] & 0x80) != 0 ? Answer::Yes : Answer::No;
    const std::string split_size = std::to_string(1 + data[1] % 200);
    const std::string path = fuzz::write_chosen_file(e, data + 2, size - 2);
    Workbench& wb = b.wb;
    if (!vekt::testing::choose_file_kind(b, path, e.entry)) {
        forget_records(b);
        return 0;
    }
    wb.controls.set_text("eventsperfile", split_size);
    wb.controls.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
    if (wb.loop.phase == LoopPhase::Running) {
        wb.requests.selecting_data_split_value = 2;
        wb.requests.load_new_data = true;
        run_pipeline(wb);
    }
    if (wb.loop.phase == LoopPhase::Running) {
        wb.controls.table().at("reset_load_file_button").on_click(wb);
        run_pipeline(wb);
    }
    forget_records(b);
    return 0;
}
