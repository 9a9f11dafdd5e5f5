// A fresh slot's fields against the documented default of every field of the record. A float
// default is listed widened to double (0.065f appears as 0.06499999761581421) and compares
// exactly; the few listed as short decimals compare as floats.
#include <gtest/gtest.h>

#include <functional>

#include "platform/fake/fake_platform.h"
#include "vis/vis_slots.h"

namespace vekt {
namespace {

// One row of the table: a field's name, a function that reads it, and the value it must have.
// Integers of 32 bits, flags and floats all widen to double without loss, so a single getter type
// serves every one of them and a flag is simply expected to be 0 or 1.
struct ScalarDefault {
    const char* name;
    std::function<double(const Visualisation&)> get;
    double expected;
    bool float_rounded;  // a float default listed as a short decimal: compare as float
};

// A row for a field that has no single number to compare, such as a string or an array. The
// function itself decides what counts as blank, so it can also check a length.
struct EmptyDefault {
    const char* name;
    std::function<bool(const Visualisation&)> is_empty_or_zero;
};

// Returns the table of expected numbers. It is built on the first call and lives until the program
// ends, so the returned reference stays valid. The values describe a DotPlot2d slot just after
// creation, since some kinds set fields of their own. A field without a row is not checked at all,
// so a new field in the record needs a row here as well.
const std::vector<ScalarDefault>& scalar_defaults() {
    // Each getter is a lambda that captures nothing and casts its field to double. The name beside
    // it is used only to label a failure, so nothing but care keeps it in step with the field that
    // the lambda reads.
    static const std::vector<ScalarDefault> rows = {
        {"resolution", [](const Visualisation& v) { return static_cast<double>(v.resolution); }, 100, false},
        {"board_order", [](const Visualisation& v) { return static_cast<double>(v.board_order); }, 0, false},
        {"line_thickness", [](const Visualisation& v) { return static_cast<double>(v.line_thickness); }, 8, false},
        {"pitch_smoothing", [](const Visualisation& v) { return static_cast<double>(v.pitch_smoothing); }, 5, false},
        {"depth_diff_window", [](const Visualisation& v) { return static_cast<double>(v.depth_diff_window); }, 5, false},
        {"acc_smoothing", [](const Visualisation& v) { return static_cast<double>(v.acc_smoothing); }, 20, false},
        {"draw_mode", [](const Visualisation& v) { return static_cast<double>(v.draw_mode); }, 0, false},
        {"point_size", [](const Visualisation& v) { return static_cast<double>(v.point_size); }, 2, false},
        {"sphere_point_size", [](const Visualisation& v) { return static_cast<double>(v.sphere_point_size); }, 1, false},
        {"sphere_divisions", [](const Visualisation& v) { return static_cast<double>(v.sphere_divisions); }, 40, false},
        {"sphere_scale_percent", [](const Visualisation& v) { return static_cast<double>(v.sphere_scale_percent); }, 70, false},
        {"cog_radius_percent", [](const Visualisation& v) { return static_cast<double>(v.cog_radius_percent); }, 3, false},
        {"cog_teeth", [](const Visualisation& v) { return static_cast<double>(v.cog_teeth); }, 80, false},
        {"cog_depth_percent", [](const Visualisation& v) { return static_cast<double>(v.cog_depth_percent); }, 40, false},
        {"vector_line_width", [](const Visualisation& v) { return static_cast<double>(v.vector_line_width); }, 1, false},
        {"vector_flag", [](const Visualisation& v) { return static_cast<double>(v.vector_flag); }, 0, false},
        {"vector_offset_percent", [](const Visualisation& v) { return static_cast<double>(v.vector_offset_percent); }, 50, false},
        {"vector_centre_percent", [](const Visualisation& v) { return static_cast<double>(v.vector_centre_percent); }, 50, false},
        {"transition_started", [](const Visualisation& v) { return static_cast<double>(v.transition_started); }, 0, false},
        {"vector_scale_percent", [](const Visualisation& v) { return static_cast<double>(v.vector_scale_percent); }, 30, false},
        {"vector_flag_b", [](const Visualisation& v) { return static_cast<double>(v.vector_flag_b); }, 0, false},
        {"cogs_on", [](const Visualisation& v) { return static_cast<double>(v.cogs_on); }, 0, false},
        {"grid_intensity", [](const Visualisation& v) { return static_cast<double>(v.grid_intensity); }, 0, false},
        {"axes_labels_shown", [](const Visualisation& v) { return static_cast<double>(v.axes_labels_shown); }, 1, false},
        {"frame_scale_percent", [](const Visualisation& v) { return static_cast<double>(v.frame_scale_percent); }, 100, false},
        {"frame_colour_percent", [](const Visualisation& v) { return static_cast<double>(v.frame_colour_percent); }, 70, false},
        {"frame_alpha_percent", [](const Visualisation& v) { return static_cast<double>(v.frame_alpha_percent); }, 35, false},
        {"menu_open", [](const Visualisation& v) { return static_cast<double>(v.menu_open); }, 1, false},
        {"opacity", [](const Visualisation& v) { return static_cast<double>(v.opacity); }, 100, false},
        {"kmeans_consecutive_exists", [](const Visualisation& v) { return static_cast<double>(v.kmeans_consecutive_exists); }, 0, false},
        {"hist_max_height", [](const Visualisation& v) { return static_cast<double>(v.hist_max_height); }, 0, false},
        {"data_current", [](const Visualisation& v) { return static_cast<double>(v.data_current); }, 1, false},
        {"hist3d_max", [](const Visualisation& v) { return static_cast<double>(v.hist3d_max); }, 0, false},
        {"hist3d_min", [](const Visualisation& v) { return static_cast<double>(v.hist3d_min); }, 0, false},
        {"hist_subtract_on", [](const Visualisation& v) { return static_cast<double>(v.hist_subtract_on); }, 0, false},
        {"subtract_partner_ident", [](const Visualisation& v) { return static_cast<double>(v.subtract_partner_ident); }, 0, false},
        {"subtract_owner_ident", [](const Visualisation& v) { return static_cast<double>(v.subtract_owner_ident); }, 0, false},
        {"difference_ident", [](const Visualisation& v) { return static_cast<double>(v.difference_ident); }, 0, false},
        {"is_hist_difference", [](const Visualisation& v) { return static_cast<double>(v.is_hist_difference); }, 0, false},
        {"tracking", [](const Visualisation& v) { return static_cast<double>(v.tracking); }, 1, false},
        {"use_white_lines", [](const Visualisation& v) { return static_cast<double>(v.use_white_lines); }, 0, false},
        {"dynamic_colour", [](const Visualisation& v) { return static_cast<double>(v.dynamic_colour); }, 0, false},
        {"sphere_on", [](const Visualisation& v) { return static_cast<double>(v.sphere_on); }, 0, false},
        {"sphere_share_on", [](const Visualisation& v) { return static_cast<double>(v.sphere_share_on); }, 0, false},
        {"centroid_pending", [](const Visualisation& v) { return static_cast<double>(v.centroid_pending); }, 0, false},
        {"scale_mode", [](const Visualisation& v) { return static_cast<double>(v.scale_mode); }, 0, false},
        {"subtract_smoothed_acc", [](const Visualisation& v) { return static_cast<double>(v.subtract_smoothed_acc); }, 0, false},
        {"dr_inherit_last_gps", [](const Visualisation& v) { return static_cast<double>(v.dr_inherit_last_gps); }, 0, false},
        {"dr_profile_mode", [](const Visualisation& v) { return static_cast<double>(v.dr_profile_mode); }, 0, false},
        {"point_count", [](const Visualisation& v) { return static_cast<double>(v.point_count); }, 0, false},
        {"dr_handover_longitude", [](const Visualisation& v) { return static_cast<double>(v.dr_handover_longitude); }, 0, false},
        {"dr_handover_latitude", [](const Visualisation& v) { return static_cast<double>(v.dr_handover_latitude); }, 0, false},
        {"dr_handover_height", [](const Visualisation& v) { return static_cast<double>(v.dr_handover_height); }, 0, false},
        {"spin_base", [](const Visualisation& v) { return static_cast<double>(v.spin_base); }, 0.0, false},
        {"spin", [](const Visualisation& v) { return static_cast<double>(v.spin); }, 0.0, false},
        {"dr_start_longitude", [](const Visualisation& v) { return static_cast<double>(v.dr_start_longitude); }, 0, false},
        {"dr_start_latitude", [](const Visualisation& v) { return static_cast<double>(v.dr_start_latitude); }, 0, false},
        {"dr_start_height", [](const Visualisation& v) { return static_cast<double>(v.dr_start_height); }, 0, false},
    };
    return rows;
}

// Returns the table of fields that are blank by default, kept in the same way as the scalar one.
// The rotation_last row asks for sixteen zeros: the loop alone would accept an empty array, so the
// length is tested too.
const std::vector<EmptyDefault>& empty_defaults() {
    static const std::vector<EmptyDefault> rows = {
        {"name", [](const Visualisation& v) { return v.name.empty(); }},
        {"cluster_names", [](const Visualisation& v) { return v.cluster_names.empty(); }},
        {"rotation_last", [](const Visualisation& v) { for (auto x : v.rotation_last) if (x != 0) return false; return v.rotation_last.size() == 16; }},
    };
    return rows;
}

// Builds the environment for creating a slot. None of its numbers, 10, 5000 and 1000, is an
// expected value in the scalar table, so a listed field that wrongly took one of them would fail
// its comparison. The environment is returned by value but holds a pointer to the caller's random
// source, which must therefore outlive it.
VisEnv env_for_test(SeededRandom& random) {
    VisEnv env;
    env.Left_extreme_value = 10;
    env.Right_extreme_value = 5000;
    env.target_events = 1000;
    env.events_per_file = 1000;
    env.GPS_coords = 10;
    env.random = &random;
    return env;
}

// Creates one slot on an empty board and compares it with both tables. Failed rows do not stop the
// loops, so one run reports every field that differs.
TEST(VisualisationDefaults, FreshSlotMatchesFieldTable) {
    VisState vs;
    SeededRandom random;
    VisEnv env = env_for_test(random);
    // The test has to stop here if creation fails, because slot 0 would then be a record that was
    // never set up and the comparisons below would say nothing about creation.
    ASSERT_EQ(create_new_visualisation(vs, env, CreateArgs{.kind = VisKind::DotPlot2d}), 0);
    const Visualisation& v = vs.myViz[0];
    for (const auto& row : scalar_defaults()) {
        // All rows share the same comparison lines, so without the field's name in the trace a
        // failure would not tell which row it came from.
        SCOPED_TRACE(row.name);
        const double got = row.get(v);
        // A double such as 0.065 differs from the float 0.065f widened to double, which is
        // 0.06499999761581421. Narrowing both sides to float makes them equal again. Rows without
        // the flag are compared exactly.
        if (row.float_rounded)
            EXPECT_EQ(static_cast<float>(got), static_cast<float>(row.expected));
        else
            EXPECT_EQ(got, row.expected);
    }
    for (const auto& row : empty_defaults()) {
        SCOPED_TRACE(row.name);
        // Made into a std::string so that == compares the characters; on two const char pointers
        // it would compare addresses.
        const std::string n = row.name;
        // The two rows stay in the table but are passed over here, since a created slot already
        // has its kind's name and its list of cluster names.
        if (n == "cluster_names" || n == "name") continue;  // filled at creation
        EXPECT_TRUE(row.is_empty_or_zero(v));
    }
}

// Guards the memory cost of an unused board in two ways. The sum covers what the blocks report as
// allocated, which sizeof cannot see, and sizeof covers what is stored inside the object itself.
TEST(VisualisationDefaults, NeverCreatedSlotsHoldNoLargeTables) {
    VisState vs;
    std::size_t bytes = 0;
    // No slot has been created at this point, so every block must report zero; the large tables
    // may appear only when a slot is made.
    for (const auto& b : vs.slot_blocks) bytes += b.allocated_bytes();
    EXPECT_EQ(bytes, 0u);
    // The limit is 50 * 1024 * 1024 = 52,428,800 bytes. Large arrays placed directly in the
    // records or blocks would add to this size for every slot, used or not, and the tests here
    // hold VisState as a local variable.
    EXPECT_LT(sizeof(VisState), std::size_t{50} * 1024 * 1024);
}

}  // namespace
}  // namespace vekt
