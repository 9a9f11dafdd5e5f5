#include "app/export/split_read_ahead.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include "app/common/workbench.h"
#include "app/export/batch_export.h"
#include "app/load/decode_job.h"
#include "app/load/load_pipeline.h"
#include "input/decode_config.h"
#include "input/decode_state.h"
#include "input/input_state.h"
#include "store/channel_store.h"
#include "store/parallel.h"
#include "store/split_state.h"
#include "store/zero_channels.h"

namespace vekt {

namespace {

// One split read ahead: what was asked for, and the decoder's results in memory of its own.
struct Ahead {
    int split = 0;  // 0-based
    std::int64_t first = 0, per_file = 0;
    std::int32_t target = 0;
    std::int64_t room = 0;  // samples per channel of the run's store
    std::string path;
    double divisor = 9.81;
    bool undersampled = false;
    DecoderKind kind = DecoderKind::none;
    bool interpolate = false;
    std::uint8_t marker = 0, marker2 = 0;

    InputState input;
    DecodeConfig config;
    DecodeState decode;
    DecodeProgress progress;
    ChannelStore store;
    std::ifstream file;
    std::function<void(DecodeJob&)> decoder;
    std::thread thread;
    bool started = false;
    bool joined = false;
    // The memory was the channel store's before (every page a split writes is in), and it
    // was traded for the store's when the split was taken.
    bool warm = false, traded = false;

