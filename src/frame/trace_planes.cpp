/*
 * Turns the integer samples of the channel store into float planes for drawing, computing a plane
 * when it is asked for. allocate() sizes the storage, attach() stores the source and settings and
 * clears the current marks, and bring_up_to_date() then has build_slot() fill a plane that is not
 * current. Builders write the storage and mark_built() records the result, dropping the min/max
 * summary made from older values. Two marks per slot carry the state: current_ says the plane
 * matches the source, written_ says its memory may hold something other than zero.
 * prepare_planes() builds several planes in parallel, and the transfer functions near the end
 * compute groups at once, apart from the last, which only attaches.
 */
#include "frame/trace_planes.h"
#include "frame/trace_plane_prepare.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <sys/mman.h>

#include "store/parallel.h"
#include "store/zero_channels.h"

namespace vekt {

namespace {

// One row of the table below: plane value = channel value / divisor, so a raw 2048 over 4096
// becomes 0.5.
struct PlaneSource {
    int plane;
    int channel;
    double divisor;
};

// Planes that are one channel over a divisor. The others (magnetometer with offsets, angles,
// vector sums, turning points) have their own refreshes.
constexpr PlaneSource plane_sources[] = {
    {0, 0, 4096},    {1, 1, 4096},     {2, 2, 4096},     {6, 14, 4096},    {7, 15, 4096},    {8, 16, 4096},
    {9, 108, 4096},  {10, 109, 4096},  {11, 110, 4096},  {12, 6, 100},     {13, 7, 1000},    {14, 32, 1000},
    {15, 9, 4096},   {16, 111, 4096},  {17, 28, 4096},   {18, 65, 4096},   {19, 57, 4096},   {20, 128, 4096},
    {21, 47, 4096},  {22, 66, 4096},   {29, 156, 1000},  {30, 82, 1000},   {31, 8, 4096},    {32, 141, 4096},
    {33, 161, 1},    {34, 38, 4096},   {35, 163, 4096},  {36, 164, 4096},  {37, 165, 4096},  {38, 166, 4096},
    {39, 167, 4096}, {40, 168, 4096},  {41, 169, 4096},  {42, 130, 4096},  {43, 131, 4096},  {44, 132, 4096},
    {49, 171, 1000}, {51, 158, 4096},  {52, 159, 4096},  {53, 39, 4096},   {54, 162, 4096},  {55, 170, 4096},
    {56, 173, 1000}, {57, 174, 1000},  {58, 175, 100},   {59, 176, 1000},  {60, 177, 1000},  {62, 146, 65536},
};

// Asks for 2 MiB pages on fresh plane storage before it is first written. A plane of a million
// samples is 4 MB: in 4 KiB pages that is a thousand page faults, which cost more than computing
// the plane. Only whole huge pages inside the block are advised.
void advise_huge_pages(void* data, std::size_t bytes) {
    constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
    // Blocks under 4 MiB are left alone. From that size on, a block holds at least one whole 2 MiB
    // page wherever it starts.
    if (data == nullptr || bytes < 2 * huge) return;
    // Rounds the start up and the end down to 2 MiB. A block from 0x300000 to 0x900000 gives
    // 0x400000 to 0x800000, so memory outside the block is not advised.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(huge - 1);
    // Only a hint: the result is ignored because a refusal changes the page size and not the
    // contents.
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// The precondition of the builders. They write target_events samples from the start of a plane
// without checking, so a split longer than the stride would run into the next plane. The flag
// table is not looked at here; code that fills it tests that separately.
bool ready(const TracePlanes& tp, const ChannelStore& store) {
    return tp.stride > 0 && !tp.graph_data_d.empty() && store.target_events > 0 &&
           store.target_events <= tp.stride && !store.graph_data.empty();
}

std::int64_t samples(const ChannelStore& store) { return store.target_events; }

// Samples per block when a plane is computed on all cores (each sample on its own, so the values
// do not depend on the blocks).
constexpr std::int64_t plane_block = 1 << 16;

// Fills a plane from its table row. It does not mark the plane built, which is left to the caller
// and has to come afterwards: the test of was_written below needs the state from before this pass.
void channel_plane(TracePlanes& tp, const ChannelStore& store, const PlaneSource& ps) {
    const std::int32_t* c = store.channel(ps.channel);
    float* y = tp.raw_plane(ps.plane);
    // A channel that holds nothing is a plane of zeros, which a plane never written already is:
    // neither the channel's pages nor the plane's are touched for it.
    if (channel_holds_nothing(store, ps.channel)) {
        // The plane still holds values of an earlier pass, so here the zeros have to be written.
        if (tp.was_written(ps.plane)) std::fill_n(y, samples(store), 0.f);
        return;
    }
    // One division here replaces one per sample. The product is formed in double and narrowed to
    // float only at the end.
    const double inv = 1.0 / ps.divisor;
    parallel_blocks(samples(store), plane_block, [&](std::int64_t a, std::int64_t b) {
        for (std::int64_t i = a; i < b; ++i) y[i] = static_cast<float>(c[i] * inv);
    });
}

// A plane without a table row is left untouched, so a caller that needs zeros there must write
// them itself.
void refresh_one(TracePlanes& tp, const ChannelStore& store, int plane) {
    for (const auto& ps : plane_sources)
        if (ps.plane == plane) channel_plane(tp, store, ps);
}

// Fills two neighbouring planes, p0 from ch0 and p0 + 1 from ch1, with the same divisor and the
// same plot. With div = 500 a raw 45000 is 90 degrees, drawn as 0.25 of a turn, or as a cosine of
// about 0.
void angle_planes(TracePlanes& tp, const ChannelStore& store, int p0, int ch0, int ch1, double div, bool cosine) {
    const int chans[2] = {ch0, ch1};
    for (int k = 0; k < 2; ++k) {
        const std::int32_t* c = store.channel(chans[k]);
        float* y = tp.raw_plane(p0 + k);
        parallel_blocks(samples(store), plane_block, [&](std::int64_t from, std::int64_t to) {
            for (std::int64_t i = from; i < to; ++i) {
                const double a = c[i] / div;  // degrees
                // The cosine plot takes the cosine of the angle itself, so degrees become radians.
                y[i] = static_cast<float>(cosine ? std::cos(a * 0.017453292519943295) : a / 360.0);
            }
        });
    }
}

// Length of the vector in channels c0, c0 + 1 and c0 + 2, which must lie next to each other. An
// axis switched off gets factor 0 and drops out: raw values 4096, 0, 4096 give about 1.414 with x
// and z on, 1 with x alone, and 0 with no axis on.
void vector_sum_plane(TracePlanes& tp, const ChannelStore& store, const TraceFeedSettings& s, int plane, int c0) {
    const std::int32_t* x = store.channel(c0);
    const std::int32_t* yv = store.channel(c0 + 1);
    const std::int32_t* z = store.channel(c0 + 2);
    const double fx = s.acc_vec_sum_consists_x_val ? 1 : 0, fy = s.acc_vec_sum_consists_y_val ? 1 : 0,
                 fz = s.acc_vec_sum_consists_z_val ? 1 : 0;
    float* out = tp.raw_plane(plane);
    parallel_blocks(samples(store), plane_block, [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t i = from; i < to; ++i) {
            const double a = x[i] / 4096.0, b = yv[i] / 4096.0, c = z[i] / 4096.0;
            out[i] = static_cast<float>(std::sqrt(fx * a * a + fy * b * b + fz * c * c));
        }
    });
}


// Plane 46 first receives the vector sum of channels 14 to 16. With the power trace on, the same
// plane is then overwritten by the power, so it holds one or the other according to the settings.
void acc_sm_vecsum_plane(TracePlanes& tp, const ChannelStore& store, const TraceFeedSettings& s) {
    vector_sum_plane(tp, store, s, 46, 14);
    if (!s.vecsum_force_power_cb_val) return;
    // Power trace: a centred running mean of the force power of the vector sum.
    const std::int64_t n = samples(store);
    // The plane is both input and output. The powers are copied to p before the first sample is
    // overwritten, so the mean does not read its own results.
    float* y = tp.raw_plane(46);
    std::vector<double> p(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        double v = y[i];
        // Mirrors values below 1 about 1, so 0.8 counts as 1.2 and the power depends on the
        // distance from 1, not on its direction.
        if (v < 1.0) v = 2.0 - v;
        // For example, mass 2, velocity 1 and v = 1.5 give 2 * 9.81 * 1 * 0.5 = 9.81.
        p[static_cast<std::size_t>(i)] = s.vecsum_force_power_mass * 9.81 * s.vecsum_force_power_velocity * (v - 1.0);
    }
    // Window of w samples starting half a window before the sample; prefix sums keep it O(n).
    const std::int64_t w = std::max<std::int32_t>(s.vecsum_force_power_post_smooth, 1);
    // Rounded down: w = 5 takes two samples before and two after, while w = 4 takes two before and
    // one after. w = 1 gives h = 0 and leaves the powers unsmoothed.
    const std::int64_t h = w / 2;
    // prefix[k] is the sum of the first k powers, hence one entry more than there are samples.
    std::vector<double> prefix(static_cast<std::size_t>(n) + 1, 0.0);
    for (std::int64_t i = 0; i < n; ++i)
        prefix[static_cast<std::size_t>(i) + 1] = prefix[static_cast<std::size_t>(i)] + p[static_cast<std::size_t>(i)];
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t start = i - h;
        // Samples without a full window are set to zero. With n = 10 and w = 5 the mean is written
        // for samples 2 to 7; samples 0, 1, 8 and 9 become 0. A window longer than the split makes
        // the whole trace zero.
        if (i < h || i >= n - h || start < 0 || start + w > n) {
            y[i] = 0.f;
            continue;
        }
        // The difference of the two prefix sums is the sum of samples start to start + w - 1.
        y[i] = static_cast<float>((prefix[static_cast<std::size_t>(start + w)] - prefix[static_cast<std::size_t>(start)]) /
                                  static_cast<double>(w));
    }
}

// Computes the three offset axes (planes 3 to 5) and their length (plane 47) in one pass. The
// offsets are in raw channel units and are taken off before scaling: raw 5096 with offset 1000
// gives 1.0. A changed offset therefore affects all four planes.
void mag_planes(TracePlanes& tp, const ChannelStore& store, const TraceFeedSettings& s) {
    const double off[3] = {s.magxoff, s.magyoff, s.magzoff};
    const std::int32_t* c[3] = {store.channel(3), store.channel(4), store.channel(5)};
    float* y[3] = {tp.raw_plane(3), tp.raw_plane(4), tp.raw_plane(5)};
    float* len = tp.raw_plane(47);
    parallel_blocks(samples(store), plane_block, [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t i = from; i < to; ++i) {
            double sq = 0;
            for (int k = 0; k < 3; ++k) {
                const double v = (c[k][i] - off[k]) / 4096.0;
                y[k][i] = static_cast<float>(v);
                sq += v * v;
            }
            len[i] = static_cast<float>(std::sqrt(sq));
        }
    });
}

