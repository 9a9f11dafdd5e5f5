// Behaviour ethograms and heart-rate files (".hra") placed on a file's clock: the first byte picks
// the kind; the clock is 4,000 samples at 10 per second, from 23:55:00 on 14 March 2024 across
// midnight, as the whole-file time planes hold it.
#include <string_view>

#include "annotate/bookmark_ethogram.h"
#include "fuzz_support.h"
#include "input/calendar.h"
#include "input/clock.h"
#include "store/channel_store.h"

namespace {

constexpr std::int64_t samples = 4000;
constexpr int rate = 10;

const vekt::DayCounterInfo& planes() {
    static const vekt::DayCounterInfo p = [] {
        vekt::DayCounterInfo d;
        d.allocate(samples, 3, 24);
        const std::int64_t start = vekt::days_from_civil(2024, 3, 14) * 86400 + 23 * 3600 + 55 * 60;
        for (std::int64_t i = 0; i < samples; ++i) vekt::set_plane_epoch_seconds(d, i, start + i / rate);
        return d;
    }();
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    if (size < 1) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) == 0) {
        const std::int64_t room = 1 + data[0] / 2;
        FileClock clock(planes());
        const EthogramImport r = import_ethogram(text, clock, samples, rate, room);
        if (static_cast<std::int64_t>(r.bookmarks.size()) > room) __builtin_trap();
        for (const Bookmark& b : r.bookmarks)
            if (b.start < 0 || b.stop < b.start || b.stop >= samples || b.category < 0 || b.category >= bookmark_category_total)
                __builtin_trap();
    } else {
        FileClock clock(planes());
        const HeartRateImport r = import_heart_rate(text, clock, samples);
        for (const auto& [sample, hr] : r.matches)
            if (sample < 0 || sample >= samples || hr < 1 || hr > 500) __builtin_trap();
    }
    return 0;
}
