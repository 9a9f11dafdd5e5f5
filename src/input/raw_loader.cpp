/*
 * Loads a converted file into the channel store, either whole or as one split that half overlaps
 * its neighbours. Both loaders take the counts and body offset from the header pass, size the
 * store, read the int32 blocks, and range-check the clock values before narrowing them or
 * computing with them. Results that are not channels collect in a ConvertedLoad. Once a load has
 * succeeded, its time planes and marks are copied into the store's whole-file state, which later
 * splits share. A load that fails returns false with the store emptied.
 */
#include "input/raw_loader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>

#include "input/binary_file.h"
#include "platform/platform.h"

namespace vekt {

namespace {

// Reads n little-endian int32 values into dst.
bool read_values(std::FILE* f, std::int32_t* dst, std::int64_t n, std::vector<unsigned char>& buf) {
    // Reading in pieces keeps buf at 256 KiB or less however large n is: 150000 values come as
    // 65536, 65536 and 18928. With n = 0 nothing is read and the call succeeds. After a short read
    // dst may already be partly filled, so callers must discard it.
    constexpr std::int64_t chunk = 1 << 16;
    for (std::int64_t done = 0; done < n;) {
        const std::int64_t k = std::min(chunk, n - done);
        buf.resize(static_cast<std::size_t>(k) * 4);
        if (std::fread(buf.data(), 1, buf.size(), f) != buf.size()) return false;
        for (std::int64_t j = 0; j < k; ++j) {
            const unsigned char* b = buf.data() + 4 * j;
            // Each byte is widened to unsigned before the shift, as a top byte of 128 or more
            // would not fit a signed int when shifted by 24. The result does not depend on the
            // machine's byte order: 2C 01 00 00 gives 300.
            dst[done + j] = static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                                      std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
        }
        done += k;
    }
    return true;
}

// Sizes the store; a failed allocation is reported instead of ending the program.
bool allocate_store(ChannelStore& store, std::int64_t samples, Prompts& prompts) {
    // The message is shown and the store emptied here, so callers return false directly; going
    // through refuse would show a second message.
    try {
        store.allocate(samples);
        return true;
    } catch (const std::bad_alloc&) {
        store.allocate(0);
        prompts.message("Please lower the number of events you are trying to load. Memory allocation error:  abs raw type");
        return false;
    }
}

bool seek(std::FILE* f, std::uint64_t pos) { return std::fseek(f, static_cast<long>(pos), SEEK_SET) == 0; }

// Turns per-source and per-bookmark sample counts into whole-file positions. It relies on the
// header pass having checked the counts, since they size the arrays here.
void take_header(const RawFileHeader& h, ConvertedLoad& out) {
    out.raw_type = raw_type_of(h.letter);
    out.total_events = h.count;
    out.fly_wire_loaded = h.letter == 'G' || h.letter == 'F';
    out.show_raw_ident = h.letter == 'V' || h.letter == 'W';
    if (h.letter == 'V') {
        out.merged_raw_file_filename_strings = {h.source_name};
        out.merged_raw_file_sizes = {h.count};
        out.raw_ident_array.assign(static_cast<std::size_t>(h.count), 0);
    } else if (h.letter == 'W') {
        out.raw_ident_array.reserve(static_cast<std::size_t>(h.count));
        for (std::size_t k = 0; k < h.sources.size(); ++k) {
            out.merged_raw_file_filename_strings.push_back(h.sources[k].name);
            out.merged_raw_file_sizes.push_back(h.sources[k].samples);
            // Sources of 3 and 2 samples give the indices 0 0 0 1 1, so a sample's whole-file
            // number looks up its source directly.
            out.raw_ident_array.insert(out.raw_ident_array.end(), static_cast<std::size_t>(h.sources[k].samples),
                                       static_cast<std::int32_t>(k));
        }
    }
    if (h.letter == 'M' || h.letter == 'F') {
        out.category_names = h.category_names;
        out.category_colours = h.category_colours;
        std::int64_t start = 0;
        std::int32_t order = 0;
        // Bookmarks lie end to end in the sample numbering: counts of 100 and 50 become 0..99 and
        // 100..149. Since end is inclusive, a bookmark without samples gets an end one below its
        // start.
        for (const RawBookmark& b : h.bookmarks) {
            LoadedBookmark lb;
            lb.start = start;
            lb.end = start + b.samples - 1;
            lb.enabled = b.enabled;
            lb.category = b.category;
            lb.order = order++;  // renumbered 0, 1, 2, ...
            lb.colour = b.colour;
            out.bookmarks.push_back(lb);
            start += b.samples;
        }
    }
}

// The clock fields of a converted file and the range of each: what the whole-file time planes
// hold (day in 16 bits, second, minute, hour and month in 8, the year as year - 2000 in 8). The
// planes carry the clock through split switches, time corrections and exports; a value beyond
// them would come back as another one (2305 as 2049), so the file is damaged. Within these
// ranges hour x 3600 + minute x 60 + second always fits the 32-bit seconds-of-day channel.
struct ClockField {
    int channel;
    const char* name;
    std::int32_t lo, hi;  // lo <= value <= hi
};
constexpr ClockField kClockFields[] = {{10, "second", 0, 255}, {11, "minute", 0, 255}, {12, "hour", 0, 255},
                                       {17, "day", 0, 65535},  {58, "month", 0, 255},  {59, "year", 2000, 2255}};
static_assert(255LL * 3600 + 255LL * 60 + 255LL <= INT32_MAX, "seconds of the day fit 32 bits");

// Empty when the n values of clock channel `channel` are in range; otherwise the message.
std::string clock_field_problem(const std::string& path, int channel, const std::int32_t* v, std::int64_t n) {
    // Reports the first value out of range, with its index counted from v. A channel that is not
    // in the table yields no problem, as does n = 0.
    for (const ClockField& f : kClockFields) {
        if (f.channel != channel) continue;
        for (std::int64_t i = 0; i < n; ++i)
            if (v[i] < f.lo || v[i] > f.hi)
                return path + ": damaged converted data file (" + f.name + " " + std::to_string(v[i]) +
                       " out of range at sample " + std::to_string(i) + ")";
    }
    return {};
}

// Fills the time planes of samples [first, first + n) from the split's clock channels.
void fill_planes(const ChannelStore& s, std::int64_t first, std::int64_t n, ClockPlanes& p) {
    // The store is indexed within the split and the planes by whole-file number, hence i on one
    // side and first + i on the other. The narrowing casts lose nothing only because the clock
    // channels passed clock_field_problem beforehand.
    for (std::int64_t i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(first + i);
        if (k >= p.size()) break;
        p.day[k] = static_cast<std::uint16_t>(s.at(17, i));
        p.hour[k] = static_cast<std::uint8_t>(s.at(12, i));
        p.minute[k] = static_cast<std::uint8_t>(s.at(11, i));
        p.second[k] = static_cast<std::uint8_t>(s.at(10, i));
        p.month[k] = static_cast<std::uint8_t>(s.at(58, i));
        p.year[k] = static_cast<std::uint8_t>(std::int64_t{s.at(59, i)} - 2000);  // any year: 64 bits
    }
}

void copy_fly_wire(ChannelStore& s, char letter) {
    if (letter != 'G' && letter != 'F') return;
    // Channels 90..95 are duplicated into 96..101. The length comes from target_events, so that
    // must be set and the body read before this call.
    for (int c = 90; c <= 95; ++c) std::copy_n(s.channel(c), s.target_events, s.channel(c + 6));
}

// Shows why the file cannot be loaded and leaves nothing loaded.
bool refuse(const std::string& message, ChannelStore& store, Prompts& prompts, ConvertedLoad& out) {
    // Returns false so that a loader can report, clean up and leave in one return statement.
    // Resetting out drops whatever take_header had already put there.
    prompts.message(message);
    store.allocate(0);
    out = ConvertedLoad{};
    return false;
}

}  // namespace

// Needs target_events set and channels 0-5 and 10-12 filled.
void finish_converted_channels(ChannelStore& s) {
    const std::int64_t n = s.target_events;
    for (int c = 0; c < 3; ++c) {
        std::copy_n(s.channel(c), n, s.channel(c + 49));
        std::copy_n(s.channel(c + 3), n, s.channel(c + 134));
    }
    // The sum is formed in 32 bits, so the clock ranges must have been checked first. For example
    // 13:05:09 gives 46800 + 300 + 9 = 47109.
    for (std::int64_t i = 0; i < n; ++i) s.at(13, i) = s.at(12, i) * 3600 + s.at(11, i) * 60 + s.at(10, i);
}

bool load_raw_data_into_array(const std::string& path, ChannelStore& store, Prompts& prompts, ConvertedLoad& out) {
    out = ConvertedLoad{};
    RawFileHeader h;
    std::uint64_t body = 0;
    std::string error;
    if (!read_raw_header(path, h, body, error)) return refuse(error, store, prompts, out);
    File f(std::fopen(path.c_str(), "rb"));
    // One seek is enough here: the body is read strictly in file order from this point on.
    if (!f || !seek(f.get(), body)) return refuse(path + ": cannot be read", store, prompts, out);
    take_header(h, out);
    const std::int64_t n = h.count;
    if (!allocate_store(store, n, prompts)) return false;
    store.target_events = static_cast<std::int32_t>(n);

    std::vector<unsigned char> buf;
    const auto channels = raw_body_channels(h.letter);
    bool ok = true;
    if (h.letter == 'M' || h.letter == 'F') {
        std::int64_t first = 0;
        for (const RawBookmark& b : h.bookmarks) {
            std::int32_t count = 0;
            // The count is read only to move the file position past it; the header pass has
            // already supplied the same number as b.samples.
            ok = ok && read_values(f.get(), &count, 1, buf);
            // Each bookmark's blocks are appended behind those of the previous one, so every
            // channel ends up continuous. The bookmark counts must therefore not add up to more
            // than the N samples the store was sized for. After a failed read, ok stops the
            // remaining ones.
            for (int c : channels) ok = ok && read_values(f.get(), store.channel(c) + first, b.samples, buf);
            first += b.samples;
        }
    } else {
        for (int c : channels) ok = ok && read_values(f.get(), store.channel(c), n, buf);
    }
    if (!ok) return refuse(path + ": damaged converted data file (short body)", store, prompts, out);
    // This has to precede both finish_converted_channels and fill_planes, which multiply and
    // narrow these values without checking them again.
    for (const ClockField& cf : kClockFields) {
        const std::string problem = clock_field_problem(path, cf.channel, store.channel(cf.channel), n);
        if (!problem.empty()) return refuse(problem, store, prompts, out);
    }
    copy_fly_wire(store, h.letter);
    finish_converted_channels(store);
    store.ctr_1000000 = store.target_events;

    out.planes.resize(static_cast<std::size_t>(n));
    fill_planes(store, 0, n, out.planes);
    out.marked_events_global.assign(static_cast<std::size_t>(n), 0);
    // The question comes after all checks, so a file that is refused never prompts the user.
    if (h.letter == 'U') {
        const Answer a = prompts.ask_yes_no("Create smoothed Mag channels?",
                                            "Undersampled Mag data. Do you still wish to generate smoothed Mag data?",
                                            MessageIcon::Question);
        out.undersampled_raw = a == Answer::No;
    }
    return true;
}

// Reads one split's samples for each channel, but the clock blocks for the entire file, because
// the time planes cover all samples whichever split is loaded.
bool load_raw_data_into_array_partial_initial(const std::string& path, int split, std::int64_t events_per_file,
                                              ChannelStore& store, Prompts& prompts, ConvertedLoad& out,
                                              std::int64_t& values_slider_value, std::int64_t& values2_slider_value) {
    out = ConvertedLoad{};
    RawFileHeader h;
    std::uint64_t body = 0;
    std::string error;
    if (!read_raw_header(path, h, body, error)) return refuse(error, store, prompts, out);
    if (h.letter == 'M' || h.letter == 'F')
        return refuse(path + ": a bookmark file cannot be loaded split by split", store, prompts, out);
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) return refuse(path + ": cannot be read", store, prompts, out);
    take_header(h, out);
    const std::int64_t total = h.count;
    const std::int64_t e = events_per_file > 0 ? events_per_file : 1000000;
    // Splits advance by half their length: with e = 1000000, splits 0, 1, 2 and 3 start at 0,
    // 500000, 1000000 and 1500000.
    const std::int64_t first = static_cast<std::int64_t>(split / 2) * e + (split % 2 == 1 ? e / 2 : 0);
    const std::int64_t end = std::min(first + e, total);
    // The last splits may be short: of 1200000 samples, split 1 holds 700000 and split 2 holds
    // 200000. A negative split, or one starting at or past the end, loads as empty and is not an
    // error.
    const std::int64_t n = split < 0 || first >= total ? 0 : end - first;
    out.first_sample = first;
    // The store gets room for a full split even when fewer samples follow; target_events tells how
    // many are valid.
    if (!allocate_store(store, e, prompts)) return false;
    store.target_events = static_cast<std::int32_t>(n);

