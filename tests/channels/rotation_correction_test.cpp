// Rotation correction of the sensor axes, the user's way: the example recording chosen through
// the file chooser and loaded in splits, a definition stored from the angle sliders, applied to
// the whole file or to one marked-event value, splits switched, the file loaded again, undone,
// and definitions read from a ".grm" file. Expected values are the decoded values of each split
// (read before any rotation) turned by the angles in this test.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "channels/grm_file.h"
#include "channels/rotation_correction.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "store/split_state.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

constexpr const char* combo = "rotation_correction_set_orientation19_combo";

void press(Workbench& wb, const char* button) {
    const ControlDef& def = wb.controls.table().at(button);
    ASSERT_TRUE(def.on_click) << button;
    ASSERT_TRUE(wb.controls.enabled(button)) << button;
    def.on_click(wb);
}

// "Select data file" (the "txt" entry, No to "Pebble Quilmar?"), a split size, "Load data".
void choose_and_load(TestBench& b, const char* split_size) {
    b.fakes.files.choices.push_back({true, example_recording_path().string(), 1});
    b.fakes.prompts.answers.push_back(Answer::No);
    press(b.wb, "select_file_to_convert_button");
    b.wb.controls.set_text("eventsperfile", split_size);
    press(b.wb, "convertnow");
    run_pipeline(b.wb);
    ASSERT_EQ(b.wb.loop.phase, LoopPhase::Running);
}

void switch_to(Workbench& wb, int split) {
    wb.requests.selecting_data_split_value = split;
    wb.requests.load_new_data = true;
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    ASSERT_EQ(wb.split.split_loaded_tb_value, split);
}

// Acceleration (49-51) and magnetometer (134-136) of a split, six values per sample.
using Sensors = std::vector<std::array<std::int32_t, 6>>;
Sensors sensors(const Workbench& wb) {
    Sensors out(static_cast<std::size_t>(wb.store.target_events));
    for (std::size_t i = 0; i < out.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            out[i][static_cast<std::size_t>(k)] = wb.store.channel(49 + k)[i];
            out[i][static_cast<std::size_t>(3 + k)] = wb.store.channel(134 + k)[i];
        }
    return out;
}

// Quarter turns written out by hand: X +90 takes (x, y, z) to (x, -z, y); Z -90 to (y, -x, z).
std::array<std::int32_t, 3> turn_x90(std::int32_t x, std::int32_t y, std::int32_t z) { return {x, -z, y}; }
std::array<std::int32_t, 3> turn_zm90(std::int32_t x, std::int32_t y, std::int32_t z) { return {y, -x, z}; }

std::array<std::int32_t, 6> turned(const std::array<std::int32_t, 6>& v, int which) {
    auto f = which == 1 ? turn_x90 : turn_zm90;
    const auto a = f(v[0], v[1], v[2]);
    const auto m = f(v[3], v[4], v[5]);
    return {a[0], a[1], a[2], m[0], m[1], m[2]};
}

// Splits 1.. of the loaded file, read before any rotation.
std::map<int, Sensors> decoded_splits(Workbench& wb) {
    std::map<int, Sensors> out;
    for (int s = 1; s <= wb.split.max_halves; ++s) {
        switch_to(wb, s);
        out[s] = sensors(wb);
    }
    return out;
}

void store_definition(Workbench& wb, const char* name, int x10, int y10, int z10) {
    wb.controls.set_text("rotation_correction_store_name_tb", name);
    wb.controls.set_value("opengl_rotate_selected_adjust_rotx", x10);
    wb.controls.set_value("opengl_rotate_selected_adjust_roty", y10);
    wb.controls.set_value("opengl_rotate_selected_adjust_rotz", z10);
    press(wb, "rotation_correction_store_button");
}

