// The fixture writer describes every sample it writes, so decoder tests can compare channel by
// channel without gaps they do not know about.
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures/logger_writer.h"
#include "input/sector_geometry.h"

namespace vekt {
namespace {

// Each channel's expected values must number exactly written_samples, so a decoder test can index
// them by sample without a bounds check of its own.
TEST(LoggerFixtures, TruthCoversEveryWrittenSample) {
    for (const fixtures::FixtureOptions& options : fixtures::all_fixture_options()) {
        SCOPED_TRACE(options.name);
        const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(options);
        // With no samples, empty channels would pass the size check and the last unit's index
        // below would come out as -1.
        ASSERT_GT(fx.written_samples, 0);
        EXPECT_LE(fx.header_samples, fx.written_samples);
        for (const auto& [channel, values] : fx.channels) {
            EXPECT_EQ(values.size(), static_cast<std::size_t>(fx.written_samples)) << "channel " << channel;
        }
        // Of the ORV layout only the MagWheel model is left out; its other models must still carry
        // these six channels.
        const bool has_acc = options.layout != fixtures::FixtureLayout::DKL &&
                             !(options.layout == fixtures::FixtureLayout::ORV &&
                               options.orv_model == fixtures::OrvModel::MagWheel);
        if (has_acc) {
            for (int c : {0, 1, 2, 49, 50, 51}) {
                const auto* v = fx.expected(c);
                // Fatal, because the loop below dereferences the pointer; it ends the test for the
                // remaining fixtures too.
                ASSERT_NE(v, nullptr) << "channel " << c;
                for (double x : *v) EXPECT_FALSE(std::isnan(x)) << "channel " << c;
            }
        }
        // The data units lie where the writer says.
        EXPECT_LE(fx.unit_offset(fx.written_samples / fx.samples_per_unit - 1) + fx.unit_bytes,
                  static_cast<std::int64_t>(fx.bytes.size()));
    }
}

TEST(LoggerFixtures, SectorTicksSitWhereTheGeometrySaysForEverySectorLayout) {
    for (const fixtures::FixtureOptions& options : fixtures::all_fixture_options()) {
        const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(options);
        const SectorKind kind = sector_kind(fx.flags);
        if (kind == SectorKind::None) continue;
        SCOPED_TRACE(options.name);
        const SectorGeometry& g = sector_geometry(kind);
        // The fixture's unit_offset and the geometry's tick table are combined below, which holds
        // only if both count the same samples in a unit.
        ASSERT_EQ(g.samples, fx.samples_per_unit);
        for (std::int64_t i = 0; i < fx.written_samples; ++i) {
            // The quotient picks the unit and the remainder the tick within it: at 54 samples a
            // unit, sample 109 is tick 1 of unit 2.
            const std::uint8_t* s = fx.bytes.data() + fx.unit_offset(i / g.samples);
            EXPECT_EQ(s[g.tick[static_cast<std::size_t>(i % g.samples)]], fx.planes.second[static_cast<std::size_t>(i)])
                << "sample " << i;
        }
    }
}

}  // namespace
}  // namespace vekt