// The axis planes come from the table through refresh_one, while the length is computed from the
// channels themselves and takes no offsets. Building plane 48 therefore writes planes 9 to 11 as
// well.
void mag_sm_planes(TracePlanes& tp, const ChannelStore& store) {
    for (int p : {9, 10, 11}) refresh_one(tp, store, p);
    const std::int32_t *a = store.channel(108), *b = store.channel(109), *c = store.channel(110);
    float* len = tp.raw_plane(48);
    parallel_blocks(samples(store), plane_block, [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t i = from; i < to; ++i) {
            const double x = a[i] / 4096.0, y = b[i] / 4096.0, z = c[i] / 4096.0;
            len[i] = static_cast<float>(std::sqrt(x * x + y * y + z * z));
        }
    });
}

// Splits the bits of channel 161 into planes of their own, plane b starting at b * stride. The
// caller must have checked that the flag table is not empty.
void flag_planes(TracePlanes& tp, const ChannelStore& store) {
    const std::int32_t* flags = store.channel(161);
    parallel_blocks(samples(store), plane_block, [&](std::int64_t from, std::int64_t to) {
        for (int b = 0; b < bitwise_flag_planes; ++b) {
            float* y = tp.graph_data_d4.data() + b * tp.stride;
            // A set bit is stored as a small level that differs from bit to bit: 0.0001 for bit 0,
            // 0.0002 for bit 1, and so on. A clear bit is 0.
            const float on = static_cast<float>((b + 1) * 0.0001);
            for (std::int64_t i = from; i < to; ++i) y[i] = ((flags[i] >> b) & 1) ? on : 0.f;
        }
    });
}

