// The whole load as a user makes it: the first byte picks the chooser entry (and the file's
// name), the second the split size; "Select data file", "Load data", then the second split.
#include "fixtures/file_kind_writers.h"
#include "fuzz_support.h"
#include "store/load_pipeline.h"
#include "store/main_loop.h"

namespace {

struct Entry {
    int entry;
    const char* name;
};
constexpr Entry kEntries[] = {{vekt::testing::entry_raw, "f.raw"},   {vekt::testing::entry_vekt, "f.vekt"},
                              {vekt::testing::entry_old, "f.old"},   {vekt::testing::entry_dat, "f.dat"},
                              {vekt::testing::entry_csv, "accx_f.csv"}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    if (size < 2) return 0;
    const Entry& e = kEntries[data[0] % std::size(kEntries)];
    const std::string split_size = std::to_string(1 + data[1] % 200);
    data += 2, size -= 2;
    const std::string path = fuzz::write_input(e.name, data, size);
    if (e.entry == vekt::testing::entry_csv) {
        fuzz::write_input("accy_f.csv", data, size);
        fuzz::write_input("accz_f.csv", data, size);
    }
    vekt::testing::TestBench b;
    Workbench& wb = b.wb;
    if (!vekt::testing::choose_file_kind(b, path, e.entry)) return 0;
    wb.controls.set_text("eventsperfile", split_size);
    wb.controls.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
    if (wb.loop.phase == LoopPhase::Running) {
        wb.requests.selecting_data_split_value = 2;
        wb.requests.load_new_data = true;
        run_pipeline(wb);
    }
    return 0;
}