    std::vector<unsigned char> buf;
    const auto channels = raw_body_channels(h.letter);
    bool ok = true;
    for (std::size_t k = 0; k < channels.size() && ok; ++k) {
        // Blocks span the whole file, so block k starts 4 * total * k bytes into the body. With
        // total = 1200000, k = 2 and first = 500000 the read starts at body + 9600000 + 2000000.
        // An empty split seeks to the block's start, since its first may lie beyond the block.
        const std::uint64_t block = body + 4ull * static_cast<std::uint64_t>(total) * k;
        ok = seek(f.get(), block + 4ull * static_cast<std::uint64_t>(n > 0 ? first : 0)) &&
             read_values(f.get(), store.channel(channels[k]), n, buf);
    }
    // The whole-file time planes from the clock blocks of the file.
    out.planes.resize(static_cast<std::size_t>(total));
    std::vector<std::int32_t> plane(static_cast<std::size_t>(total));
    // Describes how one clock block is narrowed into its plane. The member pointer lets one loop
    // serve the five 8-bit planes; day has another element type and takes the null branch.
    struct PlaneBlock {
        int channel;
        std::vector<std::uint8_t> ClockPlanes::*plane;  // null: the 16-bit day plane
        int minus;
    };
    const PlaneBlock planes[] = {{17, nullptr, 0},    {58, &ClockPlanes::month, 0},
                                 {59, &ClockPlanes::year, 2000}, {10, &ClockPlanes::second, 0},
                                 {11, &ClockPlanes::minute, 0},  {12, &ClockPlanes::hour, 0}};
    for (const PlaneBlock& pb : planes) {
        // The position in the channel list is also the block number in the file. Each channel in
        // the table must be in that list, or k would point past the last block.
        const auto it = std::find(channels.begin(), channels.end(), pb.channel);
        const std::uint64_t k = static_cast<std::uint64_t>(it - channels.begin());
        ok = ok && seek(f.get(), body + 4ull * static_cast<std::uint64_t>(total) * k) &&
             read_values(f.get(), plane.data(), total, buf);
        // Leaves before the range check, so a partly read plane is reported as a short body and
        // not as a bad clock value.
        if (!ok) break;
        // Checking the whole block also covers the loaded split, whose clock values come from the
        // same block. That is what allows finish_converted_channels to run below without a check
        // of its own.
        if (const std::string problem = clock_field_problem(path, pb.channel, plane.data(), total); !problem.empty())
            return refuse(problem, store, prompts, out);
        if (pb.plane == nullptr) {
            for (std::size_t i = 0; i < plane.size(); ++i) out.planes.day[i] = static_cast<std::uint16_t>(plane[i]);
            continue;
        }
        auto& dst = out.planes.*(pb.plane);
        // The stored year 2024 becomes 24; the other planes subtract 0.
        for (std::size_t i = 0; i < plane.size(); ++i) dst[i] = static_cast<std::uint8_t>(std::int64_t{plane[i]} - pb.minus);
    }
    if (!ok) return refuse(path + ": damaged converted data file (short body)", store, prompts, out);
    copy_fly_wire(store, h.letter);
    finish_converted_channels(store);
    store.ctr_1000000 = store.target_events;
    out.marked_events_global.assign(static_cast<std::size_t>(total), 0);
    // An empty split gives 0 and not -1, because std::clamp requires its lower bound not to exceed
    // its upper one. With n = 200000 a position of 450000 moves to 199999.
    const std::int64_t last = std::max<std::int64_t>(n - 1, 0);
    values_slider_value = std::clamp<std::int64_t>(values_slider_value, 0, last);
    values2_slider_value = std::clamp<std::int64_t>(values2_slider_value, 0, last);
    return true;
}

