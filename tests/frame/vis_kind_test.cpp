// The visualisation kinds' numbers are those the saved files hold and the kind sets' bit
// positions; a number from a file becomes a kind only when it names one.
#include "frame/vis_kind.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "frame/settings_menu_cells.h"
#include "vis/rebuild_registry.h"

namespace vekt {
namespace {

struct Numbered {
    VisKind kind;
    std::int32_t number;
};

// Written from the kinds' list, not from the enumeration.
constexpr Numbered numbered[] = {
    {VisKind::General, 0},
    {VisKind::DotPlot2d, 1},
    {VisKind::DotPlot3d, 2},
    {VisKind::Ball, 3},
    {VisKind::Histogram, 4},
    {VisKind::Dubai, 5},
    {VisKind::OrientationSphere, 6},
    {VisKind::Rose, 7},
    {VisKind::Histogram3d, 8},
    {VisKind::GpsScene, 9},
    {VisKind::PointCompass, 10},
    {VisKind::DeadReckoning, 11},
    {VisKind::RotationCorrection, 12},
    {VisKind::DeviceOrientation, 13},
    {VisKind::BehaviouralCascade, 14},
    {VisKind::FullMagnetometry, 15},
    {VisKind::ParallelCoordinates, 16},
    {VisKind::CentripetalTrack, 17},
    {VisKind::NodeToNode, 50},
};

TEST(VisKindNumbers, EveryKindKeepsItsStoredNumberBothWays) {
    for (const Numbered& n : numbered) {
        SCOPED_TRACE(n.number);
        EXPECT_EQ(kind_number(n.kind), n.number);
        EXPECT_EQ(vis_kind_from_number(n.number), n.kind);
        // The number is the kind's bit in both kinds of set.
        EXPECT_EQ(kinds_of({n.kind}).bits, std::uint64_t{1} << n.number);
        EXPECT_EQ(kind_set({n.kind}).count(), 1u);
        EXPECT_TRUE(kind_set({n.kind}).test(static_cast<std::size_t>(n.number)));
    }
}

TEST(VisKindNumbers, NumbersThatNameNoKindAreRefused) {
    int named = 0;
    for (std::int64_t n = -70; n <= 70; ++n) {
        bool listed = false;
        for (const Numbered& k : numbered) listed = listed || k.number == n;
        EXPECT_EQ(vis_kind_from_number(n).has_value(), listed) << n;
        named += listed ? 1 : 0;
    }
    EXPECT_EQ(named, 19);
    for (std::int64_t n : {std::int64_t{INT32_MIN}, std::int64_t{INT32_MAX}, std::int64_t{1} << 32, (std::int64_t{1} << 32) + 2})
        EXPECT_FALSE(vis_kind_from_number(n).has_value()) << n;
}

}  // namespace
}  // namespace vekt
