/*
 * Checks how the workbench's arrays are sized, filled, reused and refused when a recording is
 * loaded. A test puts the split length, event total and file counts into a LoadSizes and passes it
 * to allocate_memory_to_arrays, then reads the arrays, the shared byte budget and the recorded
 * prompts. Some arrays are taken during the load and others on their first get(), so a test has to
 * ask whether an array is allocated before it touches the contents. The slot count and the fixed
 * buffers, which take no load sizes, are tested at the end.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/startup.h"
#include "app/working_arrays.h"
#include "support/test_support.h"

namespace vekt {
namespace {

using testing::TestBench;

// Gathers name, element count and allocation state through for_each, because calling get() would
// itself allocate the lazily taken arrays and spoil the flag. A name reported twice would keep
// just its last entry.
std::map<std::string, std::pair<std::int64_t, bool>> sizes_of(const WorkingArrays& a) {
    std::map<std::string, std::pair<std::int64_t, bool>> m;
    a.for_each([&m](const char* name, std::int64_t n, bool allocated) { m[name] = {n, allocated}; });
    return m;
}

TEST(AllocateMemoryToArrays, SizesForSplitsOfAThousandAndAMillion) {
    // Two split lengths separate the sizes that grow with the split from the fixed ones: pass_data
    // goes from 27,000 to 27,000,000 elements, while main_array stays at 179.
    for (std::int64_t split : {1'000LL, 1'000'000LL}) {
        TestBench t;
        LoadSizes s;
        s.events_per_file = split;
        s.total_events = split * 3;
        s.xfiles = 4;
        s.GPS_coords = 10;
        ASSERT_TRUE(allocate_memory_to_arrays(t.wb, s)) << split;
        auto m = sizes_of(t.wb.arrays);
        struct Expect {
            const char* name;
            std::int64_t size;
            bool allocated;
        };
        // Sizes are in elements, not bytes. The last column tells whether the load itself takes
        // the storage; false means the size is set but the memory waits for the first use. The
        // factor 18 is the number of visualisation slots.
        const Expect cases[] = {
            {"turning_points", split, true},
            {"temporary_array", split, true},
            {"bookmark_mark_bookmarked_data", split, true},
            {"f_graph_data_temp_for_smoothing", split * 2, false},
            {"pass_data", split * 27, false},
            {"fly_colour_data", split * 24, false},
            {"burst_data", 0, false},
            {"global_bitwise_matrix", split * 3, false},
            {"kmeans_node_tag", 18 * split, false},
            {"new_3d_data_array_dr_stack_colour", 18 * split * 8, false},
            {"opengl_3d_graph_array_new_vis", 18 * 1'000'000LL, false},
            {"dubai_max_array_new_vis", 18 * 13, false},
            {"new_3d_data_array_gps", 10 * 18 * 3, false},
            {"bookmarked_values", 25'000'000LL * 2, false},
            {"bookmark_colour", 25'000'000LL * 4, false},
            {"differential_channels_array_channels_colours", 63 * 3, true},
            {"values_highlight", 101 * 3, true},
            {"main_array", 179, true},
            {"split_list", 7, true},
            {"histogram_array", 1600, true},
            {"time_series_markers", 8000, true},
            {"font_jump", 89, true},
            {"time_series_store", 100'000, true},
            {"colourmap_bank_array", 150'000, false},
            {"pixels", 75'000'000, false},
        };
        for (const Expect& e : cases) {
            // Must come before the lookups below: operator[] on a map inserts a zero entry for an
            // unknown name, and a misspelt array would then be reported as a wrong size.
            ASSERT_TRUE(m.count(e.name)) << e.name;
            EXPECT_EQ(m[e.name].first, e.size) << e.name << " split " << split;
            EXPECT_EQ(m[e.name].second, e.allocated) << e.name << " split " << split;
        }
        EXPECT_EQ(t.wb.arrays.counts.number_of_splits_in_file, 7);
        EXPECT_EQ(t.wb.arrays.skip_length, 2);  // 512 bytes hold 102 records of 5 bytes
        EXPECT_EQ(t.wb.base.window.split_loaded_arrays_created, 1);
        EXPECT_TRUE(t.fakes.prompts.shown.empty());
    }
}

TEST(AllocateMemoryToArrays, StartContents) {
    TestBench t;
    // Slots 2 ... 8 start at the centre of the view (its size in the view settings).
    t.wb.vis.opengl_3d_width_val = 1000;
    t.wb.vis.opengl_3d_height_val = 600;
    LoadSizes s;
    s.events_per_file = 1000;
    s.total_events = 1000;
    s.xfiles = 1;
    ASSERT_TRUE(allocate_memory_to_arrays(t.wb, s));
    WorkingArrays& a = t.wb.arrays;
    EXPECT_EQ(a.counts.number_of_splits_in_file, 1);
    // The loops assert, so a wrong fill stops the test at its first element and doesn't print a
    // message for each of thousands.
    for (auto v : a.turning_point_hist_array.get()) ASSERT_EQ(v, 5);
    for (auto v : a.turning_points_detected.get()) ASSERT_EQ(v, 0);
    for (auto v : a.bookmark_categ_2d_enabled.get()) ASSERT_EQ(v, 1);
    for (auto v : a.differential_channels_coeffs.get()) ASSERT_EQ(v, 1.0);
    for (auto v : a.differential_channels_array_offset_slider.get()) ASSERT_EQ(v, 500);
    for (auto v : a.differential_channels_array_amplitude_slider.get()) ASSERT_EQ(v, 75);
    for (auto v : a.differential_channels_array_channels_colours.get()) ASSERT_EQ(v, 128);
    auto mc = a.marked_events_colours_array.get();
    // Colours lie as three values per entry, so indices 57 to 59 are entry 19, and index 60
    // already belongs to the next one.
    EXPECT_EQ((std::vector<int>{mc[0], mc[1], mc[2], mc[57], mc[58], mc[59], mc[60]}),
              (std::vector<int>{255, 0, 0, 0, 70, 255, 0}));
    auto cc = a.bookmark_categ_colour_array.get();
    EXPECT_EQ((std::vector<int>{cc[39], cc[40], cc[41]}), (std::vector<int>{128, 80, 255}));
    auto loc = a.which_3d_colourmap_buttons_locations.get();
    EXPECT_FLOAT_EQ(loc[0], -2.f);
    EXPECT_FLOAT_EQ(loc[1], 0.6f);
    EXPECT_FLOAT_EQ(loc[5], 0.5f);
    EXPECT_FLOAT_EQ(loc[36], 2.f);
    EXPECT_FLOAT_EQ(loc[42], 0.f);
    for (auto v : a.which_3d_colourmap_buttons_value_0_255.get()) ASSERT_EQ(v, 192);
    auto xy = a.vis_xy_loc_coords.get();
    // Two values per slot: slots 0 and 1 have places of their own, and slot 2 at indices 4 and 5
    // gets half of 1000 by 600, which is 500, 300. Slot 8 ends at index 17, and what follows stays
    // 0.
    EXPECT_EQ((std::vector<int>{xy[0], xy[1], xy[2], xy[3], xy[4], xy[5], xy[16], xy[17], xy[18]}),
              (std::vector<int>{305, 250, 806, 250, 500, 300, 500, 300, 0}));
    auto en = a.vis_xy_loc_coords_en.get();
    EXPECT_EQ(en[8], 1);
    EXPECT_EQ(en[9], 0);
    auto rot = a.vis_xy_rot_coords.get();
    EXPECT_EQ(rot[9 * 99 + 4], 1.0);
    EXPECT_EQ(rot[9 * 99 + 5], 0.0);
    // Lazily taken arrays get their start content on first use.
    EXPECT_FALSE(a.global_bitwise_matrix.allocated());
    // The get() in this loop is what allocates the matrix, so the check above has to stay ahead of
    // it.
    for (auto v : a.global_bitwise_matrix.get()) ASSERT_EQ(v, 0);
}

TEST(AllocateMemoryToArrays, ReloadsReuseOrFreeStorage) {
    TestBench t;
    LoadSizes s;
    s.events_per_file = 5000;
    s.total_events = 5000;
    ASSERT_TRUE(allocate_memory_to_arrays(t.wb, s));
    const std::uint64_t first = t.wb.arrays.allocated_bytes();
    const auto* storage = t.wb.arrays.turning_points.storage();
    // Spoils one element, so that the later check for 5 proves a reload writes the start content
    // again even when it keeps the storage.
    t.wb.arrays.turning_point_hist_array.get()[0] = 99;
    // Repeated loads of equal size must neither add bytes nor move the storage; a leak per load
    // would show in the total compared below.
    for (int load = 0; load < 5; ++load) ASSERT_TRUE(allocate_memory_to_arrays(t.wb, s));
    EXPECT_EQ(t.wb.arrays.allocated_bytes(), first);
    EXPECT_EQ(t.wb.arrays.turning_points.storage(), storage);
    EXPECT_EQ(t.wb.arrays.turning_point_hist_array.get()[0], 5);  // start content again
    EXPECT_EQ(t.wb.arrays.budget.used_bytes, first);

    t.wb.arrays.pass_data.get();  // a feature took a large array
    s.events_per_file = 2000;     // a smaller file: the old storage goes
    // A change of split length frees the old storage, including arrays a feature took after the
    // load. pass_data is therefore unallocated again, and the budget has to drop by the same
    // bytes.
    ASSERT_TRUE(allocate_memory_to_arrays(t.wb, s));
    EXPECT_FALSE(t.wb.arrays.pass_data.allocated());
    EXPECT_LT(t.wb.arrays.allocated_bytes(), first);
    EXPECT_EQ(t.wb.arrays.budget.used_bytes, t.wb.arrays.allocated_bytes());
}

TEST(AllocateMemoryToArrays, FailureNamesTheArrayAndEndsTheProgram) {
    TestBench t;
    // The limit is 8010 bytes. Two arrays of 1000 floats use 8000, and the remaining 10 can't hold
    // another, so the message names the array that comes next. The expected name thus depends on
    // the order in which the load takes its arrays.
    t.wb.arrays.budget.limit_bytes = 1000 * 4 * 2 + 10;  // room for two float split arrays
    LoadSizes s;
    s.events_per_file = 1000;
    EXPECT_FALSE(allocate_memory_to_arrays(t.wb, s));
    ASSERT_EQ(t.fakes.prompts.shown.size(), 1u);
    EXPECT_EQ(t.fakes.prompts.last_text(),
              "Please lower the number of events you are trying to load. Memory allocation error:  "
              "turning_points_detected");
    EXPECT_TRUE(t.wb.shell.exit_app);
    EXPECT_EQ(t.wb.base.window.split_loaded_arrays_created, 0);

    TestBench u;
    // With true as the last argument the text leaves out the advice to load fewer events.
    report_allocation_failure(u.wb, "mag_heading_array", true);
    EXPECT_EQ(u.fakes.prompts.last_text(), "Memory allocation error:  mag_heading_array");
    // A feature array that does not fit when first used.
    TestBench v;
    s.events_per_file = 1000;
    ASSERT_TRUE(allocate_memory_to_arrays(v.wb, s));
    // Lowered only after the load has succeeded, to exactly the bytes in use, so any further array
    // fails. On first use the failure arrives as an exception, not as a false return.
    v.wb.arrays.budget.limit_bytes = v.wb.arrays.budget.used_bytes;
    EXPECT_THROW(v.wb.arrays.pass_data.get(), AllocationFailure);
}

// Numbers are held between 1 and 18, and a text that is no number gives 8. The load applies the
// same rule to the control's text: 500 becomes 18 slots, and with 10 events per split
// kmeans_node_tag gets 18 * 10 = 180 elements.
TEST(VisualisationSlots, ClampedToTheSlotTable) {
    EXPECT_EQ(visualisation_slot_count("18"), 18);
    EXPECT_EQ(visualisation_slot_count("40"), 18);
    EXPECT_EQ(visualisation_slot_count("0"), 1);
    EXPECT_EQ(visualisation_slot_count("-3"), 1);
    EXPECT_EQ(visualisation_slot_count("many"), 8);
    TestBench t;
    t.wb.controls.set_text("numvisualisations", "500");
    LoadSizes s;
    s.events_per_file = 10;
    ASSERT_TRUE(allocate_memory_to_arrays(t.wb, s));
    EXPECT_EQ(t.wb.arrays.counts.maxNumberOfVisualisations, 18);
    EXPECT_EQ(t.wb.arrays.kmeans_node_tag.size(), 180);
}

TEST(FixedBuffers, AllocatedOnceWithTheirStartContent) {
    TestBench t;
    ASSERT_TRUE(allocate_fixed_buffers(t.wb));
    EXPECT_EQ(t.wb.fixed.fft_hist_array.size(), 100'000u);
    EXPECT_EQ(t.wb.fixed.memblock.size(), 512u);
    EXPECT_EQ(t.wb.fixed.command_line.size(), 113u);
    EXPECT_EQ(t.wb.fixed.realtime_mag_median.size(), 300u);
    EXPECT_EQ(t.wb.fixed.realtime_calibration.size(), 120'000u);
    ASSERT_EQ(t.wb.fixed.realtime_calibration_colour.size(), 160'000u);
    // The colours start at 1.0, which has to be written explicitly, as a plainly sized vector of
    // doubles would hold 0.
    for (double v : t.wb.fixed.realtime_calibration_colour) ASSERT_EQ(v, 1.0);
}

}  // namespace
}  // namespace vekt
