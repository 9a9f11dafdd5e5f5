// Random bytes through every decoder: no crash, no undefined arithmetic (the test build runs the
// sanitizers) and no write outside the loaded split, whatever the units say.
#include <gtest/gtest.h>

#include <random>

#include "input/decoders.h"
#include "input/file_families.h"
#include "input/slow_sensor_interpolation.h"
#include "input/split_decoder.h"

namespace vekt {
namespace {

// Sends random settings and bytes through the decoders and watches the store for stray writes.
// every_layout builds the list of configurations, and the three tests put these through
// decode_unit directly, through decode_logger_split with a reader over a byte vector, and against
// stores that must be refused. Where writes are checked, the store is allocated larger than the
// split and filled with kSentinel, so a changed value past the split gives a stray write away. The
// random generators have fixed seeds and also feed every_layout, so a failure repeats, but one
// extra draw anywhere shifts the data of the cases after it.
constexpr std::int32_t kSentinel = 0x5EAD5EAD;

// Every decoder kind, and every family of the reader table with its own unit reader.
std::vector<DecodeConfig> every_layout(std::mt19937& rng) {
    // The family kind needs a table row to decode with, so the counting loop stops before it and
    // the second loop adds it once for each row that uses it. The configurations keep pointers
    // into the file_families() table, not copies of its rows.
    std::vector<std::pair<DecoderKind, const FileFamily*>> decoders;
    for (int k = 1; k < static_cast<int>(DecoderKind::family); ++k) decoders.emplace_back(static_cast<DecoderKind>(k), nullptr);
    for (const FileFamily& f : file_families())
        if (f.decoder == DecoderKind::family) decoders.emplace_back(DecoderKind::family, &f);
    std::vector<DecodeConfig> out;
    for (const auto& [kind, family] : decoders) {
        for (int variant = 0; variant < 8; ++variant) {
            DecodeConfig c;
            c.kind = kind;
            c.family = family;
            // True when the variant has the bit, otherwise in about one draw of four. Variant 5
            // (binary 101) surely sets bits 0 and 2. Two fields using the same bit draw
            // separately, so they can still differ.
            const auto bit = [&](int b) { return ((variant >> b) & 1) != 0 || (rng() & 3) == 0; };
            c.acc = bit(0); c.mag = bit(1); c.tmp = bit(2); c.prs = bit(0);
            c.anlg = bit(1); c.keller = bit(2); c.mag_speed_sensor = (rng() & 1) != 0;
            c.f60 = (rng() & 1) != 0; c.gps = (rng() & 1) != 0;
            c.fly_wire_loaded = (rng() & 1) != 0; c.fire_wire_tp = (rng() & 1) != 0;
            c.issue3b = bit(1); c.issue3f = bit(2);
            c.calc_pressure_on_load = bit(0); c.calc_mini_pressure_on_load = (rng() & 3) == 0;
            c.pebble_quilmar_dont_switch_mag_yz = (rng() & 1) != 0; c.digital_light_no_batt = (rng() & 1) != 0;
            c.graphene_sensor = (rng() & 1) != 0; c.dual_keller_mag_acc = (rng() & 1) != 0;
            // These options hang on the variant number rather than on chance, so each comes up for
            // every decoder: variant 4 gives orvena2 with orvena20_865Hz, variant 0 gives none of
            // them.
            c.orvena_remag = variant == 1; c.orvena_acc_only = variant == 2; c.orvena2 = variant >= 3;
            c.orvena20_865Hz = variant == 4; c.orvena20_acc_1000Hz = variant == 5; c.orvena_magwheel = variant == 6;
            // Picked without regard to the decoder kind, so a length may disagree with the layout
            // it is used for.
            const int lengths[] = {5, 13, 17, 19, 25, 27, 29, 30, 37, 4, 64};
            c.byte_length = lengths[rng() % std::size(lengths)];
            c.g_range_coeff = (rng() & 1) ? 0.012 : 0.000061;
            c.scale_acc_to_use = (rng() % 4 == 0) ? 0.0 : 9.81;
            c.global_sampling_freq = (rng() & 1) ? 20 : 200;
            // Calibration words straight from the random stream, as a corrupt header would give.
            auto& b085 = c.calibration.bmp085;
            b085.pressure_AC1 = static_cast<std::int16_t>(rng()); b085.pressure_AC2 = static_cast<std::int16_t>(rng());
            b085.pressure_AC3 = static_cast<std::int16_t>(rng()); b085.pressure_AC4 = static_cast<std::uint16_t>(rng());
            b085.pressure_AC5 = static_cast<std::uint16_t>(rng()); b085.pressure_AC6 = static_cast<std::uint16_t>(rng());
            b085.pressure_B1 = static_cast<std::int16_t>(rng()); b085.pressure_B2 = static_cast<std::int16_t>(rng());
            // The remainder keeps pressure_MD at 0, 1 or 2, so zero turns up in about a third of
            // the configurations; 16 random bits would hardly ever give it. dig_P1 below is forced
            // to zero about half the time.
            b085.pressure_MC = static_cast<std::int16_t>(rng()); b085.pressure_MD = static_cast<std::int16_t>(rng() % 3);
            b085.pressure_factory_values_good = true;
            auto& b280 = c.calibration.bmp280;
            b280.dig_T1 = static_cast<std::uint16_t>(rng()); b280.dig_T2 = static_cast<std::int16_t>(rng());
            b280.dig_T3 = static_cast<std::int16_t>(rng()); b280.dig_P1 = static_cast<std::uint16_t>(rng() % 2 ? rng() : 0);
            b280.dig_P2 = static_cast<std::int16_t>(rng()); b280.dig_P6 = static_cast<std::int16_t>(rng());
            b280.dig_P9 = static_cast<std::int16_t>(rng());
            for (auto& w : c.calibration.ms5.mini_pressure_C) w = rng() & 0xffff;
            auto& d = c.calibration.dps310;
            // The cast comes before the subtraction because rng() is unsigned and would wrap below
            // zero. The results span -524288 to 524287, and -2048 to 2047 for c0.
            d.c00 = static_cast<std::int32_t>(rng() % 1048576) - 524288; d.c10 = static_cast<std::int32_t>(rng() % 1048576) - 524288;
            d.c30 = static_cast<std::int16_t>(rng()); d.c0 = static_cast<std::int32_t>(rng() % 4096) - 2048;
            c.keller_sensor_range = 100;
            out.push_back(c);
        }
    }
    return out;
}

TEST(DecoderGarbage, RandomUnitsStayInsideTheSplit) {
    std::mt19937 rng(20261213);
    const std::vector<DecodeConfig> configs = every_layout(rng);
    std::vector<std::uint8_t> unit(512);
    for (const DecodeConfig& cfg : configs) {
        for (const std::int32_t n : {1, 37, 100, 541}) {
            ChannelStore st;
            st.allocate(n + 64);  // room after the split that must stay untouched
            st.target_events = n;
            std::fill(st.graph_data.begin(), st.graph_data.end(), kSentinel);
            DecodeState ds;
            int guard = 0;
            // A unit may yield no sample at all, so the guard ends the loop after 4 * n + 10 units
            // (14 for n = 1). A split left partly filled is not a failure.
            while (st.ctr_1000000 < n && guard++ < 4 * n + 10) {
                for (auto& b : unit) b = static_cast<std::uint8_t>(rng());
                // Chance alone would start about 2 % of the units with one of these five
                // characters; this raises it to roughly a fifth.
                if (rng() % 5 == 0) unit[0] = static_cast<std::uint8_t>(":9<=;"[rng() % 5]);
                // About one unit in seven is cut to 0 to 511 bytes, the empty unit included.
                const std::size_t len = rng() % 7 == 0 ? rng() % 512 : 512;
                const std::int32_t before = st.ctr_1000000;
                const std::int32_t got = decode_unit(cfg, std::span(unit).first(len), st, ds);
                // The returned count must match the advance of the counter, and the counter must
                // stop at n even when a unit holds more samples than the split has left.
                ASSERT_EQ(st.ctr_1000000, before + got);
                ASSERT_LE(st.ctr_1000000, n);
                if (cfg.kind == DecoderKind::record && rng() % 20 == 0)
                    get_and_store_light_battery_levels(cfg, std::span(unit).first(rng() % 40), st, ds);
            }
            // Runs on whatever was decoded, so it may meet sentinels in an unfilled split. The
            // scan below covers its writes too.
            interpolate_undersampled_channels(cfg, st);
            const std::size_t inside = static_cast<std::size_t>(number_of_channels) * static_cast<std::size_t>(n);
            for (std::size_t i = inside; i < st.graph_data.size(); ++i)
                ASSERT_EQ(st.graph_data[i], kSentinel) << "layout " << static_cast<int>(cfg.kind) << " n " << n << " at " << i;
        }
    }
}

TEST(DecoderGarbage, RandomStreamsThroughTheSplitDriver) {
    std::mt19937 rng(99);
    for (const DecodeConfig& cfg : every_layout(rng)) {
        std::vector<std::uint8_t> stream(3000 + rng() % 3000);
        for (auto& b : stream) b = static_cast<std::uint8_t>(rng());
        std::size_t pos = 0;
        // Hands out what is left when less than k bytes remain, then 0, which is how the driver
        // learns that the stream has ended.
        const ReadBytes read = [&](std::uint8_t* dst, std::size_t k) {
            const std::size_t take = std::min(k, stream.size() - pos);
            std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(pos), take, dst);
            pos += take;
            return take;
        };
        ChannelStore st;
        st.allocate(700);
        st.target_events = 600;
        std::fill(st.graph_data.begin(), st.graph_data.end(), kSentinel);
        DecodeState ds;
        const SplitDecodeEnd end = decode_logger_split(cfg, read, st, ds);
        // Nothing here asks for a stop, so the driver must end for another reason than cancelling.
        EXPECT_NE(end, SplitDecodeEnd::cancelled);
        ASSERT_LE(st.ctr_1000000, 600);
        for (std::size_t i = static_cast<std::size_t>(number_of_channels) * 600; i < st.graph_data.size(); ++i)
            ASSERT_EQ(st.graph_data[i], kSentinel);
    }
}

// Two states are refused with a count of 0: a split larger than the array, then a negative sample
// counter with a split size that fits.
TEST(DecoderGarbage, StoresThatCannotTakeTheSplitAreLeftAlone) {
    std::mt19937 rng(7);
    std::vector<std::uint8_t> unit(512);
    for (auto& b : unit) b = static_cast<std::uint8_t>(rng());
    for (const DecodeConfig& cfg : every_layout(rng)) {
        ChannelStore st;
        st.allocate(10);
        st.target_events = 20;  // larger than the array
        DecodeState ds;
        EXPECT_EQ(decode_unit(cfg, unit, st, ds), 0);
        st.target_events = 10;
        st.ctr_1000000 = -5;
        EXPECT_EQ(decode_unit(cfg, unit, st, ds), 0);
    }
}

}  // namespace
}  // namespace vekt
