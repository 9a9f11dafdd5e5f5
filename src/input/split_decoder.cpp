#include "input/split_decoder.h"

#include "input/decoders.h"
#include "input/file_families.h"
#include "store/parallel.h"
#include "store/zero_channels.h"

#include <algorithm>
#include <memory>
#include <vector>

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

// The recording markers, when none are known yet: the ones the layout gives, else bytes 10 and 11
// of the unit `u` (the split's first).
void take_unit_markers(const DecodeConfig& cfg, const std::uint8_t* u, DecodeState& ds) {
    if (ds.markers_known) return;
    ds.markers_known = true;
    const bool given = cfg.marker_a != 0 || cfg.marker_b != 0;
    ds.marker = given ? cfg.marker_a : u[10];
    ds.marker2 = given ? cfg.marker_b : u[11];
}

bool next_unit(const DecodeConfig& cfg, const ReadBytes& read, ChannelStore& st, DecodeState& ds) {
    const auto size = static_cast<std::size_t>(decoder_unit_bytes(cfg));
    if (!read_full(read, ds.unit_buffer, size)) return false;
    const std::uint8_t* u = ds.unit_buffer.data();
    if (!unit_passed_unchecked(cfg, ds) && !unit_continues(cfg, u[0])) return false;
    if (has_sector_markers(cfg.kind)) {
        take_unit_markers(cfg, u, ds);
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
                                   std::int64_t skip_samples, std::int64_t stop_at) {
    if (cfg.kind == DecoderKind::record) skip_samples = 0;
    if (cfg.kind == DecoderKind::none || decoder_unit_bytes(cfg) <= 0 ||
        (cfg.kind == DecoderKind::record && (cfg.byte_length < 5 || cfg.byte_length > 512))) {
        ds.end_of_data = true;
        return SplitDecodeEnd::end_of_data;
    }
    const std::int64_t stop = stop_at > 0 ? std::min<std::int64_t>(stop_at, st.target_events) : st.target_events;
    while (st.ctr_1000000 < stop) {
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

// Layouts of fixed 512-byte sectors whose decoder writes a unit's samples from its own bytes
// alone: a split of them can be cut anywhere between two units.
bool splits_decode_in_pieces(DecoderKind k) {
    switch (k) {
        case DecoderKind::sector_40130404:
        case DecoderKind::twa:
        case DecoderKind::sqa:
        case DecoderKind::rwl: return true;
        default: return false;
    }
}

namespace {

// The recording markers the split's first unit (at `offset`) sets when none are known yet, before
// the pieces start; false when that unit cannot be read.
bool take_markers(const DecodeConfig& cfg, const OpenAt& open_at, std::int64_t offset, DecodeState& ds) {
    if (ds.markers_known) return true;
    std::vector<std::uint8_t> head;
    const ReadBytes read = open_at(offset);
    if (!read || !read_full(read, head, 12)) return false;
    take_unit_markers(cfg, head.data(), ds);
    return true;
}

// A piece after the first: its own view of the split's store (its own cursor) and decoder state.
struct Piece {
    std::int64_t first = 0, stop = 0;  // split samples [first, stop)
    ReadBytes read;
    ChannelStore view;
    DecodeState ds;
    SplitDecodeEnd end = SplitDecodeEnd::split_full;
};

// Zeros what a piece wrote past the point where the split's data ended.
void drop_piece(ChannelStore& st, const Piece& p) {
    const std::int64_t te = st.target_events, n = p.view.ctr_1000000 - p.first;
    if (n <= 0) return;
    for (int c = 0; c < number_of_channels; ++c) {
        std::int32_t* a = st.graph_data.data() + c * te + p.first;
        if (any_nonzero(a, a + n)) std::fill_n(a, n, 0);
    }
}

}  // namespace

SplitDecodeEnd decode_logger_split_on_all_cores(const DecodeConfig& cfg, const ReadBytes& read, const OpenAt& open_at,
                                                std::int64_t data_start, std::int64_t first_sample, const SplitSeek& seek,
                                                std::span<const std::int64_t> non_data_units, ChannelStore& st,
                                                DecodeState& ds, const std::atomic<bool>* cancel,
                                                std::atomic<std::int64_t>* records, std::int64_t piece_samples, int pieces) {
    const auto whole = [&] { return decode_logger_split(cfg, read, st, ds, cancel, records, seek.skip_samples); };
    const std::int64_t per_unit = decoder_samples_per_unit(cfg), unit_bytes = decoder_unit_bytes(cfg);
    const std::int64_t te = st.target_events, start = st.ctr_1000000;
    if (!splits_decode_in_pieces(cfg.kind) || !non_data_units.empty() || !open_at || per_unit <= 0 || unit_bytes <= 0 ||
        piece_samples <= 0 || start != 0 || seek.skip_samples < 0 || seek.skip_samples >= per_unit ||
        static_cast<std::int64_t>(st.graph_data.size()) < te * number_of_channels)
        return whole();
    // Pieces begin where a unit begins: the first whole unit of the split, then whole units on.
    const std::int64_t first_whole = seek.skip_samples > 0 ? per_unit - seek.skip_samples : 0;
    const std::int64_t room = te - first_whole;
    const std::int64_t count = std::min<std::int64_t>(pieces > 0 ? pieces : worker_threads(), room / piece_samples);
    if (count < 2) return whole();
    if (!take_markers(cfg, open_at, seek.offset, ds)) return whole();
    std::vector<std::int64_t> bounds{0};
    for (std::int64_t k = 1; k < count; ++k) {
        const std::int64_t b = first_whole + room * k / count / per_unit * per_unit;
        if (b > bounds.back() && b < te) bounds.push_back(b);
    }
    bounds.push_back(te);
    std::vector<std::unique_ptr<Piece>> later;
    for (std::size_t k = 1; k + 1 < bounds.size(); ++k) {
        auto p = std::make_unique<Piece>();
        p->first = bounds[k];
        p->stop = bounds[k + 1];
        p->read = open_at(data_start + (first_sample + p->first) / per_unit * unit_bytes);
        if (!p->read) return whole();
        p->view.graph_data.borrow(st.graph_data.data(), st.graph_data.size());
        p->view.capacity_per_channel = st.capacity_per_channel;
        p->view.target_events = st.target_events;
        p->view.ctr_1000000 = static_cast<std::int32_t>(p->first);
        // The decoder state as the split starts, without the notes the caller's state may hold:
        // the join below adds each piece's own resets and triggers to the caller's.
        p->ds = ds;
        p->ds.sd_card_resets_detected = false;
        p->ds.sd_card_resets_count = 0;
        p->ds.audio_trigger_samples.clear();
        later.push_back(std::move(p));
    }
    SplitDecodeEnd end = SplitDecodeEnd::split_full;
    std::vector<std::function<void()>> tasks;
    tasks.push_back([&] { end = decode_logger_split(cfg, read, st, ds, cancel, records, seek.skip_samples, bounds[1]); });
    for (auto& p : later) {
        Piece* q = p.get();
        tasks.push_back([&cfg, cancel, records, q] {
            q->end = decode_logger_split(cfg, q->read, q->view, q->ds, cancel, records, 0, q->stop);
        });
    }
    parallel_invoke(std::move(tasks));
    // The pieces join in order while each filled its part; the first that did not ends the split.
    std::size_t k = 0;
    for (; k < later.size() && end == SplitDecodeEnd::split_full; ++k) {
        Piece& p = *later[k];
        ds.sd_card_resets_detected = ds.sd_card_resets_detected || p.ds.sd_card_resets_detected;
        ds.sd_card_resets_count += p.ds.sd_card_resets_count;
        ds.audio_trigger_samples.insert(ds.audio_trigger_samples.end(), p.ds.audio_trigger_samples.begin(),
                                        p.ds.audio_trigger_samples.end());
        ds.end_of_data = p.ds.end_of_data;
        st.ctr_1000000 = p.view.ctr_1000000;
        end = p.end;
    }
    for (; k < later.size(); ++k) drop_piece(st, *later[k]);
    return end;
}

}  // namespace vekt