// Reads one value per sample from tps without a length check; both callers compare its size with
// the sample count first.
void turning_point_plane(TracePlanes& tp, const ChannelStore& store, std::span<const double> tps) {
    float* y = tp.raw_plane(50);
    for (std::int64_t i = 0, n = samples(store); i < n; ++i) y[i] = static_cast<float>(tps[static_cast<std::size_t>(i)]);
}

// The burst channels lie one after another in burst_data, n samples apart and not a stride apart:
// with n = 1000, channel 2 starts at 2000. Values above 50000000 are replaced by -20.
void burst_plane(TracePlanes& tp, const ChannelStore& store, const TraceFeedSettings& s, int k) {
    const std::int64_t n = samples(store);
    float* y = tp.raw_plane(fixed_trace_planes + k);
    const float* src = s.burst_data.data() + k * n;
    for (std::int64_t i = 0; i < n; ++i) y[i] = src[i] > 50000000.f ? -20.f : src[i];
}

bool has_source(int plane) {
    for (const auto& ps : plane_sources)
        if (ps.plane == plane) return true;
    return false;
}

// Computes the plane (or the flag planes) in `slot` from the attached store, with the planes
// computed in the same pass, and marks them built. Planes past the split's end stay as they are:
// nothing reads past target_events.
void build_slot(TracePlanes& tp, const ChannelStore& store, const TraceFeedSettings& s, int slot) {
    const int p = slot;
    // The slot after the last plane stands for the whole flag table, which is built and marked as
    // one.
    if (slot == tp.plane_count()) {
        if (!tp.graph_data_d4.empty()) flag_planes(tp, store);
        tp.mark_flags_built();
        return;
    }
    switch (p) {
        case 3: case 4: case 5: case 47:
            mag_planes(tp, store, s);
            // Marking the whole group spares a later read of a sibling plane from repeating the
            // pass.
            tp.mark_built({3, 4, 5, 47});
            return;
        case 48:
            mag_sm_planes(tp, store);
            tp.mark_built({9, 10, 11, 48});
            return;
        case 23: case 24:
            angle_planes(tp, store, 23, 140, 67, 500.0, s.pitch_cosine);
            tp.mark_built({23, 24});
            return;
        case 25: case 26:
            angle_planes(tp, store, 25, 61, 68, 500.0, s.roll_cosine);
            tp.mark_built({25, 26});
            return;
        case 27: case 28:
            angle_planes(tp, store, 27, 133, 69, 4096.0, s.heading_cosine);
            tp.mark_built({27, 28});
            return;
        case 45:
            vector_sum_plane(tp, store, s, 45, 0);
            tp.mark_built({45});
            return;
        case 46:
            acc_sm_vecsum_plane(tp, store, s);
            tp.mark_built({46});
            return;
        default: break;
    }
    const std::int64_t n = samples(store);
    bool wrote = false;
    if (has_source(p)) {
        refresh_one(tp, store, p);
        wrote = true;
    } else if (p == 50 && static_cast<std::int64_t>(s.turning_points.size()) >= n) {
        turning_point_plane(tp, store, s.turning_points);
        wrote = true;
    } else if (p >= fixed_trace_planes) {
        const int k = p - fixed_trace_planes;
        // The settings and the allocated planes each have a burst channel count. The smaller one
        // limits k, and the size test below makes sure that the data covers these channels.
        const std::int32_t bursts = std::min(s.num_burst_chans, tp.num_burst_chans);
        if (k < bursts && static_cast<std::int64_t>(s.burst_data.size()) >= bursts * n) {
            burst_plane(tp, store, s, k);
            wrote = true;
        }
    }
    // Covers unknown planes, too few turning points and missing burst data. The whole stride is
    // cleared; a plane not written before is already zero and its pages stay untouched.
    if (!wrote && tp.was_written(p)) std::fill_n(tp.raw_plane(p), tp.stride, 0.f);  // no source: zero
    tp.mark_built({p});
}

}  // namespace

