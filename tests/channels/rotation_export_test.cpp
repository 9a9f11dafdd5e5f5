// "Export Global Rotation (correction) Matrix", the user's way: the example recording chosen and
// loaded, definitions stored from the angle sliders and assigned, the working folder, name and
// counter boxes filled, the button pressed. The file is read by a reader written here from the
// layout (little-endian int32 counts, angles x 1,000,000, length-prefixed names, one pair per
// sample of the file) and loaded back through "Load Global Rotation matrix".
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

constexpr const char* combo = "rotation_correction_set_orientation19_combo";

// The enabled check keeps a test from succeeding through a button the user could not press. The
// ASSERT_ macros need a void function, and a failure returns from this helper only, so the calling
// test goes on to its next statement.
void press(Workbench& wb, const char* button) {
    const ControlDef& def = wb.controls.table().at(button);
    ASSERT_TRUE(def.on_click) << button;
    ASSERT_TRUE(wb.controls.enabled(button)) << button;
    def.on_click(wb);
}

// The file choice and the prompt's answer are queued before the presses, because the handlers have
// to find them waiting. The phase check at the end tells a failed load apart from a failed export.
void choose_and_load(TestBench& b) {
    b.fakes.files.choices.push_back({true, example_recording_path().string(), 1});
    b.fakes.prompts.answers.push_back(Answer::No);
    press(b.wb, "select_file_to_convert_button");
    b.wb.controls.set_text("eventsperfile", "4000");
    press(b.wb, "convertnow");
    run_pipeline(b.wb);
    ASSERT_EQ(b.wb.loop.phase, LoopPhase::Running);
}

// The sliders count tenths of a degree: 900 is 90 degrees and appears in the file as 90,000,000,
// so one slider step is 100,000 there. Name and angles must be set before the press that stores
// them.
void store_definition(Workbench& wb, const char* name, int x10, int y10, int z10) {
    wb.controls.set_text("rotation_correction_store_name_tb", name);
    wb.controls.set_value("opengl_rotate_selected_adjust_rotx", x10);
    wb.controls.set_value("opengl_rotate_selected_adjust_roty", y10);
    wb.controls.set_value("opengl_rotate_selected_adjust_rotz", z10);
    press(wb, "rotation_correction_store_button");
}

// The file as its layout describes it.
struct GrmFile {
    std::int32_t n = 0, d = 0;
    std::vector<std::array<std::int32_t, 3>> angles;
    std::vector<std::string> names;
    std::vector<std::array<std::int32_t, 2>> pairs;
    std::size_t size = 0;
    bool complete = false;  // every announced field present and nothing after them
};

