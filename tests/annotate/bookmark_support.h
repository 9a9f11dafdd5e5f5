#pragma once
// Shared steps of the bookmark tests: a logger file of several splits loaded through the data-file
// dialog, buttons pressed as a user can, white lines moved with their sliders.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixtures/file_kind_writers.h"
#include "fixtures/logger_writer.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "store/split_state.h"
#include "support/test_support.h"

namespace vekt::testing {

inline void press(Workbench& wb, const std::string& name) {
    ASSERT_TRUE(wb.controls.visible(name)) << name << " is hidden";
    ASSERT_TRUE(wb.controls.enabled(name)) << name << " is disabled";
    wb.controls.table().at(name).on_click(wb);
}

inline int entry_of_fixture(const fixtures::LoggerFixture& fx) {
    if (fx.extension == ".cap") return entry_cap;
    if (fx.extension == ".cat") return entry_cat;
    if (fx.extension == ".orv") return entry_orv;
    if (fx.extension == ".ksa") return entry_ksa;
    return entry_txt;
}

inline fixtures::LoggerFixture logger_file(fixtures::FixtureLayout layout, int units) {
    fixtures::FixtureOptions o = fixtures::fixture_options_of(layout);
    o.data_units = units;
    return fixtures::make_logger_fixture(o);
}

// Writes the file, chooses it through the dialog, sets the split size box and presses "Load data".
inline bool load_logger(TestBench& b, const TempDir& dir, const fixtures::LoggerFixture& fx, const std::string& split_size) {
    const std::string path = dir.file("logger" + fx.extension);
    fx.write(path);
    if (fx.options.answer_yes) b.fakes.prompts.answers.push_back(Answer::Yes);
    if (!choose_file_kind(b, path, entry_of_fixture(fx))) return false;
    b.wb.controls.set_text("eventsperfile", split_size);
    b.wb.controls.table().at("convertnow").on_click(b.wb);
    run_pipeline(b.wb);
    return b.wb.loop.phase == LoopPhase::Running;
}

inline void switch_split(Workbench& wb, int split) {
    wb.requests.selecting_data_split_value = split;
    wb.requests.load_new_data = true;
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
}

// The white lines at split samples `left` and `right` of a visible window that shows the whole split.
inline void set_white_lines(Workbench& wb, int left, int right) {
    wb.controls.set_value("values_slider", left);
    wb.controls.set_value("values2_slider", right);
    run_pipeline(wb);
}

}  // namespace vekt::testing

namespace vekt::testing {

// Bouts imported as "999" rows of an ethogram through "Load bookmarks" (the ethogram entry of the
// dialog): {first sample, last sample, category}, all counted from 0. Category k is named
// `names[k]` when given, else "B" k.
inline void import_bouts(TestBench& b, const TempDir& dir, const std::vector<std::array<std::int64_t, 3>>& rows,
                         const std::vector<std::string>& names = {}) {
    std::string text = "a,b\r\n";
    for (std::size_t k = 0; k < 14; ++k)
        text += (k < names.size() ? names[k] : "B" + std::to_string(k)) + ",x,1,2,3\r\n";
    text += "u\r\nu\r\n";
    for (const auto& r : rows)
        text += "999," + std::to_string(r[0] + 1) + "," + std::to_string(r[1] + 1) + "," + std::to_string(r[2] + 1) + "\r\n";
    const std::string path = dir.file("bouts.csv");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    b.fakes.files.choices.push_back({true, path, 1});
    b.wb.controls.set_selected("load_save_bookmark_action_combo", 0);
    press(b.wb, "load_save_bookmark_do_action_button");
}

// The lines of a CR LF text file, without their line ends.
inline std::vector<std::string> crlf_lines(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::string> out;
    std::size_t p = 0;
    while (p < text.size()) {
        const std::size_t e = text.find("\r\n", p);
        if (e == std::string::npos) {
            out.push_back(text.substr(p));
            break;
        }
        out.push_back(text.substr(p, e - p));
        p = e + 2;
    }
    return out;
}

// The cells of a table line; every cell is followed by a tab.
inline std::vector<std::string> tab_cells(const std::string& line) {
    std::vector<std::string> out;
    std::size_t p = 0;
    while (p < line.size()) {
        const std::size_t e = line.find('\t', p);
        if (e == std::string::npos) {
            ADD_FAILURE() << "a cell without its tab: " << line.substr(p);
            break;
        }
        out.push_back(line.substr(p, e - p));
        p = e + 1;
    }
    return out;
}

}  // namespace vekt::testing
