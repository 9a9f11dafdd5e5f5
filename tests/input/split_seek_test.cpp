// Seeking into the middle of a logger file: the decoding of a split that starts at any sample of
// the file gives the same values as decoding the file from its start, for every layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <utility>
#include <vector>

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

ReadBytes reader_at(const fixtures::LoggerFixture& fx, std::size_t& pos) {
    return [&fx, &pos](std::uint8_t* dst, std::size_t k) {
        const std::size_t take = std::min(k, fx.bytes.size() - std::min(pos, fx.bytes.size()));
        std::copy_n(fx.bytes.begin() + static_cast<std::ptrdiff_t>(pos), take, dst);
        pos += take;
        return take;
    };
}

ChannelStore decode_from(const fixtures::LoggerFixture& fx, const DecodeConfig& cfg, std::int64_t first_sample,
                         std::int32_t room) {
    ChannelStore st;
    st.allocate(room);
    st.target_events = room;
    const SplitSeek seek = seek_split(cfg, fx.first_data_offset, first_sample);
    std::size_t pos = static_cast<std::size_t>(seek.offset);
    DecodeState ds;
    ds.begin_split();
    ds.records_in_sector = seek.records_in_sector;
    decode_logger_split(cfg, reader_at(fx, pos), st, ds, nullptr, nullptr, seek.skip_samples);
    return st;
}

TEST(SplitSeek, EveryLayoutStartsAtTheRequestedSample) {
    for (fixtures::FixtureOptions options : fixtures::all_fixture_options()) {
        SCOPED_TRACE(options.name);
        options.data_units = 8;
        options.orv_date_block = false;
        options.ksa_date_sector = false;
        const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(options);
        const DecodeConfig cfg = decode_config_from_layout(input_of(fx), 1.0, false, false);
        const auto n = static_cast<std::int32_t>(fx.written_samples);
        const ChannelStore whole = decode_from(fx, cfg, 0, n + 500);
        ASSERT_EQ(whole.ctr_1000000, n);
        const std::int64_t per_unit = cfg.kind == DecoderKind::record ? 512 / cfg.byte_length : fx.samples_per_unit;
        for (const std::int64_t first : {std::int64_t{1}, per_unit - 1, per_unit, 2 * per_unit + 5, 3 * per_unit + per_unit / 2}) {
            if (first <= 0 || first >= n) continue;
            const ChannelStore part = decode_from(fx, cfg, first, n + 500);
            ASSERT_EQ(part.ctr_1000000, n - first) << "first sample " << first;
            for (const int c : {0, 1, 2, 3}) {
                for (std::int64_t k = 0; k < n - first; ++k)
                    ASSERT_EQ(part.at(c, k), whole.at(c, first + k)) << "first " << first << " channel " << c << " k " << k;
            }
        }
        // A split with less room than one unit (a short last split) that starts inside a unit
        // still gets the samples from its first one on, although a decoder writes only what fits.
        if (cfg.kind == DecoderKind::record) continue;  // records are sought exactly
        const std::int64_t first = 2 * per_unit + per_unit / 2;
        for (const std::int32_t room : {1, 3, static_cast<std::int32_t>(per_unit / 2 - 1)}) {
            if (room < 1) continue;
            const ChannelStore part = decode_from(fx, cfg, first, room);
            ASSERT_EQ(part.ctr_1000000, room);
            for (const int c : {0, 1, 2})
                for (std::int64_t k = 0; k < room; ++k)
                    ASSERT_EQ(part.at(c, k), whole.at(c, first + k)) << "room " << room << " channel " << c << " k " << k;
        }
    }
}