void TracePlanes::allocate(std::int64_t events_per_file, std::int32_t burst_chans) {
    stride = std::max<std::int64_t>(events_per_file, 0);
    num_burst_chans = std::max(burst_chans, 0);
    const std::size_t planes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(plane_count());
    const std::size_t flags = static_cast<std::size_t>(stride) * bitwise_flag_planes;
    // Equal totals mean an equal layout when the stride is not zero: the flag total fixes the
    // stride, and the stride and plane total then fix the plane count.
    const bool same = planes == graph_data_d.size() && flags == graph_data_d4.size();
    if (!same) {
        // Fresh zero pages: a plane nobody reads never becomes resident.
        graph_data_d.resize_zeroed(planes);
        graph_data_d4.resize_zeroed(flags);
        // Has to come between the allocation and the first write, since the page size matters when
        // a page is first touched.
        advise_huge_pages(graph_data_d.data(), graph_data_d.bytes());
        advise_huge_pages(graph_data_d4.data(), graph_data_d4.bytes());
    }
    // Kept memory still holds old values, so its written marks have to survive; fresh memory is
    // zero and starts with clear marks.
    reset_state(same);
}

// Forgets the source, the built marks and the summaries, so a new attach() is needed before planes
// can be built again.
void TracePlanes::reset_state(bool keep_written) {
    // One slot more than there are planes, for the flag table.
    const auto slots = static_cast<std::size_t>(plane_count()) + 1;
    source_ = nullptr;
    current_.assign(slots, 0);
    summary_current_.assign(slots, 0);
    summaries_.assign(slots, MinMaxPyramid{});
    // The size test matters for a stride of zero, where allocate() finds equal totals even if the
    // plane count has changed.
    if (!keep_written || written_.size() != slots) written_.assign(slots, 0);
}

