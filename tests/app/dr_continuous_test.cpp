// The dead-reckoned track carried through a whole-file export: every split's text file writes the
// track's positions in "DR Long", "DR Lat", "DR Alt", the next split going on from where the
// previous one handed over, so that the files read one after another are one unbroken track.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "annotate/bookmark_support.h"
#include "app/export/batch_export.h"
#include "app/dr_support.h"
#include "app/tracks/gps_actions.h"
#include "app/kinds/dead_reckoning.h"
#include "app/load/load_pipeline.h"
#include "app/common/workbench.h"
#include "export/save_choices.h"
#include "fixtures/synthetic_stream.h"
#include "vis/vis_slots.h"

namespace vekt::testing {
namespace {

constexpr double pi = 3.14159265358979323846;

// Great-circle distance on the sphere of the step model (6378100 m).
double metres(double lon1, double lat1, double lon2, double lat2) {
    const double r = pi / 180.0;
    const double a = std::pow(std::sin((lat2 - lat1) * r / 2), 2) +
                     std::cos(lat1 * r) * std::cos(lat2 * r) * std::pow(std::sin((lon2 - lon1) * r / 2), 2);
    return 2 * 6378100.0 * std::asin(std::sqrt(a));
}

struct Row {
    std::int64_t sample = 0;
    double lon = 0, lat = 0;
};

class DrContinuous : public ::testing::Test {
protected:
    TestBench b;
    TempDir in_dir, out_dir;
    int v = -1;
    void SetUp() override {
        Workbench& wb = b.wb;
        wb.controls.set_text("eventsperfile", "8000");
        write_synthetic_stream(in_dir.file("s.bin"), 20000);
        prepare_synthetic_load(wb, in_dir.file("s.bin"), 20000, 25);
        convertnow_Click_1(wb);  // "Load data"
        run_pipeline(wb);
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
        wb.controls.set_text("textBox3", out_dir.path().string());
        wb.controls.set_text("split_filename", "dr");
        for (const SaveChoice& ch : save_choices()) wb.controls.set_checked(ch.box, false);
        wb.controls.set_checked("save_total_event_number", true);
        wb.controls.set_checked("save_DR_LLA", true);
        wb.controls.set_checked("save_omit_headers_cb", true);
        // Every sample a 0.05 m step; the run's last split as the scene's panel sets it.
        v = new_flat_dr_slot(b, -4.2, 51.2);
        ASSERT_GE(v, 0);
        wb.vis.myViz[static_cast<std::size_t>(v)].dr_export_split = 3;
    }
    std::vector<Row> rows() const {
        std::map<long, std::filesystem::path> by_counter;
        for (const auto& e : std::filesystem::directory_iterator(out_dir.path())) {
            const std::string stem = e.path().stem().string();
            const std::size_t p = stem.find_last_not_of("0123456789");
            by_counter[std::stol(stem.substr(p + 1))] = e.path();
        }
        std::vector<Row> out;
        for (const auto& [k, path] : by_counter)
            for (const std::string& line : crlf_lines(path)) {
                if (line.empty()) continue;
                const auto c = tab_cells(line);
                if (c.size() < 3) continue;
                out.push_back({std::stoll(c[0]), std::stod(c[1]), std::stod(c[2])});
            }
        return out;
    }
};

TEST_F(DrContinuous, TheFilesOfTheSplitsReadAsOneUnbrokenTrack) {
    Workbench& wb = b.wb;
    continuous_calc_and_export_to_split_x_dr(wb, v);
    ASSERT_TRUE(wb.requests.load_and_save_all_data);
    run_pipeline(wb, 10000);
    EXPECT_FALSE(wb.requests.load_and_save_all_data);
    EXPECT_FALSE(wb.exporting.dr_continuous_calc_export_to_split_x_running);
    const std::vector<Row> r = rows();
    // Splits 1 to 3 of 8000 samples, alternating: samples 1 .. 16000 of the file, once each.
    ASSERT_EQ(r.size(), 16000u);
    for (std::size_t k = 0; k < r.size(); ++k) ASSERT_EQ(r[k].sample, static_cast<std::int64_t>(k) + 1) << k;
    // Every sample one step of 0.05 m on from the one before, across the files' joins too.
    EXPECT_NEAR(metres(-4.2, 51.2, r[0].lon, r[0].lat), 0.05, 1e-6);
    for (std::size_t k = 1; k < r.size(); ++k)
        ASSERT_NEAR(metres(r[k - 1].lon, r[k - 1].lat, r[k].lon, r[k].lat), 0.05, 1e-6) << "sample " << r[k].sample;
}

TEST_F(DrContinuous, ATrackEndingBeforeThreeQuartersOfTheSplitIsNotCarried) {
    Workbench& wb = b.wb;
    // A track that never leaves its first sample: only marked events step it, and no sample
    // carries one.
    Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    z.dr_settings.dr_step_by_marked_events = true;
    continuous_calc_and_export_to_split_x_dr(wb, v);
    EXPECT_EQ(b.fakes.prompts.last_text(),
              "Please ensure the end of the current dead-reckoned track is more than 75% through the split in order for "
              "its coordinates to be passed onto subsequent splits");
    EXPECT_FALSE(wb.requests.load_and_save_all_data);
    EXPECT_FALSE(wb.exporting.dr_continuous_calc_export_to_split_x_running);
    EXPECT_TRUE(rows().empty());
}

// "Stop export" pressed once the first split's file is out: the run ends there, the message names
// the one file, and the run's flags are down, so the next export is an ordinary one.
TEST_F(DrContinuous, StopExportEndsTheRunAfterTheFileBeingWritten) {
    Workbench& wb = b.wb;
    bool pressed = false;
    wb.loop.hooks.batch_step = [&](Workbench& w) {
        load_and_save_all_data_function(w);
        if (!pressed && !std::filesystem::is_empty(out_dir.path())) {
            pressed = true;
            w.controls.table().at("stop_export_button").on_click(w);
        }
    };
    continuous_calc_and_export_to_split_x_dr(wb, v);
    ASSERT_TRUE(wb.requests.load_and_save_all_data);
    ASSERT_TRUE(wb.controls.visible("stop_export_button"));
    run_pipeline(wb, 10000);
    EXPECT_EQ(b.fakes.prompts.last_text(), "Export stopped: 1 file written (split 1).");
    EXPECT_FALSE(wb.requests.load_and_save_all_data);
    EXPECT_FALSE(wb.exporting.dr_continuous_calc_export_to_split_x_running);
    EXPECT_FALSE(wb.exporting.dead_reckon_continuous_was_selected);
    EXPECT_FALSE(wb.controls.visible("stop_export_button"));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(out_dir.path())) ++files;
    EXPECT_EQ(files, 1u);
    const std::vector<Row> r = rows();
    ASSERT_FALSE(r.empty());
    for (std::size_t k = 0; k < r.size(); ++k) ASSERT_EQ(r[k].sample, static_cast<std::int64_t>(k) + 1) << k;
}

}  // namespace
}  // namespace vekt::testing
