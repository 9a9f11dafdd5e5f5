// Every logger fixture of every layout decodes to exactly the values it encodes, channel by
// channel: the layout flags the fixture reports choose the decoder through the decode
// configuration, the data units are decoded in file order, and each expected channel is compared
// sample by sample.
#include <gtest/gtest.h>

#include <charconv>

#include "fixtures/logger_writer.h"
#include "input/decode_layout.h"
#include "input/decoders.h"
#include "input/split_decoder.h"

namespace vekt {
namespace {

InputState input_of(const fixtures::LoggerFixture& fx) {
    InputState in;
    in.flags = fx.flags;
    in.byte_length = fx.byte_length;
    in.samples_per_sector = fx.options.layout == fixtures::FixtureLayout::Record ? 0 : fx.samples_per_unit;
    in.structure_code = fx.structure_code;
    in.g_range_coeff = fx.g_range_coeff;
    in.bmp085 = fx.bmp085;
    in.ms5 = fx.ms5;
    in.bmp280 = fx.bmp280;
    in.dps310 = fx.dps310;
    int hz = 40;
    std::from_chars(fx.rate_text.data(), fx.rate_text.data() + fx.rate_text.size(), hz);
    in.global_sampling_freq = hz;
    return in;
}

// Decodes the fixture's data, read in file order from its first data unit, into a split of all
// its samples.
ChannelStore decode_fixture(const fixtures::LoggerFixture& fx, const DecodeConfig& cfg, DecodeState& ds) {
    const auto n = static_cast<std::int32_t>(fx.written_samples);
    // Room past the data, so the split ends where the data end and not on the rule that leaves a
    // full split's final sector without battery and light.
    ChannelStore st;
    st.allocate(n + 500);
    st.target_events = n + 500;
    std::size_t pos = static_cast<std::size_t>(fx.first_data_offset);
    const ReadBytes read = [&](std::uint8_t* dst, std::size_t k) {
        const std::size_t take = std::min(k, fx.bytes.size() - std::min(pos, fx.bytes.size()));
        std::copy_n(fx.bytes.begin() + static_cast<std::ptrdiff_t>(pos), take, dst);
        pos += take;
        return take;
    };
    decode_logger_split(cfg, read, st, ds);
    return st;
}

PressureReading compensate(const fixtures::LoggerFixture& fx, const DecodeConfig& cfg, const fixtures::RawReading& r) {
    const std::span<const std::uint8_t, 6> b(r.bytes.data(), 6);
    switch (fx.calibration) {
        case fixtures::Calibration::Bmp085: return bmp085_block(cfg.calibration.bmp085, b);
        case fixtures::Calibration::Ms5: return ms5_block(cfg.calibration.ms5, b);
        case fixtures::Calibration::Bmp280: return bmp280_block(cfg.calibration.bmp280, b);
        case fixtures::Calibration::Dps310: return dps310_block(cfg.calibration.dps310, b);
        case fixtures::Calibration::None: break;
    }
    return {};
}

TEST(FixtureDecode, EveryLayoutDecodesToTheValuesItEncodes) {
    for (const fixtures::FixtureOptions& options : fixtures::all_fixture_options()) {
        SCOPED_TRACE(options.name);
        const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(options);
        const DecodeConfig cfg = decode_config_from_layout(input_of(fx), 1.0, false, false);
        ASSERT_NE(cfg.kind, DecoderKind::none);
        if (cfg.kind != DecoderKind::record) {
            ASSERT_EQ(decoder_samples_per_unit(cfg), fx.samples_per_unit);
            ASSERT_EQ(decoder_unit_bytes(cfg), fx.unit_bytes);
        }
        DecodeState ds;
        const ChannelStore st = decode_fixture(fx, cfg, ds);
        ASSERT_EQ(st.ctr_1000000, fx.written_samples);
        for (const auto& [channel, want] : fx.channels) {
            for (std::size_t i = 0; i < want.size(); ++i) {
                ASSERT_TRUE(fixtures::matches_stored(st.at(channel, static_cast<std::int64_t>(i)), want[i]))
                    << "channel " << channel << " sample " << i << ": stored " << st.at(channel, static_cast<std::int64_t>(i))
                    << ", encoded " << want[i];
            }
        }
        // Raw sensor blocks: 6 bytes of a compensated sensor, 4 of a Keller sensor (pressure and
        // temperature words), 8 of two Keller sensors.
        const auto word = [](const fixtures::RawReading& r, std::size_t at) {
            return static_cast<std::uint16_t>((r.bytes[at] << 8) | r.bytes[at + 1]);
        };
        for (const fixtures::RawReading& r : fx.pressure_readings) {
            if (r.bytes.size() == 6) {
                const PressureReading p = compensate(fx, cfg, r);
                ASSERT_EQ(st.at(6, r.sample), p.temperature) << "sample " << r.sample;
                ASSERT_EQ(st.at(7, r.sample), p.pressure) << "sample " << r.sample;
                continue;
            }
            ASSERT_TRUE(r.bytes.size() == 4 || r.bytes.size() == 8);
            ASSERT_EQ(st.at(7, r.sample), keller_pressure(word(r, 0), cfg.keller_sensor_range)) << "sample " << r.sample;
            ASSERT_EQ(st.at(6, r.sample), keller_temperature(word(r, 2))) << "sample " << r.sample;
            if (r.bytes.size() == 8) {
                ASSERT_EQ(st.at(173, r.sample), keller_pressure(word(r, 4), cfg.keller_sensor_range));
                ASSERT_EQ(st.at(175, r.sample), keller_temperature(word(r, 6)));
            }
        }
        if (options.reset_unit >= 0) {
            EXPECT_EQ(ds.sd_card_resets_count, 1);
        }
    }
}

// The split driver reads the file from its first data unit and stops where the data end: at the
// unit whose markers differ, at a non-data block, or at the end of the file.
TEST(FixtureDecode, SplitDriverEndsWhereTheDataEnd) {
    for (const fixtures::FixtureOptions& options : fixtures::all_fixture_options()) {
        SCOPED_TRACE(options.name);
        const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(options);
        const DecodeConfig cfg = decode_config_from_layout(input_of(fx), 1.0, false, false);
        DecodeState ds;
        const ChannelStore want = decode_fixture(fx, cfg, ds);

        ChannelStore st;
        const auto n = static_cast<std::int32_t>(fx.written_samples);
        st.allocate(n + 500);
        st.target_events = n + 500;  // more room than the file has samples
        std::size_t pos = static_cast<std::size_t>(fx.first_data_offset);
        const ReadBytes read = [&](std::uint8_t* dst, std::size_t k) {
            const std::size_t take = std::min(k, fx.bytes.size() - pos);
            std::copy_n(fx.bytes.begin() + static_cast<std::ptrdiff_t>(pos), take, dst);
            pos += take;
            return take;
        };
        DecodeState ds2;
        std::atomic<std::int64_t> records{0};
        EXPECT_EQ(decode_logger_split(cfg, read, st, ds2, nullptr, &records), SplitDecodeEnd::end_of_data);
        ASSERT_EQ(st.ctr_1000000, n);
        EXPECT_GT(records.load(), 0);
        for (const int c : {0, 3, 6, 7, 38, 39}) {
            for (std::int32_t i = 0; i < n; ++i) ASSERT_EQ(st.at(c, i), want.at(c, i)) << "channel " << c << " sample " << i;
        }
    }
}

TEST(FixtureDecode, SplitDriverStopsAtAFullSplitAndAtAShortRead) {
    fixtures::FixtureOptions options;
    options.layout = fixtures::FixtureLayout::SWA;
    options.data_units = 6;
    options.end_unit = false;
    options.trailing_bytes = 100;  // a cut-off sector at the very end
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(options);
    const DecodeConfig cfg = decode_config_from_layout(input_of(fx), 1.0, false, false);
    std::size_t pos = static_cast<std::size_t>(fx.first_data_offset);
    const ReadBytes read = [&](std::uint8_t* dst, std::size_t k) {
        const std::size_t take = std::min(k, fx.bytes.size() - pos);
        std::copy_n(fx.bytes.begin() + static_cast<std::ptrdiff_t>(pos), take, dst);
        pos += take;
        return take;
    };
    ChannelStore st;
    st.allocate(400);
    st.target_events = 108;
    DecodeState ds;
    EXPECT_EQ(decode_logger_split(cfg, read, st, ds), SplitDecodeEnd::split_full);
    EXPECT_EQ(st.ctr_1000000, 108);
    // The next split continues in the stream; the cut-off sector is not decoded.
    st.clear();
    st.ctr_1000000 = 0;
    st.target_events = 300;
    ds.begin_split();
    EXPECT_EQ(decode_logger_split(cfg, read, st, ds), SplitDecodeEnd::end_of_data);
    EXPECT_EQ(st.ctr_1000000, 4 * 54);
    std::atomic<bool> cancel{true};
    ds.begin_split();
    st.ctr_1000000 = 0;
    EXPECT_EQ(decode_logger_split(cfg, read, st, ds, &cancel), SplitDecodeEnd::cancelled);
}

}  // namespace
}  // namespace vekt
