#include "input/split_decoder.h"

#include "input/decoders.h"

namespace vekt {

namespace {

bool read_full(const ReadBytes& read, std::vector<std::uint8_t>& buf, std::size_t n) {
    buf.resize(n);
    std::size_t got = 0;
    while (got < n) {
        const std::size_t r = read(buf.data() + got, n - got);
        if (r == 0) break;
        got += r;
    }
    return got == n;
}

// The 512-byte logger sectors carry the recording markers in bytes 10-11; the block files do not.
bool has_sector_markers(DecoderKind k) {
    switch (k) {
        case DecoderKind::cap:
        case DecoderKind::cat:
        case DecoderKind::ksa:
        case DecoderKind::orv:
        case DecoderKind::record:
        case DecoderKind::none: return false;
        default: return true;
    }
}

// First bytes of the units the ".orv" and ".ksa" files hold while their data last.
bool block_continues(DecoderKind k, std::uint8_t first) {
    if (k == DecoderKind::orv) return first == '9' || first == ':' || first == ';' || first == '<' || first == '=' || first == 255;
    if (k == DecoderKind::ksa) return first == '9' || first == ':' || first == ';' || first == '<' || first == 255;
    return true;
}

// Record layout: one record; false at the end of the valid data.
bool next_record(const DecodeConfig& cfg, const ReadBytes& read, ChannelStore& st, DecodeState& ds) {
    const auto len = static_cast<std::size_t>(cfg.byte_length);
    if (!read_full(read, ds.unit_buffer, len)) return false;
    const std::uint8_t first = ds.unit_buffer.front(), last = ds.unit_buffer.back();
    if (!ds.markers_known) {
        ds.markers_known = true;
        ds.marker = last;
        ds.marker2 = first;
    } else if (first != ds.marker2 || last != ds.marker) {
        if (++ds.marker_change >= ds.marker_change_allowed) return false;  // the GPS block or old data follows
        ds.marker = last;
    }
    translate_a_record_and_store(cfg, ds.unit_buffer, st, ds);
    const std::int64_t per_sector = 512 / cfg.byte_length;
    if (++ds.records_in_sector == per_sector) {
        ds.records_in_sector = 0;
        const std::size_t rest = 512 - static_cast<std::size_t>(per_sector) * len;
        if (!read_full(read, ds.unit_buffer, rest)) return false;
        get_and_store_light_battery_levels(cfg, ds.unit_buffer, st, ds);
    }
    return true;
}

bool next_unit(const DecodeConfig& cfg, const ReadBytes& read, ChannelStore& st, DecodeState& ds) {
    const auto size = static_cast<std::size_t>(decoder_unit_bytes(cfg));
    if (!read_full(read, ds.unit_buffer, size)) return false;
    const std::uint8_t* u = ds.unit_buffer.data();
    // The block after a ".orv" date block is skipped unread by the decoder, whatever it holds.
    const bool skipped = cfg.kind == DecoderKind::orv && ds.orv_skip_next_block;
    if (!skipped && !block_continues(cfg.kind, u[0])) return false;
    if (has_sector_markers(cfg.kind)) {
        if (!ds.markers_known) {
            ds.markers_known = true;
            const bool given = cfg.marker_a != 0 || cfg.marker_b != 0;
            ds.marker = given ? cfg.marker_a : u[10];
            ds.marker2 = given ? cfg.marker_b : u[11];
        }
        if (u[10] != ds.marker || u[11] != ds.marker2) return false;
    }
    decode_unit(cfg, ds.unit_buffer, st, ds);
    return true;
}

}  // namespace

SplitDecodeEnd decode_logger_split(const DecodeConfig& cfg, const ReadBytes& read, ChannelStore& st, DecodeState& ds,
                                   const std::atomic<bool>* cancel, std::atomic<std::int64_t>* records) {
    if (cfg.kind == DecoderKind::none || decoder_unit_bytes(cfg) <= 0 ||
        (cfg.kind == DecoderKind::record && (cfg.byte_length < 5 || cfg.byte_length > 512))) {
        ds.end_of_data = true;
        return SplitDecodeEnd::end_of_data;
    }
    while (st.ctr_1000000 < st.target_events) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return SplitDecodeEnd::cancelled;
        if (ds.end_of_data) return SplitDecodeEnd::end_of_data;
        const bool more = cfg.kind == DecoderKind::record ? next_record(cfg, read, st, ds) : next_unit(cfg, read, st, ds);
        if (!more) {
            ds.end_of_data = true;
            return SplitDecodeEnd::end_of_data;
        }
        if (records != nullptr) records->fetch_add(1, std::memory_order_relaxed);
    }
    return SplitDecodeEnd::split_full;
}

}  // namespace vekt