// The worked offsets of the split rule's seek. Record layout, 30-byte records, split size
// 1,000,000, split 3: the sector at byte 1024 + 58,823 x 512 = 30,118,400, nine records into it.
// ORV without model flags (30 samples a block), split size 999,960, split 2 (first sample
// 499,980): block 16,666 at byte 256 + 16,666 x 256 = 4,266,752, nothing to skip.
TEST(SplitSeek, WorkedOffsets) {
    DecodeConfig rec;
    rec.kind = DecoderKind::record;
    rec.byte_length = 30;
    const SplitSeek r = seek_split(rec, 1024, 1000000);
    EXPECT_EQ(r.records_in_sector, 9);
    EXPECT_EQ(r.offset - r.records_in_sector * 30, 30118400);
    EXPECT_EQ(r.skip_samples, 0);

    InputState orv_file;
    orv_file.flags.orv_file = true;
    const DecodeConfig orv = decode_config_from_layout(orv_file, 1.0, false, false);
    ASSERT_EQ(decoder_samples_per_unit(orv), 30);
    const SplitSeek o = seek_split(orv, 256, 499980);
    EXPECT_EQ(o.offset, 4266752);
    EXPECT_EQ(o.skip_samples, 0);

    // Without the rounding (CAP, 40 a sector, no header), split 4 of 1,000,000 starts at
    // 1,500,000 exactly: sector 37,500 and nothing skipped; split 2 of 999,990 at 499,995:
    // sector 12,499, 35 samples into it.
    InputState cap_file;
    cap_file.flags.cap_file = true;
    const DecodeConfig cap = decode_config_from_layout(cap_file, 1.0, false, false);
    EXPECT_EQ(seek_split(cap, 0, 1500000).offset, 37500 * 512);
    const SplitSeek c = seek_split(cap, 0, 499995);
    EXPECT_EQ(c.offset, 12499 * 512);
    EXPECT_EQ(c.skip_samples, 35);
}

// Record layout of 30-byte records (17 to a sector): split 4 of a file split by 1,000,000 starts
// at sample 1,500,000, i.e. sector 88,235, record 5 of it.
TEST(SplitSeek, RecordLayoutKeepsTheCarryOfTheHalfSplit) {
    DecodeConfig cfg;
    cfg.kind = DecoderKind::record;
    cfg.byte_length = 30;
    const SplitSeek s = seek_split(cfg, 1024, 1500000);
    EXPECT_EQ(s.records_in_sector, 1500000 % 17);
    EXPECT_EQ(s.offset, 1024 + (1500000 / 17) * 512 + (1500000 % 17) * 30);
    EXPECT_EQ((s.offset - 1024) / 512 * 17 + ((s.offset - 1024) % 512) / 30, 1500000);
}


// ---- A split decoded in pieces on all cores --------------------------------------------------

struct Decoded {
    ChannelStore st;
    DecodeState ds;
    SplitDecodeEnd end = SplitDecodeEnd::split_full;
};

// The split of `room` samples from file sample `first` of `bytes`, in one pass or in `pieces`
// pieces of at least two units. `noted`: the decoder state comes in already holding notes (two
// resets, a trigger at sample 0), which the decoding adds to.
Decoded decode_split_of(const std::vector<std::uint8_t>& bytes, std::int64_t data_start, const DecodeConfig& cfg,
                        std::int64_t first, std::int32_t room, int pieces, bool noted = false) {
    Decoded d;
    d.st.allocate(room);
    d.st.target_events = room;
    const SplitSeek seek = seek_split(cfg, data_start, first);
    d.ds.begin_split();
    if (noted) {
        d.ds.sd_card_resets_detected = true;
        d.ds.sd_card_resets_count = 2;
        d.ds.audio_trigger_samples.push_back(0);
    }
    const auto reader = [&bytes](std::int64_t offset) -> ReadBytes {
        auto pos = std::make_shared<std::size_t>(static_cast<std::size_t>(offset));
        return [&bytes, pos](std::uint8_t* dst, std::size_t k) {
            const std::size_t at = std::min(*pos, bytes.size()), take = std::min(k, bytes.size() - at);
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), take, dst);
            *pos += take;
            return take;
        };
    };
    const ReadBytes read = reader(seek.offset);
    if (pieces <= 1) {
        d.end = decode_logger_split(cfg, read, d.st, d.ds, nullptr, nullptr, seek.skip_samples);
    } else {
        d.end = decode_logger_split_on_all_cores(cfg, read, reader, data_start, first, seek, {}, d.st, d.ds, nullptr,
                                                 nullptr, 2 * decoder_samples_per_unit(cfg), pieces);
    }
    return d;
}

