#pragma once
// The channel store: every channel of the loaded split in one channel-major array of int32.
// Sample i (0-based within the split) of channel c sits at c * target_events + i.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "store/default_init_allocator.h"
#include "store/time_plane_source.h"
#include "store/zero_page_block.h"

namespace vekt {

inline constexpr int number_of_channels = 179;

// The time planes are written in full by the header pass right after allocation.
template <class T>
using PlaneVector = UninitVector<T>;

// The whole-file time planes: one entry per sample of the file, indexed by the sample's number in
// the whole file. The day plane is 16-bit so that recordings of months keep the right day (a byte
// would wrap after 127 or 255 days); the other planes fit a byte.
struct DayCounterInfo {
    std::int64_t samples = 0;
    PlaneVector<std::uint16_t> day;  // day counter from 1, or the day of the month
    PlaneVector<std::uint8_t> hour, minute, second;
    PlaneVector<std::uint8_t> month;
    PlaneVector<std::uint8_t> year;  // year - 2000
    PlaneVector<std::int16_t> decimals;  // milliseconds, `vekt` containers only (else empty)

    // Sizes every plane for n samples; month and year planes start at the given values.
    void allocate(std::int64_t n, std::uint8_t month_fill = 2, std::uint8_t year_fill = 17);
    // Sizes every plane for n samples without initialising them: the caller writes every sample.
    void allocate_uninitialised(std::int64_t n);
    void release();
    // No samples; the memory is kept for the next file.
    void clear();
};

struct ChannelStore {
    ZeroPageBlock<std::int32_t> graph_data;  // number_of_channels * samples per channel
    std::int64_t capacity_per_channel = 0; // samples per channel the array was sized for
    // Leading elements of the storage that may hold something other than zero: everything past
    // them is still as the kernel gave it. Clearing never has to look further.
    std::int64_t written_extent = 0;
    std::int32_t target_events = 0;        // samples in the loaded split, also the channel stride
    std::int32_t ctr_1000000 = 0;          // write cursor of the record decoders

    // Side array of a `vekt` container's extra floating-point channels: num_burst_chans planes of
    // the split, plane k of sample i at k * target_events + i.
    std::vector<float> burst_data;
    int num_burst_chans = 0;

    // Whole-file arrays (one entry per sample of the file). Loading a split copies its slice into
    // channels 17, 10, 11, 12, 58, 59 (planes) and 87; leaving it writes 87 back. The flag and
    // cascade arrays (channels 161 and 169) are `WholeFileArrays`.
    // Marked-event value per sample, 0 = none. Taken as fresh zero pages: a file's marks are
    // mostly none, and pages nobody marks never become resident.
    ZeroPageBlock<std::uint8_t> marked_events_global;

    // The time planes, filled by the header pass or built here from the source it left, the
    // first time they are asked for (so every reader sees them whole and writers may change them).
    // Two threads may ask at once (the window while a split decodes on the worker): the planes are
    // built once, and no reader sees them half built. When there is no memory for them the
    // readers see none and the next read tries again.
    DayCounterInfo& day_counter_info();
    const DayCounterInfo& day_counter_info() const;
    // True while the planes are described by a source and not built.
    bool time_planes_deferred() const { return planes_.pending.load(std::memory_order_acquire); }
    // Samples of the planes, without building them.
    std::int64_t time_plane_samples() const;
    // The planes of a file of `samples` samples, to be built from `source` when first asked for.
    void defer_time_planes(std::int64_t samples, std::shared_ptr<TimePlaneSource> source);
    // No planes (the memory is kept for the next file) / no planes and no memory.
    void clear_time_planes();
    void release_time_planes();
    // Whole-file samples [from, from + n) of the planes into `out`, from the source when the
    // planes are not built yet (a split load reads its own samples and builds nothing); `bytes`
    // says how a source that replays the file reaches it.
    void copy_time_planes(std::int64_t from, std::int64_t n, const TimePlaneSlice& out,
                          PlaneBytes bytes = PlaneBytes::Copied) const;
    // While the planes are not built: replaces their source with what `wrap` makes of it (a
    // correction of the clock laid over the source) and returns true. Returns false, calling
    // nothing, when the planes are built (or there are none): the caller changes them in place.
    bool wrap_time_plane_source(
        const std::function<std::shared_ptr<TimePlaneSource>(std::shared_ptr<TimePlaneSource>)>& wrap);

    // Sizes the store for `samples_per_channel` samples of every channel, all zero. Keeps the
    // memory when it fits (clearing only what earlier loads wrote); otherwise takes fresh zero
    // pages, so channels a load never writes never become resident.
    void allocate(std::int64_t samples_per_channel);
    // Every sample of every channel back to zero, writing only the blocks that are not zero
    // already (a channel nobody wrote stays untouched).
    void clear();
    // Hands the pages of channels that hold only zeros back to the system: they read as zero
    // afterwards and hold no memory until written again. Returns the channels released. Done
    // after every load: a load that writes zeros into a channel pays its page faults again, but
    // the memory held never grows from load to load.
    int release_zero_channels();
    // Zeroes the blocks of the first `count` elements that are not zero.
    void zero_written(std::int64_t count);

    std::int32_t* channel(int c) { return graph_data.data() + static_cast<std::int64_t>(c) * target_events; }
    const std::int32_t* channel(int c) const {
        return graph_data.data() + static_cast<std::int64_t>(c) * target_events;
    }
    std::span<std::int32_t> channel_span(int c) { return {channel(c), static_cast<std::size_t>(target_events)}; }
    std::span<const std::int32_t> channel_span(int c) const {
        return {channel(c), static_cast<std::size_t>(target_events)};
    }
    std::int32_t& at(int c, std::int64_t i) { return graph_data[static_cast<std::size_t>(c * static_cast<std::int64_t>(target_events) + i)]; }
    std::int32_t at(int c, std::int64_t i) const {
        return graph_data[static_cast<std::size_t>(c * static_cast<std::int64_t>(target_events) + i)];
    }

private:
    // Guards the source and the first build of the planes. `pending` is set while a source waits
    // to be built (written under the mutex), so readers of built planes never take the lock. A
    // copy of the store gets a lock of its own.
    struct PlaneBuildGuard {
        std::mutex mutex;
        std::atomic<bool> pending{false};
        PlaneBuildGuard() = default;
        PlaneBuildGuard(const PlaneBuildGuard& o) : pending(o.pending.load()) {}
        PlaneBuildGuard& operator=(const PlaneBuildGuard& o) {
            pending.store(o.pending.load());
            return *this;
        }
    };
    // Built on demand from a const reader too: the planes are a cache of what the source describes.
    mutable DayCounterInfo day_counter_info_;
    mutable std::shared_ptr<TimePlaneSource> time_plane_source_;  // set while the planes are not built
    mutable std::int64_t deferred_samples_ = 0;
    mutable PlaneBuildGuard planes_;
    void build_time_planes() const;
};

}  // namespace vekt
