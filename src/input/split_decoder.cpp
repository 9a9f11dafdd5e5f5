#include "input/split_decoder.h"

#include "input/decoders.h"
#include "input/file_families.h"

#include <algorithm>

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

// The 512-byte logger sectors carry the recording markers in bytes 10-11; the families with their
// own unit reader (the block files among them) do not.
bool has_sector_markers(DecoderKind k) {
    switch (k) {
        case DecoderKind::family:
        case DecoderKind::record:
        case DecoderKind::none: return false;
        default: return true;
    }
}

// Whether the unit whose first byte is `first` still belongs to the data.
bool unit_continues(const DecodeConfig& cfg, std::uint8_t first) {
    if (cfg.kind != DecoderKind::family || cfg.family == nullptr || cfg.family->units.continues == nullptr) return true;
    return cfg.family->units.continues(first);
}

// Whether the next unit goes to the decoder unchecked, whatever its first byte.
bool unit_passed_unchecked(const DecodeConfig& cfg, const DecodeState& ds) {
    if (cfg.kind != DecoderKind::family || cfg.family == nullptr) return false;
    const auto passed = cfg.family->units.passed_unchecked;
    return passed != nullptr && passed(ds);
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
    if (!unit_passed_unchecked(cfg, ds) && !unit_continues(cfg, u[0])) return false;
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

// Keeps, of the entries a unit of `unit_samples` samples appended to a per-sample side list
// (`width` entries per sample), those of samples [skip, skip + take) only.
template <class T>
void keep_unit_entries(std::vector<T>& list, std::size_t before, std::int64_t unit_samples, std::int64_t skip,
                       std::int64_t take, std::size_t width) {
    if (list.size() == before) return;  // this layout keeps no such list
    const std::size_t unit = std::min(list.size(), static_cast<std::size_t>(unit_samples) * width);
    const std::size_t first = list.size() - unit;
    const std::size_t from = std::min(list.size(), first + static_cast<std::size_t>(skip) * width);
    const std::size_t to = std::min(list.size(), from + static_cast<std::size_t>(take) * width);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(to), list.end());
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(first), list.begin() + static_cast<std::ptrdiff_t>(from));
}

// The split's first unit when its first `skip` samples belong to the previous split. The unit is
// decoded whole into a scratch store of one unit and only its samples from `skip` on are moved
// into the split: a decoder writes only what fits, so decoding it into a split with less room
// left than the unit holds (a short last split) would lose the very samples the split wants.
// Side lists and audio-trigger positions are trimmed to the samples kept.
// `got`: the samples the unit held.
bool first_unit_skipping(const DecodeConfig& cfg, const ReadBytes& read, ChannelStore& st, DecodeState& ds,
                         std::int64_t skip, std::int64_t& got) {
    const std::int64_t per_unit = std::max(1, decoder_samples_per_unit(cfg));
    ChannelStore unit;
    unit.allocate(per_unit);
    unit.target_events = static_cast<std::int32_t>(per_unit);
    const std::size_t triggers = ds.audio_trigger_samples.size();
    const std::size_t k1 = ds.dual_keller_1.size(), k2 = ds.dual_keller_2.size();
    const std::size_t t1 = ds.dual_kellerT_1.size(), t2 = ds.dual_kellerT_2.size();
    const std::size_t f1 = ds.flywire1.size(), f2 = ds.flywire2.size();
    if (!next_unit(cfg, read, unit, ds)) return false;
    got = unit.ctr_1000000;
    const std::int64_t base = st.ctr_1000000;
    const std::int64_t take = std::clamp<std::int64_t>(got - skip, 0, st.target_events - base);
    const std::int64_t stride = st.target_events;
    if (take > 0 && static_cast<std::int64_t>(st.graph_data.size()) >= stride * number_of_channels) {
        for (int c = 0; c < number_of_channels; ++c) {
            const std::int32_t* from = unit.channel(c) + skip;
            // The split starts cleared: a channel the unit left at zero is already as it should
            // be, and copying its zeros would take memory for every channel the layout lacks.
            if (std::all_of(from, from + take, [](std::int32_t v) { return v == 0; })) continue;
            std::copy(from, from + take, st.graph_data.data() + c * stride + base);
        }
        st.ctr_1000000 = static_cast<std::int32_t>(base + take);
    }
    // Triggers noted at unit positions before `skip` belong to the previous split.
    auto& trig = ds.audio_trigger_samples;
    std::vector<std::int64_t> kept(trig.begin(), trig.begin() + static_cast<std::ptrdiff_t>(triggers));
    for (std::size_t k = triggers; k < trig.size(); ++k)
        if (trig[k] >= skip && trig[k] < skip + take) kept.push_back(base + trig[k] - skip);
    trig.swap(kept);
    keep_unit_entries(ds.dual_keller_1, k1, got, skip, take, 1);
    keep_unit_entries(ds.dual_keller_2, k2, got, skip, take, 1);
    keep_unit_entries(ds.dual_kellerT_1, t1, got, skip, take, 1);
    keep_unit_entries(ds.dual_kellerT_2, t2, got, skip, take, 1);
    keep_unit_entries(ds.flywire1, f1, got, skip, take, 3);
    keep_unit_entries(ds.flywire2, f2, got, skip, take, 3);
    return true;
}

}  // namespace