// Computes nothing. The store is kept by address, so it must stay alive until detach(),
// reset_state() or another attach(). A plane already built does not follow later changes in the
// store or settings until attach() is called again. The written marks stay, since the memory still
// holds the earlier values.
void TracePlanes::attach(const ChannelStore& store, const TraceFeedSettings& settings) {
    source_ = &store;
    settings_ = settings;
    std::fill(current_.begin(), current_.end(), 0);
    std::fill(summary_current_.begin(), summary_current_.end(), 0);
}

// Planes already built stay current and keep their values; the others read as zero from now on.
void TracePlanes::detach() { source_ = nullptr; }

// Call it after the values are written. written_ is set even when a builder left the plane at
// zero, so it means that the plane may hold values, not that it does. Indexes out of range are
// skipped.
void TracePlanes::mark_built(std::initializer_list<int> planes) const {
    for (int p : planes) {
        if (p < 0 || static_cast<std::size_t>(p) >= current_.size()) continue;
        current_[static_cast<std::size_t>(p)] = written_[static_cast<std::size_t>(p)] = 1;
        summary_current_[static_cast<std::size_t>(p)] = 0;  // the plane was just written
    }
}

const MinMaxPyramid& TracePlanes::summary(int p) const {
    static const MinMaxPyramid none;
    if (p < 0 || p >= plane_count() || static_cast<std::size_t>(p) >= summary_current_.size()) return none;
    // Must come before the test of summary_current_: fetching the plane may rebuild it, which
    // clears that mark.
    const float* y = plane(p);
    const auto pu = static_cast<std::size_t>(p);
    if (!summary_current_[pu]) {
        summaries_[pu].build(y, stride);
        summary_current_[pu] = 1;
    }
    return summaries_[pu];
}