// Builds the value from the highest byte down, so the machine's byte order does not matter: bytes
// 40 42 0F 00 give 0x000F4240, which is 1,000,000. The memcpy keeps the bit pattern, so FF FF FF
// FF comes out as -1. The caller checks that four bytes remain.
std::int32_t le32(const std::string& b, std::size_t at) {
    std::uint32_t u = 0;
    for (int k = 3; k >= 0; --k) u = (u << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
    std::int32_t v = 0;
    std::memcpy(&v, &u, 4);
    return v;
}

void write_text_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Walks the bytes once, with at as the read position, and returns with complete still false at the
// first field that does not fit. The vectors may then be partly filled or hold zeros, so complete
// is to be checked before they are relied on.
GrmFile read_layout(const std::string& path) {
    const std::string b = read_text_file(path);
    GrmFile f;
    f.size = b.size();
    std::size_t at = 0;
    auto take = [&](std::int32_t& v) {
        if (at + 4 > b.size()) return false;
        v = le32(b, at);
        at += 4;
        return true;
    };
    // Negative counts stop here, since the casts to size_t below would turn -1 into a huge size.
    if (!take(f.n) || !take(f.d) || f.d < 0 || f.n < 0) return f;
    f.angles.resize(static_cast<std::size_t>(f.d));
    for (auto& a : f.angles)
        for (auto& v : a)
            if (!take(v)) return f;
    for (std::int32_t k = 0; k < f.d; ++k) {
        std::int32_t len = 0;
        // Without the length check substr would quietly return a shorter name than announced.
        if (!take(len) || len < 0 || at + static_cast<std::size_t>(len) > b.size()) return f;
        f.names.push_back(b.substr(at, static_cast<std::size_t>(len)));
        at += static_cast<std::size_t>(len);
    }
    f.pairs.resize(static_cast<std::size_t>(f.n));
    for (auto& p : f.pairs)
        if (!take(p[0]) || !take(p[1])) return f;
    f.complete = at == b.size();
    return f;
}

TEST(RotationExport, FileFollowsTheLayoutAndLoadsBackToTheSameDefinitionsAndAssignments) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    choose_and_load(b);
    const std::int64_t total = wb.split.total_events;
    // More samples than the 4000 typed into eventsperfile, so a file with only that many pairs
    // would fail the count check below.
    ASSERT_GT(total, 4000);
    store_definition(wb, "Upright", 900, 0, 0);
    store_definition(wb, "On its side", 0, 0, -900);
    store_definition(wb, "Slight", 0, 3, 0);
    // The second definition to every sample, through marked-event value 4.
    wb.controls.set_selected(combo, 1);
    wb.controls.set_text("rotation_correction_apply_global_marked_events_tb", "4");
    press(wb, "rotation_correction_apply_whole_button");
    run_pipeline(wb);
    const std::vector<std::string> items = wb.controls.state(combo).items;
    ASSERT_EQ(items.size(), 3u);

    wb.controls.set_text("textBox3", dir.path().string());
    wb.controls.set_text("split_filename", "quail");
    wb.controls.set_text("split_counter", "7");
    press(wb, "export_global_rotation_matrix_button");
    const std::string path = dir.file("quail_global_rotation_correction_matrix_7.grm");
    ASSERT_TRUE(std::filesystem::exists(path));
    // The file name uses the counter as it stood before the press, 7; the box then moves on to 8.
    EXPECT_EQ(wb.controls.text("split_counter"), "8");
    ASSERT_FALSE(b.fakes.tray.balloons.empty());
    EXPECT_EQ(b.fakes.tray.balloons.back().text, "File(s) created");

    const GrmFile f = read_layout(path);
    ASSERT_TRUE(f.complete);
    std::size_t names = 0;
    for (const std::string& s : f.names) names += 4 + s.size();
    // Two 4-byte counts, 12 bytes of angles per definition, a 4-byte length before each name and 8
    // bytes per sample. A name of 7 characters takes 11 bytes.
    EXPECT_EQ(f.size, 8 + 12 * static_cast<std::size_t>(f.d) + names + 8 * static_cast<std::size_t>(f.n));
    EXPECT_EQ(f.n, total);
    // Fatal on a mismatch because angles holds d entries and the checks below index three.
    ASSERT_EQ(f.d, 3);
    EXPECT_EQ(f.angles[0], (std::array<std::int32_t, 3>{90000000, 0, 0}));
    EXPECT_EQ(f.angles[1], (std::array<std::int32_t, 3>{0, 0, -90000000}));
    // 0.3 degrees is written as 300000 millionths, not one millionth short.
    EXPECT_EQ(f.angles[2], (std::array<std::int32_t, 3>{0, 300000, 0}));
    EXPECT_EQ(f.names, items);
    // Combo entry 1 is written as 2, since the file numbers definitions from one; the second value
    // is the marked-event value.
    for (std::size_t i = 0; i < f.pairs.size(); ++i) ASSERT_EQ(f.pairs[i], (std::array<std::int32_t, 2>{2, 4})) << i;

    // Undone and loaded back from the file: the same definitions and assignments again.
    const RotationState before = wb.rotation;
    press(wb, "rotation_correction_undo_all_button");
    run_pipeline(wb);
    // Shows that the undo took effect; otherwise the comparisons below could hold even if loading
    // changed nothing.
    ASSERT_EQ(wb.rotation.global_rotation_matrix[0], 0.0f);
    b.fakes.files.choices.push_back({true, path, 0});
    press(wb, "load_global_rotation_button");
    run_pipeline(wb);
    ASSERT_EQ(wb.rotation.definitions.size(), before.definitions.size());
    for (std::size_t k = 0; k < before.definitions.size(); ++k) {
        // Compared exactly: after passing through whole millionths, an angle has to return to the
        // same value, not just a close one.
        EXPECT_EQ(wb.rotation.definitions[k].x, before.definitions[k].x) << k;
        EXPECT_EQ(wb.rotation.definitions[k].y, before.definitions[k].y) << k;
        EXPECT_EQ(wb.rotation.definitions[k].z, before.definitions[k].z) << k;
    }
    EXPECT_EQ(wb.rotation.global_rotation_matrix, before.global_rotation_matrix);
    EXPECT_EQ(wb.rotation.global_rotation_matrix_marked_event_value, before.global_rotation_matrix_marked_event_value);
    EXPECT_TRUE(wb.rotation.global_rotation_applied);
}

TEST(RotationExport, ExistingFileIsAskedAboutAndAnUnreadableCounterCountsAsFifty) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    choose_and_load(b);
    store_definition(wb, "Upright", 900, 0, 0);
    wb.controls.set_text("textBox3", dir.path().string());
    wb.controls.set_text("split_filename", "quail");
    // The file name takes this text as typed; only the step to the next counter value treats it as
    // 50, giving 51.
    wb.controls.set_text("split_counter", "run");
    const std::string path = dir.file("quail_global_rotation_correction_matrix_run.grm");
    write_text_file(path, "keep me");

    b.fakes.prompts.answers.push_back(Answer::No);
    // Loading may already have raised balloons, so the refused export is judged by an unchanged
    // count.
    const std::size_t balloons = b.fakes.tray.balloons.size();
    press(wb, "export_global_rotation_matrix_button");
    ASSERT_FALSE(b.fakes.prompts.shown.empty());
    EXPECT_EQ(b.fakes.prompts.shown.back().text,
              "Overwrite existing global rotation correction matrix file? quail_global_rotation_correction_matrix_run.grm");
    EXPECT_EQ(b.fakes.prompts.shown.back().caption, "Overwrite?");
    EXPECT_EQ(read_text_file(path), "keep me");
    // The refusal leaves the counter alone, so the second press arrives at the same file.
    EXPECT_EQ(wb.controls.text("split_counter"), "run");
    EXPECT_EQ(b.fakes.tray.balloons.size(), balloons);

    b.fakes.prompts.answers.push_back(Answer::Yes);
    press(wb, "export_global_rotation_matrix_button");
    const GrmFile f = read_layout(path);
    // The old text could not pass here: its 7 bytes yield the first count but end before the
    // second, leaving complete false and d at 0.
    EXPECT_TRUE(f.complete);
    EXPECT_EQ(f.d, 1);
    EXPECT_EQ(wb.controls.text("split_counter"), "51");
}

TEST(RotationExport, NoStoredRotationsWritesNothing) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    choose_and_load(b);
    wb.controls.set_text("textBox3", dir.path().string());
    wb.controls.set_text("split_counter", "3");
    press(wb, "export_global_rotation_matrix_button");
    EXPECT_EQ(b.fakes.prompts.last_text(), "Can't export Global Rotation Matrix without stored rotations");
    // Looks at the whole folder, so a file written under any name would be caught.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_EQ(wb.controls.text("split_counter"), "3");
}

}  // namespace
}  // namespace vekt::testing
