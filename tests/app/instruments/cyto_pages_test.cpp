// The cytometry pages as the user runs them on a loaded recording whose Accel X carries the
// counter's pulses and whose Mag X (copied into "Cyto 1" by the load) carries a light signal of
// cells built from generated reference curves: "Count cells", the "Cyto" page's boxes and
// buttons, the peak-detection page's windows, "Load models" from a folder chosen in the folder
// dialog, "Run a match" and the files both write, read back here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/instruments/instruments_state.h"
#include "app/load/main_loop.h"
#include "app/view/view_input.h"
#include "fixtures/cyto_models.h"
#include "fixtures/file_kind_writers.h"
#include "support/page_hand.h"
#include "support/sector_load.h"

namespace vekt::testing {
namespace {

// Cells of the light signal, by the curve each was built from.
const std::vector<int> kBuiltFrom = {10, 160, 185, 100, 147, 0, 148, 170, 60, 176};

struct Pulse {
    std::int64_t first, last;
    std::int32_t v;  // g over first .. last
};
// Two pulses far apart, a one-sample pulse, two pulses closer than the gap of 150 and one still
// high at the end of the recording.
const std::vector<Pulse> kPulses = {{500, 509, 5}, {1200, 1200, 6}, {2000, 2019, 4}, {2100, 2105, 9}, {5450, 5499, 8}};

std::vector<std::int32_t> light_signal() {
    std::vector<std::int32_t> light(300, 0);
    for (int m : kBuiltFrom) append_cyto_cell(light, m, 4, 100000, 400);
    return light;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t p = 0; p < text.size();) {
        const std::size_t e = text.find("\r\n", p);
        if (e == std::string::npos) break;
        out.push_back(text.substr(p, e - p));
        p = e + 2;
    }
    return out;
}

std::vector<std::string> cells_of(const std::string& line) {
    std::vector<std::string> out;
    std::size_t p = 0;
    for (std::size_t e; (e = line.find(',', p)) != std::string::npos; p = e + 1) out.push_back(line.substr(p, e - p));
    if (p < line.size()) out.push_back(line.substr(p));
    return out;
}

struct Loaded {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    std::vector<std::int32_t> light = light_signal();
    std::vector<std::int32_t> pulses;
    std::string work, models;