// Every sample of the loaded split: rotated by `which` where `rotated(whole-file sample)`, else
// the decoded value.
template <class F>
void expect_split(const Workbench& wb, const Sensors& decoded, F which_at) {
    const Sensors now = sensors(wb);
    ASSERT_EQ(now.size(), decoded.size());
    const std::int64_t base = split_start(wb.split, wb.split.split_loaded_tb_value);
    int wrong = 0;
    for (std::size_t i = 0; i < now.size() && wrong < 5; ++i) {
        const int which = which_at(base + static_cast<std::int64_t>(i));
        const auto want = which == 0 ? decoded[i] : turned(decoded[i], which);
        if (now[i] != want) {
            ADD_FAILURE() << "split " << wb.split.split_loaded_tb_value << " sample " << i << " rotation " << which;
            ++wrong;
        }
    }
}

TEST(RotationCorrection, QuarterTurnAboutX) {
    RotationDefinition d;
    d.x = 90;
    const auto v = rotate_by_definition(d, {1, 2, 3});
    EXPECT_EQ(v, (std::array<double, 3>{1, -3, 2}));
    d = {};
    d.z = -90;
    EXPECT_EQ(rotate_by_definition(d, {1, 2, 3}), (std::array<double, 3>{2, -1, 3}));
}

TEST(RotationCorrection, WholeDatasetRotationReachesEverySplitOnceAndUndoRestoresTheDecodedValues) {
    TestBench b;
    Workbench& wb = b.wb;
    choose_and_load(b, "4000");
    ASSERT_GE(wb.split.max_halves, 5);
    const std::map<int, Sensors> decoded = decoded_splits(wb);
    // The decoded acceleration is the example's gravity and strides: not zero, so a turn shows.
    ASSERT_NE(decoded.at(1)[100][2], 0);

    switch_to(wb, 2);
    store_definition(wb, "Tilted collar", 900, 0, 0);
    EXPECT_EQ(wb.controls.text("opengl_rotate_selected_adjust_rotx_tb"), "90.0");
    ASSERT_EQ(wb.controls.state(combo).items.size(), 1u);
    EXPECT_EQ(wb.controls.state(combo).items[0], "(1)   Tilted collar - X = 90.0, Y = 0.0, Z = 0.0");
    EXPECT_EQ(wb.controls.selected(combo), 0);
    press(wb, "rotation_correction_apply_whole_button");
    run_pipeline(wb);
    ASSERT_EQ(wb.split.split_loaded_tb_value, 2);
    expect_split(wb, decoded.at(2), [](std::int64_t) { return 1; });
    // Channels 0-2 carry the turned acceleration too (no acceleration offsets are set).
    EXPECT_EQ(wb.store.channel(0)[10], wb.store.channel(49)[10]);
    EXPECT_EQ(wb.store.channel(1)[10], wb.store.channel(50)[10]);

    // Every other split, and back again: turned once, never twice.
    for (int s : {1, 5, 2, static_cast<int>(wb.split.max_halves)}) {
        switch_to(wb, s);
        expect_split(wb, decoded.at(s), [](std::int64_t) { return 1; });
    }

    // The same file loaded again ("Load new file", choose it, "Load data") keeps the assignment.
    press(wb, "reset_load_file_button");
    run_pipeline(wb);
    choose_and_load(b, "4000");
    expect_split(wb, decoded.at(1), [](std::int64_t) { return 1; });

    press(wb, "rotation_correction_undo_all_button");
    run_pipeline(wb);
    expect_split(wb, decoded.at(1), [](std::int64_t) { return 0; });
    switch_to(wb, 3);
    expect_split(wb, decoded.at(3), [](std::int64_t) { return 0; });
}

