#pragma once
// Steps shared by the store tests that load a sector logger file as a user does: the file written,
// chosen through the data-file dialog, "Load data", splits switched, "Load new file".
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/export/batch_export.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "export/save_choices.h"
#include "fixtures/logger_writer.h"
#include "support/test_support.h"

namespace vekt::testing {

// A 40:13:4:4 logger file (no second pressure sensor, no GPS, no gyroscope) of `sectors` sectors
// of 54 samples.
inline std::string write_sector_file(const TempDir& dir, const std::string& name, int sectors) {
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::SWA;
    o.data_units = sectors;
    o.keep_truth = false;
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    const std::string path = dir.file(name + fx.extension);
    fx.write(path);
    return path;
}

inline void choose_and_load(TestBench& b, const std::string& path, const std::string& split_size) {
    Workbench& wb = b.wb;
    b.fakes.files.choices.push_back({true, path, 1});
    wb.controls.table().at("select_file_to_convert_button").on_click(wb);
    wb.controls.set_text("eventsperfile", split_size);
    wb.controls.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
}

inline void switch_to(Workbench& wb, int split) {
    wb.requests.selecting_data_split_value = split;
    wb.requests.load_new_data = true;
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
}

inline void load_new(Workbench& wb) {
    load_new_file(wb);
    run_pipeline(wb);
}

// "Export splits list" over splits 1 to `splits` into `folder`, one column (the whole-file sample
// number) without headers; the caller runs the pipeline.
inline void start_split_list_export(Workbench& wb, const std::string& folder, int splits) {
    wb.controls.set_text("textBox3", folder);
    wb.controls.set_text("split_filename", "out");
    for (const SaveChoice& c : save_choices()) wb.controls.set_checked(c.box, false);
    wb.controls.set_checked("save_total_event_number", true);
    wb.controls.set_checked("save_omit_headers_cb", true);
    wb.controls.set_text("textBox15", "1-" + std::to_string(splits));
    export_all_data_Click(wb);
}

// Every channel of the loaded split, channel-major.
inline std::vector<std::int32_t> split_channels(const ChannelStore& s) {
    const std::int32_t* d = s.graph_data.data();
    return {d, d + static_cast<std::int64_t>(s.target_events) * number_of_channels};
}

}  // namespace vekt::testing