    Loaded() {
        pulses.assign(light.size(), 0);
        for (const Pulse& p : kPulses)
            for (std::int64_t i = p.first; i <= p.last; ++i) pulses[static_cast<std::size_t>(i)] = p.v * 4096 + 100;
        const std::string path = write_cyto_recording(dir.path().string(), "cells.vekt", pulses, light);
        EXPECT_TRUE(choose_file_kind(b, path, entry_vekt));
        wb.controls.set_text("eventsperfile", "1000000");
        wb.controls.table().at("convertnow").on_click(wb);
        run_pipeline(wb);
        EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
        work = dir.file("work");
        models = dir.file("models");
        std::filesystem::create_directories(work);
        write_cyto_model_folder(models);
        wb.controls.set_text("textBox3", work);
        wb.controls.set_text("split_filename", "cells");
        wb.controls.set_text("split_counter", "7");
    }
    std::size_t said() const { return b.fakes.prompts.shown.size(); }
    // The wheel turned over the right of the traces narrows the visible window towards there,
    // so the window no longer starts at the split's start. Returns the window's first sample.
    std::int64_t window_off_the_start() {
        constexpr int W = 1150, H = 600;
        PointerInput in;
        in.W = W, in.H = H;
        in.px = W - 60, in.py = H / 3;
        panel1_MouseMove(wb, in);
        for (int k = 0; k < 20 && wb.traces.window.Left_extreme_value <= 0; ++k) panel1_MouseWheel(wb, in, 120, 3);
        main_loop_pass(wb);
        EXPECT_GT(wb.traces.window.Left_extreme_value, 0);
        return wb.traces.window.Left_extreme_value;
    }
    void white_lines(int left, int right) {
        wb.controls.set_value("values_slider", left);
        wb.controls.set_value("values2_slider", right);
        main_loop_pass(wb);
        ASSERT_EQ(wb.traces.window.values_slider_value, left);
        ASSERT_EQ(wb.traces.window.values2_slider_value, right);
    }
    void load_models(const std::string& folder) {
        b.fakes.files.choices.push_back({true, folder, 0});
        press(wb, "cyto_load_models_button");
    }
};

TEST(CytoPages, CountCellsMarksChannel76AndShowsTheCount) {
    Loaded t;
    Workbench& wb = t.wb;
    ASSERT_EQ(wb.store.target_events, static_cast<std::int64_t>(t.light.size()));
    for (std::int64_t i = 0; i < wb.store.target_events; ++i) ASSERT_EQ(wb.store.at(0, i), t.pulses[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(wb.controls.text("cell_counted"), "0");
    const std::size_t before = t.said();
    press(wb, "cell_count_cells");
    EXPECT_EQ(t.said(), before);
    // Four cells: the two far apart, the one-sample pulse, the pair closer than the gap as one;
    // the pulse still high at the end is counted but not closed.
    EXPECT_EQ(wb.controls.text("cell_counted"), "4");
    // A closed cell runs from its first to its last sample above the start threshold (its
    // stop); channel 76 marks, and the peak and area cover, its samples up to the one before
    // the stop.
    struct Closed {
        std::int64_t start, stop;
    };
    const std::vector<Closed> closed = {{500, 509}, {1200, 1200}, {2000, 2105}};
    std::vector<std::int32_t> want(static_cast<std::size_t>(wb.store.target_events), 0);
    for (const Closed& k : closed)
        for (std::int64_t i = k.start; i < k.stop; ++i) want[static_cast<std::size_t>(i)] = 1;
    const std::span<const std::int32_t> marks = wb.store.channel_span(76);
    EXPECT_EQ(std::vector<std::int32_t>(marks.begin(), marks.end()), want);
    const CytometryState& st = instruments(wb).cyto;
    EXPECT_EQ(st.cell_count_value, 4);
    EXPECT_EQ(st.cell_marker.entries, wb.store.target_events);
    for (std::size_t k = 0; k < closed.size(); ++k) {
        const auto cell = static_cast<std::int64_t>(k + 1);
        // Peak and area from the pulses as written into Accel X: g = sample / 4096.
        std::int32_t peak = 0, area = 0;
        for (std::int64_t i = closed[k].start; i < closed[k].stop; ++i) {
            const std::int32_t g = t.pulses[static_cast<std::size_t>(i)] / 4096;
            peak = std::max(peak, g);
            if (g > 2) area += g;
        }
        EXPECT_EQ(st.cell_marker.at(0, cell), closed[k].start) << "cell " << cell;
        EXPECT_EQ(st.cell_marker.at(1, cell), closed[k].stop) << "cell " << cell;
        EXPECT_EQ(st.cell_marker.at(2, cell), closed[k].stop - closed[k].start + 1) << "cell " << cell;
        EXPECT_EQ(st.cell_marker.at(3, cell), peak) << "cell " << cell;
        EXPECT_EQ(st.cell_marker.at(4, cell), area) << "cell " << cell;
    }
    EXPECT_EQ(st.cell_marker.at(4, 1), 45);  // nine samples of 5 g: the tenth is the stop
    EXPECT_EQ(st.cell_marker.at(3, 2), 0);   // the one-sample cell has no sample before its stop
    EXPECT_EQ(st.cell_marker.at(1, 4), 0);   // the open pulse has no stop

    // A higher start threshold leaves only the pulses above it.
    wb.controls.set_text("cell_start_threshold", "5");
    press(wb, "cell_count_cells");
    EXPECT_EQ(wb.controls.text("cell_counted"), "3");
}

TEST(CytoPages, CytoPageOffsetsResetAndFindDcs) {
    Loaded t;
    Workbench& wb = t.wb;
    const char* boxes[4] = {"cyto_ch0_offset_tb", "cyto_ch1_offset_tb", "cyto_ch2_offset_tb", "cyto_ch3_offset_tb"};
    const char* typed[4] = {"12", "abc", "-3", "7"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(wb.controls.text(boxes[k]), "0");
        wb.controls.set_text(boxes[k], typed[k]);
    }
    wb.requests.redraw_screen = 0;
    press(wb, "set_cyto_offsets");
    EXPECT_EQ(instruments(wb).cyto.cyto_offset_val, (std::array<std::int32_t, 4>{12, 0, -3, 7}));
    EXPECT_EQ(wb.controls.text(boxes[1]), "0");
    EXPECT_GT(wb.requests.redraw_screen, 0);

    // The load copies the magnetometer into 125-127; "Reset channels" copies 104-107 over them.
    for (std::int64_t i = 0; i < wb.store.target_events; ++i) ASSERT_EQ(wb.store.at(125, i), t.light[static_cast<std::size_t>(i)]);
    wb.loop.reset_graphics = false;
    press(wb, "cyto_reset_channels_button");
    for (int k = 0; k < 4; ++k)
        for (std::int64_t i = 0; i < wb.store.target_events; ++i) ASSERT_EQ(wb.store.at(125 + k, i), wb.store.at(104 + k, i));
    EXPECT_TRUE(wb.loop.reset_graphics);

    press(wb, "cyto_hist_find_dcs");
    EXPECT_EQ(wb.shell.main_page, "Peak Det");
}

TEST(CytoPages, PeakDetectionWindowsFromTheWhiteLines) {
    Loaded t;
    Workbench& wb = t.wb;
    EXPECT_EQ(wb.controls.text("cyto_positive_negative_cell_search_start_tb"), "1000000");
    const std::int64_t L = t.window_off_the_start();
    t.white_lines(70, 10);
    press(wb, "cyto_positive_negative_cell_search_set_limits_button");
    EXPECT_EQ(wb.controls.text("cyto_positive_negative_cell_search_start_tb"), std::to_string(L + 10));
    EXPECT_EQ(wb.controls.text("cyto_positive_negative_cell_search_stop_tb"), std::to_string(L + 70));
    press(wb, "cyto_positive_negative_cell_search_button");

    press(wb, "xcorr_data_window_start_stop_set");
    EXPECT_EQ(wb.controls.text("xcorr_data_window_start_tb"), std::to_string(L + 10));
    EXPECT_EQ(wb.controls.text("xcorr_data_window_stop_tb"), std::to_string(L + 70));
    wb.controls.set_text("xcorr_data_window_start_tb", "140");
    // A window of 2000 samples or fewer leaves the slide off; a longer one opens it.
    press(wb, "xcorr_data_window_start_stop_sweep");
    EXPECT_FALSE(wb.controls.enabled("xcorr_slider"));
    wb.controls.set_text("xcorr_data_window_stop_tb", "3000");
    wb.controls.set_checked("cyto_xcorr_breakout_cb", true);
    EXPECT_FALSE(wb.controls.enabled("xcorr_slider"));
    wb.controls.set_text("xcorr_data_slide_window_size_tb", "300");
    wb.requests.redraw_screen = 0;
    press(wb, "xcorr_data_window_start_stop_sweep");
    EXPECT_FALSE(wb.controls.checked("cyto_xcorr_breakout_cb"));
    EXPECT_TRUE(wb.controls.enabled("xcorr_slider"));
    EXPECT_EQ(wb.controls.value("xcorr_slider"), 1);
    EXPECT_EQ(wb.controls.state("xcorr_slider").maximum, 600);
    EXPECT_GT(wb.requests.redraw_screen, 0);
    EXPECT_EQ(instruments(wb).cyto.xcorr_window_start, 140);
    wb.controls.set_text("xcorr_data_window_start_tb", "x");
    press(wb, "xcorr_data_window_start_stop_sweep");
    EXPECT_EQ(instruments(wb).cyto.xcorr_window_start, 0);
    wb.controls.set_text("xcorr_data_window_start_tb", "140");
    press(wb, "xcorr_data_window_start_stop_sweep");
    EXPECT_EQ(instruments(wb).cyto.xcorr_window_stop, 3000);

    // No snippet: "Delete" leaves the list text blank.
    press(wb, "xcorr_clear_snippet_button");
    EXPECT_EQ(wb.controls.text("xcorr_snippet_list_combo"), " ");
    EXPECT_TRUE(instruments(wb).cyto.snippet_series.empty());

    // "Find val" writes the heading and the light channels at the entered sample.
    wb.controls.set_text("debug_event_tb", "340");
    t.b.fakes.console.lines.clear();
    press(wb, "button7");
    std::vector<std::string> found;
    for (const std::string& line : t.b.fakes.console.lines)
        if (line.rfind("ii: ", 0) == 0) found.push_back(line);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].rfind("ii: 340 : ", 0), 0u);
    ASSERT_NE(t.light[340], 0);
    EXPECT_NE(found[0].find(" " + std::to_string(t.light[340]) + " "), std::string::npos);
}

// The features file: the header and one line per curve; the test's own features of a few curves.
void expect_model_file(const std::string& text) {
    const std::vector<std::string> lines = lines_of(text);
    ASSERT_EQ(lines.size(), 218u);
    EXPECT_EQ(lines[0],
              "Row,Lateral position,first peak or dip,baseline,central peak,ratio of central to side dip or dip to central "
              "max,(peak-dip) / max triple,triple peak or dip / max peak_minus_base");
    for (int m : {0, 10, 147, 148, 160, 185, 200}) {
        SCOPED_TRACE(m);
        const std::vector<std::string> c = cells_of(lines[static_cast<std::size_t>(m + 1)]);
        ASSERT_EQ(c.size(), 8u);
        EXPECT_EQ(c[0], "z" + std::to_string(m / 31));
        EXPECT_EQ(c[1], std::to_string(m % 31));
        if (m < 148) {
            EXPECT_NEAR(std::stod(c[2]), -1, 1e-7);
            EXPECT_NEAR(std::stod(c[4]), cyto_curve_value(m, 15), 1e-7);
            EXPECT_NEAR(std::stod(c[7]), cyto_triple_rise(m), 1e-7);
            EXPECT_NEAR(std::stod(c[6]), cyto_triple_rise(m) / cyto_triple_rise(147), 1e-7);
        } else if (m <= 185) {
            EXPECT_NEAR(std::stod(c[2]), cyto_single_depth(m), 1e-7);
            EXPECT_NEAR(std::stod(c[7]), cyto_single_depth(m), 1e-7);  // the deepest single dip is 1
        } else {
            for (int k = 2; k < 8; ++k) EXPECT_EQ(c[static_cast<std::size_t>(k)], "0");
        }
    }
}

TEST(CytoPages, LoadModelsAndRunAMatchWriteFilesThatPickEachCellsCurve) {
    Loaded t;
    Workbench& wb = t.wb;
    EXPECT_FALSE(wb.controls.enabled("cyto_models_run_a_match_button"));
    std::size_t before = t.said();
    t.load_models(t.models);
    ASSERT_EQ(t.said(), before) << t.b.fakes.prompts.last_text();
    EXPECT_TRUE(wb.controls.enabled("cyto_models_run_a_match_button"));
    EXPECT_EQ(wb.controls.state("cyto_load_models_button").background, 0x00FF00);
    EXPECT_TRUE(instruments(wb).cyto.cyto_models_loaded);
    const std::string model_file = (std::filesystem::path(t.work) / "Cyto_model_data.csv").string();
    const std::string first = read_text_file(model_file);
    expect_model_file(first);

    // Again: the file exists; No keeps it, Yes writes it anew.
    std::ofstream(model_file, std::ios::binary) << "kept";
    t.b.fakes.prompts.answers.push_back(Answer::No);
    t.load_models(t.models);
    ASSERT_TRUE(t.b.fakes.prompts.shown.back().question);
    EXPECT_EQ(t.b.fakes.prompts.shown.back().text, "Overwrite existing output file? (/Cyto_model_data.csv, txt)");
    EXPECT_EQ(t.b.fakes.prompts.shown.back().caption, "Overwrite?");
    EXPECT_EQ(read_text_file(model_file), "kept");
    t.b.fakes.prompts.answers.push_back(Answer::Yes);
    t.load_models(t.models);
    EXPECT_EQ(read_text_file(model_file), first);

    // With the window at the start of the split the match does nothing.
    const std::string match_file = (std::filesystem::path(t.work) / "cyto_normalised_match_cells_data_7.csv").string();
    ASSERT_EQ(wb.traces.window.Left_extreme_value, 0);
    before = t.said();
    press(wb, "cyto_models_run_a_match_button");
    EXPECT_EQ(t.said(), before);
    EXPECT_FALSE(std::filesystem::exists(match_file));
    EXPECT_EQ(wb.controls.text("split_counter"), "7");
    EXPECT_TRUE(wb.controls.state("cyto_models_cells_list_combo").items.empty());

    t.window_off_the_start();
    press(wb, "cyto_models_run_a_match_button");
    EXPECT_EQ(t.said(), before) << t.b.fakes.prompts.last_text();
    EXPECT_EQ(wb.controls.text("split_counter"), "8");
    EXPECT_TRUE(instruments(wb).cyto.cyto_match_made);
    EXPECT_TRUE(wb.controls.enabled("cyto_models_show_match_map_button"));
    const std::vector<std::string>& items = wb.controls.state("cyto_models_cells_list_combo").items;
    ASSERT_EQ(items.size(), kBuiltFrom.size());
    EXPECT_EQ(items[0], "1: Triple");
    EXPECT_EQ(items[1], "2 Single dip");
    EXPECT_EQ(wb.controls.selected("cyto_models_cells_list_combo"), 0);

    // The file read back: every cell's row holds the 235 fields, its best score is the curve
    // it was built from (single dips among 148-185 included), its start and stop are the
    // samples where its light first and last lies below -2 x 4096.
    const std::vector<std::string> rows = lines_of(read_text_file(match_file));
    ASSERT_EQ(rows.size(), kBuiltFrom.size() + 1);
    EXPECT_EQ(rows[0],
              "Cell number,Negative?,XCORR,Width,Height_n,Area,Turning points,Cell start,Cell stop,TP1x,TP1y,TP2x,TP2y,TP3x,"
              "TP3y,FWHM1,FWHM2,FWHM3,FWHM4,");
    for (std::size_t k = 0; k < kBuiltFrom.size(); ++k) {
        SCOPED_TRACE(kBuiltFrom[k]);
        const std::vector<std::string> c = cells_of(rows[k + 1]);
        ASSERT_EQ(c.size(), 236u);
        EXPECT_EQ(c[0], std::to_string(k));
        std::vector<double> v;
        for (std::size_t j = 1; j < c.size(); ++j) v.push_back(std::stod(c[j]));
        const int m = kBuiltFrom[k];
        EXPECT_EQ(v[5], m < 148 ? 3 : 1);
        const auto best = std::max_element(v.begin() + 18, v.end()) - (v.begin() + 18);
        EXPECT_EQ(best, m);
        std::int64_t first_below = -1, last_below = -1;
        const auto cell = static_cast<std::int64_t>(300 + 520 * k);
        for (std::int64_t i = cell; i < cell + 120; ++i)
            if (t.light[static_cast<std::size_t>(i)] / 4096 < -2) {
                if (first_below < 0) first_below = i;
                last_below = i;
            }
        EXPECT_EQ(v[6], static_cast<double>(first_below));
        EXPECT_EQ(v[7], static_cast<double>(last_below));
        EXPECT_EQ(v[2], static_cast<double>(last_below - first_below + 1));
    }

    // The same name again (the counter typed back): No writes nothing and keeps the counter.
    std::ofstream(match_file, std::ios::binary) << "kept";
    wb.controls.set_text("split_counter", "7");
    t.b.fakes.prompts.answers.push_back(Answer::No);
    press(wb, "cyto_models_run_a_match_button");
    EXPECT_EQ(t.b.fakes.prompts.shown.back().text, "Overwrite existing frequency file? (" + match_file + ", csv)");
    EXPECT_EQ(read_text_file(match_file), "kept");
    EXPECT_EQ(wb.controls.text("split_counter"), "7");
}

TEST(CytoPages, AModelFolderWithAForeignOrDamagedFileChangesNothing) {
    Loaded t;
    Workbench& wb = t.wb;
    t.load_models(t.models);
    const std::string model_file = (std::filesystem::path(t.work) / "Cyto_model_data.csv").string();
    const std::string written = read_text_file(model_file);
    const std::vector<double> curves = instruments(wb).cyto.cyto_models_data;

    struct Case {
        const char* name;
        std::string file;  // below the folder
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"words", "z_2/4.dat", "hello\nworld\n"},
        {"binary", "z_0/0.dat", std::string("\x7f" "ELF\x02\x01\x01\x00\x00\x00", 10)},
        {"a number then text", "z_6/30.dat", "0.5\n0.25 apples\n"},
        {"one long line", "z_3/3.dat", std::string(70000, '1')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path folder = t.dir.path() / (std::string("bad_") + c.file.substr(0, 3) + c.file.substr(4, 1));
        std::filesystem::remove_all(folder);
        std::filesystem::copy(t.models, folder, std::filesystem::copy_options::recursive);
        std::ofstream(folder / c.file, std::ios::binary | std::ios::trunc) << c.bytes;
        wb.controls.set_background("cyto_load_models_button", -1);
        const std::size_t before = t.said();
        t.load_models(folder.string());
        ASSERT_EQ(t.said(), before + 1);
        const std::string said = t.b.fakes.prompts.last_text();
        EXPECT_NE(said.find((folder / c.file).string()), std::string::npos) << said;
        EXPECT_FALSE(t.b.fakes.prompts.shown.back().question);
        EXPECT_EQ(instruments(wb).cyto.cyto_models_data, curves);
        EXPECT_EQ(read_text_file(model_file), written);
        EXPECT_EQ(wb.controls.state("cyto_load_models_button").background, -1);
    }
    EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
}

TEST(CytoPages, ButtonsBeforeAnyFileAskForOne) {
    TestBench b;
    for (const char* name : {"cell_count_cells", "cyto_reset_channels_button", "button7"}) {
        const std::size_t before = b.fakes.prompts.shown.size();
        b.wb.controls.table().at(name).on_click(b.wb);
        EXPECT_EQ(b.fakes.prompts.shown.size(), before + 1) << name;
        EXPECT_NE(b.fakes.prompts.last_text().find("load a data file"), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace vekt::testing