TEST(RotationCorrection, MarkedEventValueRotatesOnlyItsSamplesAndConflictsAreRefused) {
    TestBench b;
    Workbench& wb = b.wb;
    choose_and_load(b, "4000");
    const std::map<int, Sensors> decoded = decoded_splits(wb);
    switch_to(wb, 1);
    // Marked events 2 on whole-file samples 1000..2998 ("Mark Global Events X to Y with ME value Z").
    wb.controls.set_text("mark_global_events_xyz_tbx", "1001");
    wb.controls.set_text("mark_global_events_xyz_tby", "3000");
    wb.controls.set_text("mark_global_events_xyz_tbz", "2");
    press(wb, "mark_global_events_xyz_button");
    store_definition(wb, "X up", 900, 0, 0);
    store_definition(wb, "Z back", 0, 0, -900);
    ASSERT_EQ(wb.controls.selected(combo), 1);

    // Out of range values are refused with the message.
    wb.controls.set_text("rotation_correction_apply_global_marked_events_tb", "10");
    const std::size_t before = b.fakes.prompts.shown.size();
    press(wb, "rotation_correction_apply_global_marked_events_button");
    ASSERT_EQ(b.fakes.prompts.shown.size(), before + 1);
    EXPECT_EQ(b.fakes.prompts.last_text(), "Marked Event value must be a whole number from 1-9 only");

    wb.controls.set_selected(combo, 0);
    wb.controls.set_text("rotation_correction_apply_global_marked_events_tb", "2");
    press(wb, "rotation_correction_apply_global_marked_events_button");
    run_pipeline(wb);
    auto in_marks = [](std::int64_t g) { return g >= 1000 && g <= 2998 ? 1 : 0; };
    expect_split(wb, decoded.at(1), in_marks);
    switch_to(wb, 2);  // 2000..5999 holds the end of the marked stretch
    expect_split(wb, decoded.at(2), in_marks);

    // The same samples again with the second definition: a conflict, nothing changes.
    wb.controls.set_selected(combo, 1);
    press(wb, "rotation_correction_apply_global_marked_events_button");
    EXPECT_EQ(b.fakes.prompts.last_text(),
              "At least one conflict of rotation at (total) event number 2998 - rotation already set for this event. "
              "No rotations applied at this time");
    run_pipeline(wb);
    expect_split(wb, decoded.at(2), in_marks);

    // Undo the first definition only.
    wb.controls.set_selected(combo, 0);
    press(wb, "rotation_correction_undo_selected_button");
    run_pipeline(wb);
    expect_split(wb, decoded.at(2), [](std::int64_t) { return 0; });
}

// A ".grm" written here, byte by byte, in the documented little-endian layout.
void put(std::vector<std::uint8_t>& out, std::int32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
}

std::vector<std::uint8_t> grm_bytes(std::int32_t samples, const std::vector<std::array<std::int32_t, 3>>& angles,
                                    const std::vector<std::int32_t>& assignment) {
    std::vector<std::uint8_t> out;
    put(out, samples);
    put(out, static_cast<std::int32_t>(angles.size()));
    for (const auto& a : angles)
        for (std::int32_t v : a) put(out, v);
    for (std::size_t k = 0; k < angles.size(); ++k) {
        const std::string name = "rot" + std::to_string(k + 1);
        put(out, static_cast<std::int32_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
    }
    for (std::size_t i = 0; i < assignment.size(); ++i) {
        put(out, assignment[i]);
        put(out, assignment[i] == 0 ? 0 : 3);
    }
    return out;
}

void write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

TEST(RotationCorrection, GrmFileLoadsToTheSameAssignments) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    choose_and_load(b, "4000");
    const std::map<int, Sensors> decoded = decoded_splits(wb);
    switch_to(wb, 1);
    const std::int64_t total = wb.split.total_events;
    std::vector<std::int32_t> assignment(static_cast<std::size_t>(total));
    for (std::size_t g = 0; g < assignment.size(); ++g) assignment[g] = static_cast<std::int32_t>(g % 3);
    auto which_at = [](std::int64_t g) { return static_cast<int>(g % 3); };
    write(dir.file("a.grm"), grm_bytes(static_cast<std::int32_t>(total), {{90000000, 0, 0}, {0, 0, -90000000}}, assignment));

    b.fakes.files.choices.push_back({true, dir.file("a.grm"), 0});
    press(wb, "load_global_rotation_button");
    run_pipeline(wb);
    ASSERT_EQ(wb.controls.state(combo).items.size(), 2u);
    EXPECT_EQ(wb.controls.state(combo).items[0], " R = 0.000000, P = 0.000000, Y = 90.000000");
    EXPECT_EQ(wb.controls.state(combo).items[1], " R = -90.000000, P = 0.000000, Y = 0.000000");
    EXPECT_TRUE(wb.controls.checked("rotation_correction_view_cb"));
    // The data-file box still names the recording.
    EXPECT_EQ(wb.controls.text("textBox2"), example_recording_path().string());
    expect_split(wb, decoded.at(1), which_at);
    switch_to(wb, 4);
    expect_split(wb, decoded.at(4), which_at);

    // What the program writes back reads the same.
    const RotationState& r = wb.rotation;
    const auto again = read_grm(write_grm(r.definitions, r.global_rotation_matrix, r.global_rotation_matrix_marked_event_value), total);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.assignment, r.global_rotation_matrix);
}