SplitSeek seek_split(const DecodeConfig& cfg, std::int64_t data_start, std::int64_t first_sample,
                     std::span<const std::int64_t> non_data_units) {
    SplitSeek s;
    first_sample = std::max<std::int64_t>(0, first_sample);
    if (cfg.kind == DecoderKind::record) {
        // Records are packed 512 div byte_length to a sector; the rest of a sector is trailer.
        const std::int64_t per_sector = std::max(1, 512 / std::max(1, cfg.byte_length));
        s.records_in_sector = first_sample % per_sector;
        s.offset = data_start + (first_sample / per_sector) * 512 + s.records_in_sector * cfg.byte_length;
        return s;
    }
    const std::int64_t per_unit = std::max(1, decoder_samples_per_unit(cfg));
    const std::int64_t unit = first_sample / per_unit;
    // Non-data units sitting before data unit `unit` (those after at most `unit` data units).
    std::int64_t gaps = 0;
    for (std::int64_t before : non_data_units) {
        if (before > unit) break;
        ++gaps;
    }
    s.offset = data_start + (unit + gaps) * decoder_unit_bytes(cfg);
    s.skip_samples = first_sample % per_unit;
    return s;
}

SplitDecodeEnd decode_logger_split(const DecodeConfig& cfg, const ReadBytes& read, ChannelStore& st, DecodeState& ds,
                                   const std::atomic<bool>* cancel, std::atomic<std::int64_t>* records,
                                   std::int64_t skip_samples) {
    if (cfg.kind == DecoderKind::record) skip_samples = 0;
    if (cfg.kind == DecoderKind::none || decoder_unit_bytes(cfg) <= 0 ||
        (cfg.kind == DecoderKind::record && (cfg.byte_length < 5 || cfg.byte_length > 512))) {
        ds.end_of_data = true;
        return SplitDecodeEnd::end_of_data;
    }
    while (st.ctr_1000000 < st.target_events) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return SplitDecodeEnd::cancelled;
        if (ds.end_of_data) return SplitDecodeEnd::end_of_data;
        bool more = false;
        if (cfg.kind == DecoderKind::record) {
            more = next_record(cfg, read, st, ds);
        } else if (skip_samples > 0) {
            std::int64_t got = 0;
            more = first_unit_skipping(cfg, read, st, ds, skip_samples, got);
            skip_samples = std::max<std::int64_t>(0, skip_samples - got);
        } else {
            more = next_unit(cfg, read, st, ds);
        }
        if (!more) {
            ds.end_of_data = true;
            return SplitDecodeEnd::end_of_data;
        }
        if (records != nullptr) records->fetch_add(1, std::memory_order_relaxed);
    }
    return SplitDecodeEnd::split_full;
}

}  // namespace vekt