void TracePlanes::mark_flags_built() const { mark_built({flag_slot()}); }

// Builds a stale slot from the source, or clears it when there is nothing to build from. A current
// slot returns at once, which is what makes repeated reads cheap.
void TracePlanes::bring_up_to_date(int slot) const {
    if (slot < 0 || static_cast<std::size_t>(slot) >= current_.size() || current_[static_cast<std::size_t>(slot)]) return;
    // The builders write only the mutable plane storage and the bookkeeping.
    auto& tp = const_cast<TracePlanes&>(*this);
    if (source_ != nullptr && ready(tp, *source_)) {
        build_slot(tp, *source_, settings_, slot);
        return;
    }
    // Nothing to build from: a plane that held an earlier split's values reads as zero.
    if (written_[static_cast<std::size_t>(slot)]) {
        if (slot == flag_slot()) {
            graph_data_d4.fill_zero();
        } else {
            std::fill_n(raw_plane(slot), stride, 0.f);
        }
        // Zeroed memory counts as unwritten, so the next read does not clear it again. The slot is
        // not marked current.
        written_[static_cast<std::size_t>(slot)] = 0;
        summary_current_[static_cast<std::size_t>(slot)] = 0;
    }
}

namespace {

// Planes computed in one pass share a builder: they must be built by one task.
int plane_family(int p) {
    // Keep these groups in step with the planes that build_slot() writes together. If 48 and 9 had
    // different keys, two tasks could write plane 9 at the same time.
    switch (p) {
        case 3: case 4: case 5: case 47: return 3;
        case 9: case 10: case 11: case 48: return 9;
        case 23: case 24: return 23;
        case 25: case 26: return 25;
        case 27: case 28: return 27;
        default: return p;
    }
}

}  // namespace

// Groups the wanted planes by family and builds the families in parallel. Planes 3, 0, 47, 3 give
// the keys 3 and 0 with the families {3, 47} and {0}: repeats are dropped, as are indexes out of
// range. The flag table is not covered.
void prepare_planes(const TracePlanes& tp, std::span<const int> planes) {
    std::vector<std::vector<int>> families;
    std::vector<int> keys;
    for (const int p : planes) {
        if (p < 0 || p >= tp.plane_count()) continue;
        const int key = plane_family(p);
        const auto at = std::find(keys.begin(), keys.end(), key);
        if (at == keys.end()) {
            keys.push_back(key);
            families.push_back({p});
        } else {
            auto& f = families[static_cast<std::size_t>(at - keys.begin())];
            if (std::find(f.begin(), f.end(), p) == f.end()) f.push_back(p);
        }
    }
    if (families.size() < 2) return;  // one family builds on all cores by itself when read
    std::vector<std::function<void()>> tasks;
    tasks.reserve(families.size());
    // The tasks refer to the inner vectors by reference, so families must not change or go away
    // before they have run.
    for (const auto& f : families)
        tasks.emplace_back([&tp, &f] {
            for (const int p : f) tp.summary(p);  // builds the plane first
        });
    parallel_invoke(std::move(tasks));
}

// Bits outside 0 to 15 take the nearest end's colour. Colours repeat, so they do not identify a
// bit: bits 0 and 6 are both red.
std::array<float, 3> bitwise_colour(int bit) {
    static constexpr std::array<std::array<float, 3>, 16> colours = {{
        {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 0, 0}, {0, 1, 0},
        {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 0, 1}, {0, 1, 1}, {1, 0, 1}, {0, 1, 1},
    }};
    return colours[static_cast<std::size_t>(std::clamp(bit, 0, 15))];
}