namespace {

// The whole-file clock planes a converted file brings replace those of the header pass (which
// has none for these files), so the time corrections work on converted files too.
void take_clock_planes(ChannelStore& s, const ClockPlanes& p) {
    DayCounterInfo& d = s.day_counter_info();
    const auto n = static_cast<std::int64_t>(p.size());
    // The new planes start without defined contents, so each of the six must be copied over its
    // full length below.
    d.allocate_uninitialised(n);
    std::copy(p.day.begin(), p.day.end(), d.day.begin());
    std::copy(p.hour.begin(), p.hour.end(), d.hour.begin());
    std::copy(p.minute.begin(), p.minute.end(), d.minute.begin());
    std::copy(p.second.begin(), p.second.end(), d.second.begin());
    std::copy(p.month.begin(), p.month.end(), d.month.begin());
    std::copy(p.year.begin(), p.year.end(), d.year.begin());
    d.decimals.clear();
}

// Sample counts alone decide whether the planes are taken. The marks go under the same condition
// because a load brings them as all zeros, and copying those on a split switch would erase the
// marks set since.
void take_converted_load(ChannelStore& s, ConvertedLoad& out) {
    // A merged file reads the planes of the whole file with every split; only the first split
    // of a load takes them over, so corrections made to the planes since survive a split switch.
    if (s.day_counter_info().samples != static_cast<std::int64_t>(out.planes.size())) {
        take_clock_planes(s, out.planes);
        const std::vector<std::uint8_t>& marks = out.marked_events_global;
        s.marked_events_global.take_fresh(marks.size());
        std::copy(marks.begin(), marks.end(), s.marked_events_global.begin());
    }
}

}  // namespace

// Channels go straight into the store, while planes and marks wait in out, so the whole-file state
// is replaced only after the load has succeeded.
bool load_converted_whole(WholeFileLoad& cx) {
    ConvertedLoad out;
    if (!load_raw_data_into_array(cx.path, cx.store, cx.prompts, out)) return false;
    take_converted_load(cx.store, out);
    return true;
}

bool load_converted_split(WholeFileLoad& cx) {
    ConvertedLoad out;
    // The white lines belong to the GUI thread; the post-load chain places them in the split.
    std::int64_t left = 0;
    // Both positions start at 0, which lies within any split, so the limiting done by the loader
    // leaves them unchanged.
    std::int64_t right = 0;
    if (!load_raw_data_into_array_partial_initial(cx.path, cx.split, cx.initial_events_per_file, cx.store,
                                                  cx.prompts, out, left, right))
        return false;
    take_converted_load(cx.store, out);
    return true;
}

}  // namespace vekt
