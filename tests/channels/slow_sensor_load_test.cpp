// Every layout whose magnetometer, temperature or pressure is read more slowly than the
// accelerometer, loaded through "Select data file" and "Load data": the readings are joined by
// straight lines while "Interpolate undersampled data?" is ticked and held when it is not.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fixtures/logger_writer.h"
#include "input/slow_sensor_interpolation.h"
#include "input/split_decoder.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

using fixtures::FixtureLayout;
using fixtures::OrvModel;

struct Layout {
    const char* name;
    FixtureLayout layout;
    OrvModel orv = OrvModel::FirstGeneration;
    int entry = 1;  // 0-based entry of the data-file dialog: "txt", ".orv" 14, ".ksa" 16
};

const Layout layouts[] = {
    {"SWA 54", FixtureLayout::SWA},
    {"PWA 54 with settling pressure", FixtureLayout::PWA},
    {"TWA 54", FixtureLayout::TWA},
    {"SQA 52", FixtureLayout::SQA},
    {"SAU 47", FixtureLayout::SAU},
    {"orv first generation", FixtureLayout::ORV, OrvModel::FirstGeneration, 14},
    {"orv second generation", FixtureLayout::ORV, OrvModel::Gen2, 14},
    {"ksa", FixtureLayout::KSA, OrvModel::FirstGeneration, 16},
};

void load(TestBench& b, const std::string& path, int entry, bool interpolate) {
    b.fakes.files.choices.push_back({true, path, entry});
    const ControlDef& select = b.wb.controls.table().at("select_file_to_convert_button");
    select.on_click(b.wb);
    ASSERT_TRUE(b.wb.controls.enabled("convertnow"));
    b.wb.controls.set_checked("interpolate_cb", interpolate);
    b.wb.controls.table().at("convertnow").on_click(b.wb);
    run_pipeline(b.wb);
    ASSERT_EQ(b.wb.loop.phase, LoopPhase::Running);
}

// The file's samples as the decoder holds them (no interpolation), straight from the bytes.
ChannelStore held(const fixtures::LoggerFixture& fx, const Workbench& wb) {
    DecodeConfig cfg = wb.loop.decode_config;
    cfg.interpolate_incoming_data = false;
    ChannelStore st;
    st.allocate(std::max<std::int32_t>(1, wb.store.target_events));
    st.target_events = wb.store.target_events;
    std::size_t pos = static_cast<std::size_t>(fx.first_data_offset);
    DecodeState ds;
    decode_logger_split(cfg, [&](std::uint8_t* dst, std::size_t n) {
        const std::size_t take = std::min(n, fx.bytes.size() - std::min(pos, fx.bytes.size()));
        std::copy_n(fx.bytes.begin() + static_cast<std::ptrdiff_t>(pos), take, dst);
        pos += take;
        return take;
    }, st, ds);
    return st;
}

std::vector<std::int32_t> channel(const ChannelStore& s, int c) {
    return {s.channel(c), s.channel(c) + s.target_events};
}

TEST(SlowSensorLoad, InterpolatedWhileTickedHeldWhenNot) {
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        fixtures::FixtureOptions o;
        o.layout = l.layout;
        o.orv_model = l.orv;
        o.data_units = 8;
        const fixtures::LoggerFixture fx = make_logger_fixture(o);
        TempDir dir;
        const std::string path = dir.file("a" + fx.extension);
        fx.write(path);

        TestBench b;
        load(b, path, l.entry, true);
        const ChannelStore plain = held(fx, b.wb);
        ChannelStore joined = held(fx, b.wb);
        if (l.layout == FixtureLayout::PWA) {
            // The pressure settles over the first 20 samples: they take sample 20's value before
            // the readings are joined.
            for (std::int64_t s = 0; s < 20; ++s) joined.at(7, s) = joined.at(7, 20);
        }
        DecodeConfig cfg = b.wb.loop.decode_config;
        cfg.interpolate_incoming_data = true;
        interpolate_undersampled_channels(cfg, joined);
        ASSERT_NE(channel(joined, 3), channel(plain, 3)) << "the layout has readings to join";
        for (int c : {3, 4, 5, 134, 135, 136, 6, 7})
            EXPECT_EQ(channel(b.wb.store, c), channel(joined, c)) << "ticked, channel " << c;

        TestBench u;
        load(u, path, l.entry, false);
        for (int c : {3, 4, 5, 134, 135, 136, 6})
            EXPECT_EQ(channel(u.wb.store, c), channel(plain, c)) << "unticked, channel " << c;
        std::vector<std::int32_t> p = channel(plain, 7);
        if (l.layout == FixtureLayout::PWA && p.size() > 20) std::fill_n(p.begin(), 20, p[20]);
        EXPECT_EQ(channel(u.wb.store, 7), p) << "unticked, channel 7";
    }
}

}  // namespace
}  // namespace vekt::testing