// Computes the planes at once from the store passed in, not the attached one. Pass only planes
// with a row in plane_sources, because refresh_one writes nothing for others.
void refresh_planes(TracePlanes& tp, const ChannelStore& store, std::initializer_list<int> planes) {
    if (!ready(tp, store)) return;
    for (int p : planes) {
        refresh_one(tp, store, p);
        tp.mark_built({p});
    }
}

void transfer_graph_data_to_double_pitch(TracePlanes& tp, const ChannelStore& store, const TraceFeedSettings& s) {
    if (!ready(tp, store)) return;
    angle_planes(tp, store, 23, 140, 67, 500.0, s.pitch_cosine);
    tp.mark_built({23, 24});
}
void transfer_graph_data_to_double_roll(TracePlanes& tp, const ChannelStore& store, const TraceFeedSettings& s) {
    if (!ready(tp, store)) return;
    angle_planes(tp, store, 25, 61, 68, 500.0, s.roll_cosine);
    tp.mark_built({25, 26});
}
void transfer_graph_data_to_double_heading(TracePlanes& tp, const ChannelStore& store, const TraceFeedSettings& s) {
    if (!ready(tp, store)) return;
    angle_planes(tp, store, 27, 133, 69, 4096.0, s.heading_cosine);
    tp.mark_built({27, 28});
}

// Planes 51 and 52 are refreshed here and in the acc_sm variant too, so either call brings them up
// to date.
void transfer_graph_data_to_double_acc(TracePlanes& tp, const ChannelStore& store, const TraceFeedSettings& s) {
    if (!ready(tp, store)) return;
    for (int p : {0, 1, 2, 51, 52}) refresh_one(tp, store, p);
    vector_sum_plane(tp, store, s, 45, 0);
    tp.mark_built({0, 1, 2, 51, 52, 45});
}

void transfer_graph_data_to_double_acc_sm_vecsum(TracePlanes& tp, const ChannelStore& store, const TraceFeedSettings& s) {
    if (!ready(tp, store)) return;
    acc_sm_vecsum_plane(tp, store, s);
    tp.mark_built({46});
}

void transfer_graph_data_to_double_acc_sm(TracePlanes& tp, const ChannelStore& store, const TraceFeedSettings& s) {
    if (!ready(tp, store)) return;
    for (int p : {6, 7, 8, 51, 52}) refresh_one(tp, store, p);
    tp.mark_built({6, 7, 8, 51, 52});
    transfer_graph_data_to_double_acc_sm_vecsum(tp, store, s);
}

void transfer_graph_data_to_double_mag(TracePlanes& tp, const ChannelStore& store, const TraceFeedSettings& s) {
    if (!ready(tp, store)) return;
    mag_planes(tp, store, s);
    tp.mark_built({3, 4, 5, 47});
}

void transfer_graph_data_to_double_mag_sm(TracePlanes& tp, const ChannelStore& store, const TraceFeedSettings&) {
    if (!ready(tp, store)) return;
    mag_sm_planes(tp, store);
    tp.mark_built({9, 10, 11, 48});
}

void transfer_graph_data_to_double_bitwise(TracePlanes& tp, const ChannelStore& store) {
    // ready() does not look at the flag table, so it is tested here before flag_planes writes to
    // it.
    if (!ready(tp, store) || tp.graph_data_d4.empty()) return;
    flag_planes(tp, store);
    tp.mark_flags_built();
}

void transfer_graph_data_to_double_turning_points(TracePlanes& tp, const ChannelStore& store, std::span<const double> tps) {
    // With fewer values than samples the plane and its marks stay as they were.
    if (!ready(tp, store) || static_cast<std::int64_t>(tps.size()) < samples(store)) return;
    turning_point_plane(tp, store, tps);
    tp.mark_built({50});
}

// Converts nothing itself: it attaches the source, and planes are computed when read. With the 2D
// trace off or the store not ready, it returns early and an earlier attachment stays in force.
void transfer_graph_data_to_double(TracePlanes& tp, const ChannelStore& store, const TraceFeedSettings& s) {
    if (!s.enable_2d_trace_cb_val || !ready(tp, store)) return;
    tp.attach(store, s);
}

}  // namespace vekt