    ~Ahead() {
        progress.cancel = true;
        wait();
    }
    // Only the thread that takes the split waits for it (or the last owner, on the way out).
    void wait() {
        if (!joined && thread.joinable()) thread.join();
        joined = true;
    }
    void run() {
        try {
            decode_here();
        } catch (...) {
            progress.failed = true;  // the split is decoded when it is loaded, as without reading ahead
        }
    }
    void decode_here() {
        // Sized as the run's store, so that the two trade their memory; memory handed over by
        // the store is cleared here, beside the window's work on the split before.
        store.allocate(room);
        store.target_events = target;
        store.ctr_1000000 = 0;
        progress.reset(target);
        file.open(path, std::ios::binary);
        if (!file.is_open()) {
            progress.failed = true;
            return;
        }
        DecodeJob job{store, decode, input, config, &file, path, split, first, per_file, divisor, undersampled, progress, decoder};
        decode_split(job);
    }
};

std::mutex registry_mutex;
// The split read ahead for each workbench whose run reads ahead.
std::map<const Workbench*, std::shared_ptr<Ahead>>& registry() {
    static std::map<const Workbench*, std::shared_ptr<Ahead>> r;
    return r;
}

// The workbenches whose store still holds the split left (its clearing left to the hand-over).
std::set<const Workbench*>& uncleared() {
    static std::set<const Workbench*> u;
    return u;
}

bool take_uncleared(const Workbench& wb) {
    const std::lock_guard<std::mutex> lock(registry_mutex);
    return uncleared().erase(&wb) != 0;
}

void clear_store(ChannelStore& s) {
    s.zero_written(std::min<std::int64_t>(s.written_extent, static_cast<std::int64_t>(s.graph_data.size())));
}

std::shared_ptr<Ahead> take_entry(const Workbench& wb) {
    const std::lock_guard<std::mutex> lock(registry_mutex);
    auto& r = registry();
    const auto it = r.find(&wb);
    if (it == r.end()) return nullptr;
    std::shared_ptr<Ahead> a = std::move(it->second);
    r.erase(it);
    return a;
}

// Layouts whose splits decode from their own bytes alone once the sector markers are known (the
// decoder keeps nothing from one split for the next), in one pass. The sector layouts whose
// splits decode in pieces on all cores are decoded in place: reading one ahead would save the few
// milliseconds its decoding takes, for a second store taken fresh from the system (its pages cost
// more than that the first time on some machines) and twice the memory for the run.
bool reads_ahead(DecoderKind k) {
    switch (k) {
        case DecoderKind::dual_keller:
        case DecoderKind::flywire2: return true;
        default: return false;
    }
}

// Pages that are not resident read as zero only without swap: the copy below skips them.
bool no_swap() {
    struct sysinfo info {};
    return ::sysinfo(&info) == 0 && info.totalswap == 0;
}

bool matches(const Ahead& a, const Workbench& wb, const DecodeJob& job) {
    return a.started && a.split == job.split && a.first == job.first_sample && a.per_file == job.initial_events_per_file &&
           a.target == job.store.target_events && a.path == job.file_path && a.divisor == job.column_divisor &&
           a.undersampled == job.undersampled_raw && a.kind == job.config.kind &&
           a.interpolate == job.config.interpolate_incoming_data && wb.decode.markers_known &&
           a.marker == wb.decode.marker && a.marker2 == wb.decode.marker2 && job.file != nullptr && job.decoder;
}

// The split's pages that hold something, copied from the store read ahead into the loaded
// store (which the switch has just zeroed); pages never written hold zeros in both.
void copy_written_pages(const ChannelStore& from, ChannelStore& to, std::int64_t elements) {
    const auto page = static_cast<std::int64_t>(::sysconf(_SC_PAGESIZE));
    const std::int64_t per_page = page > 0 ? page / static_cast<std::int64_t>(sizeof(std::int32_t)) : 1024;
    const std::int32_t* src = from.graph_data.data();
    std::int32_t* dst = to.graph_data.data();
    const auto first = reinterpret_cast<std::uintptr_t>(src);
    const auto cover = page > 0 ? first & ~static_cast<std::uintptr_t>(page - 1) : first;
    const std::int64_t lead = static_cast<std::int64_t>(first - cover) / static_cast<std::int64_t>(sizeof(std::int32_t));
    const std::int64_t pages = (lead + elements + per_page - 1) / per_page;
    std::vector<unsigned char> resident;
    if (page > 0 && pages > 0) {
        resident.assign(static_cast<std::size_t>(pages), 0);
        if (::mincore(reinterpret_cast<void*>(cover), static_cast<std::size_t>(pages * page), resident.data()) != 0)
            resident.assign(static_cast<std::size_t>(pages), 1);
    }
    parallel_blocks(pages, 256, [&](std::int64_t p0, std::int64_t p1) {
        for (std::int64_t p = p0; p < p1; ++p) {
            if (!resident.empty() && (resident[static_cast<std::size_t>(p)] & 1) == 0) continue;
            const std::int64_t a = std::max<std::int64_t>(0, p * per_page - lead);
            const std::int64_t b = std::min<std::int64_t>(elements, (p + 1) * per_page - lead);
            if (b > a && any_nonzero(src + a, src + b)) std::copy(src + a, src + b, dst + a);
        }
    });
}

// The decoder's stand-in for a split read ahead: waits for it, then hands over what it decoded
// as the decoder would have left it. A split that could not be read ahead is decoded here.
// `uncleared`: the store still holds the split left. When the store and the split read ahead
// are laid out alike they trade their memory (the split read ahead then holds the store's
// former memory); otherwise the decoded pages are copied into the cleared store.
void take_split(const std::shared_ptr<Ahead>& a, DecodeJob& job, const std::function<void(DecodeJob&)>& decoder,
                bool uncleared, bool long_run) {
    a->wait();
    ChannelStore& s = job.store;
    const std::int64_t elements = static_cast<std::int64_t>(a->target) * number_of_channels;
    if (!a->started || a->progress.failed || a->progress.cancel || s.target_events != a->target ||
        static_cast<std::int64_t>(s.graph_data.size()) < elements ||
        static_cast<std::int64_t>(a->store.graph_data.size()) < elements) {
        if (uncleared) clear_store(s);
        decoder(job);
        return;
    }
    // Memory fresh from the system would take its pages for the derived channels while the
    // window waits: worth it only when many splits follow, each then spared the clearing and
    // the copy.
    if ((a->warm || long_run) && a->store.graph_data.size() == s.graph_data.size() &&
        a->store.capacity_per_channel == s.capacity_per_channel && a->store.target_events == s.target_events) {
        s.graph_data.swap(a->store.graph_data);
        std::swap(s.written_extent, a->store.written_extent);
        a->traded = true;
    } else {
        if (uncleared) clear_store(s);
        copy_written_pages(a->store, s, elements);
    }
    s.ctr_1000000 = a->store.ctr_1000000;
    job.decode = std::move(a->decode);
    job.progress.records = a->progress.records.load();
    job.progress.decoded = a->progress.decoded.load();
    for (std::string& m : a->progress.messages) job.progress.messages.push_back(std::move(m));
}

// Split `next` (1-based) of the run, to be read in the background once launched.
std::shared_ptr<Ahead> prepare(const Workbench& wb, const DecodeJob& job, std::int32_t next,
                               const std::function<void(DecodeJob&)>& decoder) {
    const std::int64_t room = wb.store.capacity_per_channel > 0 ? wb.store.capacity_per_channel : wb.split.initial_events_per_file;
    auto a = std::make_shared<Ahead>();
    a->split = next - 1;
    a->first = split_start(wb.split, next);
    a->per_file = wb.split.initial_events_per_file;
    a->target = static_cast<std::int32_t>(std::clamp<std::int64_t>(split_length(wb.split, next), 0, room));
    a->room = room;
    a->path = job.file_path;
    a->divisor = job.column_divisor;
    a->undersampled = job.undersampled_raw;
    a->kind = job.config.kind;
    a->interpolate = job.config.interpolate_incoming_data;
    a->input = wb.input;
    a->config = job.config;
    a->decoder = decoder;
    if (a->target <= 0) return nullptr;
    return a;
}

// The decoder state of the next split is the one this split's decoding left.
void launch(Ahead& a, const DecodeState& left) {
    a.marker = left.marker;
    a.marker2 = left.marker2;
    a.decode = left;
    a.decode.sd_card_resets_detected = false;
    a.decode.sd_card_resets_count = 0;
    a.started = true;
    Ahead* raw = &a;
    a.thread = std::thread([raw] { raw->run(); });
}

// The memory a split read ahead was taken from goes on to the next split to be read ahead (which
// clears it before decoding), when it is as large as that split's store will be.
void pass_memory_on(Ahead& from, Ahead& to) {
    if (from.store.graph_data.capacity() < static_cast<std::size_t>(to.room) * number_of_channels) return;
    to.store.graph_data = std::move(from.store.graph_data);
    to.store.written_extent = from.store.written_extent;
    to.store.capacity_per_channel = from.store.capacity_per_channel;
    to.warm = from.traded;
    from.store.graph_data.release();
    from.store.written_extent = 0;
}

// Splits the run loads after split `loaded` (1-based), counted up to `most`.
int splits_after(const Workbench& wb, std::int32_t loaded, int most) {
    int n = 0;
    for (std::int32_t s = loaded; n < most; ++n) {
        const std::int32_t t = file_export_next_split(wb, s);
        if (t <= s) break;
        s = t;
    }
    return n;
}

// From this many splits still to come, the store trades its memory even for memory whose pages
// for the derived channels are still to be taken from the system.
constexpr int trade_from_splits_after = 6;

}  // namespace

bool leave_store_clearing_to_read_ahead(const Workbench& wb, int split) {
    const std::lock_guard<std::mutex> lock(registry_mutex);
    const auto it = registry().find(&wb);
    if (it == registry().end() || !it->second || !it->second->started || it->second->split != split - 1) return false;
    uncleared().insert(&wb);
    return true;
}

void use_and_start_read_ahead(Workbench& wb, DecodeJob& job) {
    std::shared_ptr<Ahead> ready = take_entry(wb);
    const bool uncleared = take_uncleared(wb);
    const bool use = ready && matches(*ready, wb, job);
    // The split left is cleared here when the split read ahead is not the one loaded.
    if (uncleared && !use) clear_store(job.store);
    const std::function<void(DecodeJob&)> decoder = job.decoder;
    // The split after this one: read while this one is derived and written.
    const std::int32_t loaded = job.split + 1;
    const std::int32_t next = file_export_next_split(wb, loaded);
    const bool eligible = next > 0 && next != loaded && decoder && job.file != nullptr && !wb.input.realtime_wireless &&
                          reads_ahead(job.config.kind) && worker_threads() > 1 && no_swap();
    std::shared_ptr<Ahead> after = eligible ? prepare(wb, job, next, decoder) : nullptr;
    if (!use && !after) return;
    // The next split is read once this one is in (its decoding has then found the sector
    // markers): one split read ahead at a time.
    std::shared_ptr<Ahead> taken = use ? ready : nullptr;
    const bool hand_over = use && uncleared;
    const bool long_run = use && splits_after(wb, loaded, trade_from_splits_after) >= trade_from_splits_after;
    job.decoder = [taken, decoder, after, hand_over, long_run](DecodeJob& j) {
        if (taken) {
            take_split(taken, j, decoder, hand_over, long_run);
            if (after) pass_memory_on(*taken, *after);
        } else {
            decoder(j);
        }
        if (after && !j.progress.cancel && !j.progress.failed && j.decode.markers_known) launch(*after, j.decode);
    };
    ready.reset();  // a split read for nothing is dropped here (its thread is waited for)
    if (!after) return;
    const std::lock_guard<std::mutex> lock(registry_mutex);
    registry()[&wb] = std::move(after);
}

void stop_read_ahead(const Workbench& wb) {
    std::shared_ptr<Ahead> a = take_entry(wb);
    if (a) a->progress.cancel = true;
    // The last owner waits for the thread (here, or the decoder stand-in of a split taking it).
}

}  // namespace vekt