// Cut into four pieces, a split holds what one pass over it holds (every channel, the cursor, the
// end, the resets and audio triggers noted), for every layout whose splits are cut: from the
// file's start or inside a unit, when the split ends before the data, with them, or after them,
// where a unit with other markers ends the data (old recordings after it must not come in), and
// where the file is cut inside a unit.
TEST(SplitPieces, EachCutLayoutDecodesAsInOnePass) {
    int layouts = 0;
    for (fixtures::FixtureOptions options : fixtures::all_fixture_options()) {
        options.data_units = 20;
        options.audio_trigger_unit = 15;
        options.reset_unit = 9;
        options.orv_date_block = options.ksa_date_sector = false;
        options.keep_truth = false;
        const fixtures::LoggerFixture base = fixtures::make_logger_fixture(options);
        const DecodeConfig cfg = decode_config_from_layout(input_of(base), 1.0, false, false);
        if (!splits_decode_in_pieces(cfg.kind)) continue;
        ++layouts;
        SCOPED_TRACE(options.name);
        const std::int64_t per_unit = decoder_samples_per_unit(cfg), n = base.written_samples;
        // An older recording after the unit that ends the data: its units have the markers.
        std::vector<std::uint8_t> old_after = base.bytes;
        old_after.insert(old_after.end(), base.bytes.begin() + base.first_data_offset,
                         base.bytes.begin() + base.first_data_offset + 6 * 512);
        fixtures::FixtureOptions cut = options;
        cut.end_unit = false;
        cut.trailing_bytes = 100;
        const fixtures::LoggerFixture cut_file = fixtures::make_logger_fixture(cut);
        const std::pair<const char*, const std::vector<std::uint8_t>*> files[] = {
            {"data then an end unit", &base.bytes}, {"an older recording after the end", &old_after},
            {"the file cut inside a unit", &cut_file.bytes}};
        for (const auto& [what, bytes] : files) {
            for (const std::int64_t first : {std::int64_t{0}, per_unit, 5 * per_unit + 7}) {
                const std::int64_t left = n - first;
                for (const std::int64_t room : {left - 3 * per_unit - 10, left, 2 * left}) {
                    SCOPED_TRACE(std::string(what) + ", first " + std::to_string(first) + ", room " + std::to_string(room));
                    const auto r = static_cast<std::int32_t>(room);
                    const Decoded one = decode_split_of(*bytes, base.first_data_offset, cfg, first, r, 1);
                    const Decoded four = decode_split_of(*bytes, base.first_data_offset, cfg, first, r, 4);
                    ASSERT_EQ(four.st.ctr_1000000, one.st.ctr_1000000);
                    EXPECT_EQ(four.end, one.end);
                    EXPECT_EQ(four.ds.end_of_data, one.ds.end_of_data);
                    EXPECT_EQ(four.ds.audio_trigger_samples, one.ds.audio_trigger_samples);
                    EXPECT_EQ(four.ds.sd_card_resets_count, one.ds.sd_card_resets_count);
                    EXPECT_EQ(four.ds.sd_card_resets_detected, one.ds.sd_card_resets_detected);
                    if (four.st.graph_data == one.st.graph_data) continue;
                    for (int c = 0; c < number_of_channels; ++c) {
                        const std::int32_t *a = four.st.channel(c), *b = one.st.channel(c);
                        const auto at = std::mismatch(a, a + room, b).first - a;
                        ASSERT_EQ(at, room) << "channel " << c << " differs from sample " << at;
                    }
                }
            }
        }
        // The trigger and the reset were in the split decoded from the start.
        const Decoded whole = decode_split_of(base.bytes, base.first_data_offset, cfg, 0, static_cast<std::int32_t>(n), 4);
        EXPECT_EQ(whole.ds.audio_trigger_samples.size(), 1u);
        EXPECT_GE(whole.ds.sd_card_resets_count, 1);
        // Notes the state already held are kept once, the pieces' own added to them.
        const Decoded noted_one = decode_split_of(base.bytes, base.first_data_offset, cfg, 0, static_cast<std::int32_t>(n), 1, true);
        const Decoded noted_four = decode_split_of(base.bytes, base.first_data_offset, cfg, 0, static_cast<std::int32_t>(n), 4, true);
        EXPECT_EQ(noted_four.ds.audio_trigger_samples, noted_one.ds.audio_trigger_samples);
        EXPECT_EQ(noted_four.ds.sd_card_resets_count, noted_one.ds.sd_card_resets_count);
    }
    EXPECT_GE(layouts, 4);
}

}  // namespace
}  // namespace vekt