// Files whose counts do not fit their size are refused with the file named; the definitions and
// assignments in use stay as they were.
TEST(RotationCorrection, GrmCountsAreCheckedAgainstTheFileSize) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    choose_and_load(b, "4000");
    store_definition(wb, "kept", 900, 0, 0);
    const std::int32_t total = static_cast<std::int32_t>(wb.split.total_events);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message_part;
    };
    std::vector<std::uint8_t> many;
    put(many, 10);
    put(many, 4000);  // more than 3,333 definitions
    many.resize(many.size() + 4000 * 12 + 4000 * 4, 0);
    std::vector<std::uint8_t> short_angles;
    put(short_angles, 10);
    put(short_angles, 5);
    put(short_angles, 1);
    std::vector<std::uint8_t> short_samples = grm_bytes(total, {{1, 2, 3}}, {});
    std::vector<std::uint8_t> long_name = grm_bytes(5, {{1, 2, 3}}, {});
    long_name[20] = 0xff;  // the first name length
    const Case cases[] = {
        {"many", many, "more than the 3333"},
        {"short_angles", short_angles, "too short for their angles"},
        {"short_samples", short_samples, "too short for their assignments"},
        {"long_name", long_name, "name runs past the end"},
        {"tiny", {1, 2, 3}, "shorter than its two counts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(dir.file(std::string(c.name) + ".grm"), c.bytes);
        b.fakes.files.choices.push_back({true, dir.file(std::string(c.name) + ".grm"), 0});
        press(wb, "load_global_rotation_button");
        ASSERT_FALSE(b.fakes.prompts.shown.empty());
        const std::string& m = b.fakes.prompts.last_text();
        EXPECT_NE(m.find(c.message_part), std::string::npos) << m;
        EXPECT_NE(m.find(c.name), std::string::npos) << m;
        EXPECT_EQ(wb.rotation.definitions.size(), 1u);
        EXPECT_EQ(wb.controls.state(combo).items.size(), 1u);
        EXPECT_FALSE(wb.requests.load_new_data);
    }
    // No definitions at all, and definitions of another file.
    write(dir.file("none.grm"), grm_bytes(total, {}, {}));
    b.fakes.files.choices.push_back({true, dir.file("none.grm"), 0});
    press(wb, "load_global_rotation_button");
    EXPECT_EQ(b.fakes.prompts.last_text(), "No rotation were stored within the Global Rotation Matrix file");
    write(dir.file("other.grm"), grm_bytes(total + 7, {{0, 45000000, 0}}, std::vector<std::int32_t>(7, 1)));
    b.fakes.files.choices.push_back({true, dir.file("other.grm"), 0});
    press(wb, "load_global_rotation_button");
    EXPECT_EQ(b.fakes.prompts.last_text(),
              "Only rotation correction definitions loaded as this .grm file does not originate from this data file. "
              "Please use the rotation correction visual to apply one of the corrections to this data set");
    ASSERT_EQ(wb.rotation.definitions.size(), 1u);
    EXPECT_EQ(wb.rotation.definitions[0].y, 45.0);
    run_pipeline(wb);
}

}  // namespace
}  // namespace vekt::testing
