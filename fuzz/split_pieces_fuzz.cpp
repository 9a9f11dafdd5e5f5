// Decoding a split of a sector file in pieces on all cores against one pass over it: the first
// byte picks the layout (bits 0-1), the number of pieces (bits 2-4) and the sample the split
// starts at inside its first unit (bits 5-7); the rest is the data, from the first unit on. Both
// decodings must leave the same samples, cursor, end and notes; anything else stops the run.
#include <algorithm>
#include <memory>
#include <vector>

#include "input/decode_config.h"
#include "input/decoders.h"
#include "input/split_decoder.h"

namespace {

struct Result {
    vekt::ChannelStore st;
    vekt::DecodeState ds;
    vekt::SplitDecodeEnd end = vekt::SplitDecodeEnd::split_full;
};

Result decode(const vekt::DecodeConfig& cfg, const std::uint8_t* data, std::size_t size, std::int64_t first,
              std::int32_t room, int pieces) {
    using namespace vekt;
    Result r;
    r.st.allocate(room);
    r.st.target_events = room;
    r.ds.begin_split();
    const SplitSeek seek = seek_split(cfg, 0, first);
    const auto reader = [data, size](std::int64_t offset) -> ReadBytes {
        auto pos = std::make_shared<std::size_t>(static_cast<std::size_t>(offset));
        return [data, size, pos](std::uint8_t* dst, std::size_t k) {
            const std::size_t at = std::min(*pos, size), take = std::min(k, size - at);
            std::copy_n(data + at, take, dst);
            *pos += take;
            return take;
        };
    };
    const ReadBytes read = reader(seek.offset);
    if (pieces <= 1) {
        r.end = decode_logger_split(cfg, read, r.st, r.ds, nullptr, nullptr, seek.skip_samples);
    } else {
        r.end = decode_logger_split_on_all_cores(cfg, read, reader, 0, first, seek, {}, r.st, r.ds, nullptr, nullptr,
                                                 2 * decoder_samples_per_unit(cfg), pieces);
    }
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    if (size < 1) return 0;
    static constexpr DecoderKind kinds[] = {DecoderKind::sector_40130404, DecoderKind::twa, DecoderKind::sqa,
                                            DecoderKind::rwl};
    DecodeConfig cfg;
    cfg.kind = kinds[data[0] & 3];
    const int pieces = 2 + ((data[0] >> 2) & 7);
    const std::int64_t per_unit = decoder_samples_per_unit(cfg);
    const std::int64_t first = (data[0] >> 5) * per_unit / 8;
    ++data;
    --size;
    // Room for every sample of the data and as many again, so the data can end inside any piece.
    const std::int64_t units = static_cast<std::int64_t>(size / 512);
    const auto room = static_cast<std::int32_t>(std::clamp<std::int64_t>(2 * units * per_unit, 1, 1 << 16));
    const Result one = decode(cfg, data, size, first, room, 1);
    const Result cut = decode(cfg, data, size, first, room, pieces);
    if (cut.st.ctr_1000000 != one.st.ctr_1000000 || cut.end != one.end || cut.ds.end_of_data != one.ds.end_of_data ||
        cut.ds.audio_trigger_samples != one.ds.audio_trigger_samples ||
        cut.ds.sd_card_resets_count != one.ds.sd_card_resets_count ||
        cut.ds.sd_card_resets_detected != one.ds.sd_card_resets_detected || !(cut.st.graph_data == one.st.graph_data))
        __builtin_trap();
    return 0;
}
