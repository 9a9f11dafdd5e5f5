/*
 * Fills a ChannelStore with the samples of one split from four kinds of text source: letter-coded
 * records in 512-byte sectors, lines of hex words, an x/y/z array already in memory, and sibling
 * files with one number per line. The four loaders at the end take a WholeFileLoad, choose the
 * limits and call the parsing loaders above them. A successful load leaves `target_events` and
 * `ctr_1000000` both at the number of samples decoded; a failed one shows a message and leaves the
 * store allocated for 0 samples. Column and comma loads decode acceleration into channels 49-51
 * first and copy it to 0-2 once the split's length is final.
 */
#include "input/text_loaders.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <vector>

#include "input/vec.h"
#include "platform/platform.h"
#include "controls/control_table.h"

namespace vekt {

namespace {

constexpr std::int64_t kSector = 512;
constexpr std::int64_t kOldSample = 62;
// Eight samples of 62 bytes take 496 bytes, so the last 16 bytes of each sector hold no sample and
// have to be stepped over.
constexpr std::int64_t kOldPerSector = 8;
constexpr std::int64_t kHoldSamples = 1800;  // samples per number of the slow comma files

// An empty file counts as read, so the load that follows succeeds with 0 samples; a read that
// stops short of the size found fails.
bool read_whole(const std::string& path, std::vector<char>& bytes) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    f.seekg(0, std::ios::end);
    const auto size = f.tellg();
    if (size < 0) return false;
    f.seekg(0);
    bytes.resize(static_cast<std::size_t>(size));
    return bytes.empty() || static_cast<bool>(f.read(bytes.data(), size));
}

// read_whole for a load: when the file cannot be read, says so and leaves nothing loaded.
bool read_whole_for_load(const std::string& path, std::vector<char>& bytes, ChannelStore& store, Prompts& prompts) {
    if (read_whole(path, bytes)) return true;
    prompts.message(path + ": cannot be opened");
    store.allocate(0);
    return false;
}

// Sets `target_events` to the whole allocated size. A caller that decodes fewer samples than it
// allocates must lower it afterwards, not before.
bool allocate(ChannelStore& store, std::int64_t samples, Prompts& prompts, const char* what) {
    try {
        store.allocate(samples);
    } catch (const std::bad_alloc&) {
        store.allocate(0);
        prompts.message(std::string("Please lower the number of events you are trying to load. Memory allocation error:  ") +
                        what);
        return false;
    }
    store.target_events = static_cast<std::int32_t>(samples);
    return true;
}

std::int32_t saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Casting NaN or an out-of-range double to an integer is undefined, so those cases are settled
// before the cast: NaN gives 0 and values too large either way give the nearest limit. The rest
// lose their fraction toward zero, so -1.7 becomes -1.
std::int32_t truncated(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// 'A' = 0 ... 'P' = 15; any other character counts 0.
int nibble(char c) { return c >= 'A' && c <= 'P' ? c - 'A' : 0; }

std::uint32_t hex_word(const char* p) {
    std::uint32_t w = 0;
    for (int k = 0; k < 4; ++k) w = w * 16 + HexCharToInt(static_cast<unsigned char>(p[k]));
    return w;
}

// One number per line; blank lines are skipped and unparsable lines count 0.
bool read_numbers(const std::string& path, std::int64_t skip, std::int64_t limit, std::vector<double>& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.clear();
    std::string line;
    std::int64_t seen = 0;
    while (static_cast<std::int64_t>(out.size()) < limit && std::getline(f, line)) {
        const auto b = line.find_first_not_of(" \t\r");
        if (b == std::string::npos) continue;
        // Only lines with text count toward `skip`. An unparsable line still adds an entry, which
        // keeps the numbers after it at their own sample index.
        if (seen++ < skip) continue;
        const auto e = line.find_last_not_of(" \t\r");
        const char* first = line.data() + b;
        const char* last = line.data() + e + 1;
        // std::from_chars does not accept a leading plus sign.
        if (*first == '+') ++first;
        double v = 0;
        auto r = std::from_chars(first, last, v);
        // The end of the parsed text is not checked, so "12.5 g" counts as 12.5.
        out.push_back(r.ec == std::errc() ? v : 0.0);
    }
    return true;
}

}  // namespace

// `rec` must have 62 readable characters; callers make sure of that by taking their sample count
// from old_file_samples.
void decode_old_sample(const char* rec, std::int64_t i, ChannelStore& s) {
    int d[kOldSample];
    for (int k = 0; k < kOldSample; ++k) d[k] = nibble(rec[k]);
    // Acceleration: three digits and a zero nibble; values above 4095 are negative in 13 bits.
    const int acc_digits[3][3] = {{3, 0, 1}, {7, 4, 5}, {11, 8, 9}};
    for (int a = 0; a < 3; ++a) {
        // The last character of each group of four is the highest digit. Digits 15, 15 and a last
        // digit of 1 give (1 * 256 + 15 * 16 + 15) * 16 = 8176, which the next line turns into
        // -16.
        std::int32_t v = ((d[acc_digits[a][0]] * 16 + d[acc_digits[a][1]]) * 16 + d[acc_digits[a][2]]) * 16;
        if (v > 4095) v = -((-v) & 8191);
        s.at(a, i) = v;
        s.at(a + 49, i) = v;
    }
    // Magnetometer: 16-bit two's complement, 1370 counts per gauss, stored x 4096.
    for (int m = 0; m < 3; ++m) {
        const int b = 13 + 4 * m;
        std::int32_t v = ((d[b] * 16 + d[b + 1]) * 16 + d[b + 2]) * 16 + d[b + 3];
        // For example 64166 becomes -1370, which is stored as -4096.
        if (v > 32767) v -= 65536;
        s.at(3 + m, i) = truncated(static_cast<double>(v) / 1370.0 * 4096.0);
    }
    const std::int32_t temp = ((d[26] * 16 + d[27]) * 16 + d[28]) * 16 + d[29];
    s.at(6, i) = temp * 10;
    std::int64_t pressure = 0;
    for (int k = 31; k <= 36; ++k) pressure = pressure * 16 + d[k];
    // Six hex digits times 1000 can pass 32 bits, so the product is formed in 64 bits and held at
    // the 32-bit maximum from 2147484 counts up.
    s.at(7, i) = saturate(pressure * 1000);
    // Each of these three pairs is a decimal tens digit and units digit. The mask drops the upper
    // bits of the tens character, so digits 13 and 9 give (13 & 7) * 10 + 9 = 59.
    s.at(10, i) = (d[38] & 7) * 10 + d[39];
    s.at(11, i) = (d[40] & 7) * 10 + d[41];
    s.at(12, i) = (d[42] & 3) * 10 + d[43];
}

// Counts whole samples only, including those of a last partial sector: 1100 bytes are 2 sectors
// (16 samples) and 76 bytes more, which hold 1 sample, so 17.
std::int64_t old_file_samples(std::int64_t size) {
    if (size <= 0) return 0;
    return (size / kSector) * kOldPerSector + std::min<std::int64_t>(kOldPerSector, (size % kSector) / kOldSample);
}

bool load_old_data_into_array(const std::string& path, std::int64_t sample_count, ChannelStore& store,
                              Prompts& prompts) {
    std::vector<char> bytes;
    if (!read_whole_for_load(path, bytes, store, prompts)) return false;
    const auto size = static_cast<std::int64_t>(bytes.size());
    const std::int64_t in_file = old_file_samples(size);
    const std::int64_t wanted = sample_count > 0 ? sample_count : 1000000;
    const std::int64_t n = std::min(wanted, in_file);
    if (!allocate(store, n, prompts, "memblock/2")) return false;
    // Sample 17 lies in sector 2, slot 1, at byte 2 * 512 + 62 = 1086.
    for (std::int64_t j = 0; j < n; ++j)
        decode_old_sample(bytes.data() + (j / kOldPerSector) * kSector + (j % kOldPerSector) * kOldSample, j, store);
    store.ctr_1000000 = store.target_events;
    return true;
}

std::int32_t finger_word_value(std::uint32_t w) {
    return w < 32768 ? static_cast<std::int32_t>(w / 4) : -static_cast<std::int32_t>((65536 - w) / 16);
}

bool load_finger_data_into_array(const std::string& path, std::int64_t finger_records, ChannelStore& store,
                                 Prompts& prompts) {
    std::vector<char> bytes;
    if (!read_whole_for_load(path, bytes, store, prompts)) return false;
    const auto size = static_cast<std::int64_t>(bytes.size());
    // A record is CR LF and three four-character words, each followed by a space, 17 bytes in all.
    // The line break in front is part of the match, so text on the file's first line is not found
    // unless a CR LF precedes it.
    auto is_record = [&](std::int64_t i) {
        const char* p = bytes.data() + i;
        return p[0] == '\r' && p[1] == '\n' && p[6] == ' ' && p[11] == ' ' && p[16] == ' ';
    };
    // Record positions are collected first because the store has to be allocated with the final
    // count before anything is decoded.
    std::vector<std::int64_t> starts;
    // The bound keeps p[16], the last byte the test looks at, inside the buffer; a file under 17
    // bytes gives no records.
    for (std::int64_t i = 0; i + 16 < size; ++i) {
        if (finger_records > 0 && static_cast<std::int64_t>(starts.size()) >= finger_records) break;
        if (is_record(i)) starts.push_back(i);
    }
    if (!allocate(store, static_cast<std::int64_t>(starts.size()), prompts, "memblock - load finger data")) return false;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const char* p = bytes.data() + starts[k];
        const std::uint32_t words[3] = {hex_word(p + 2), hex_word(p + 7), hex_word(p + 12)};
        for (int a = 0; a < 3; ++a) {
            const std::int32_t v = finger_word_value(words[a]);
            store.at(a, static_cast<std::int64_t>(k)) = v;
            store.at(a + 49, static_cast<std::int64_t>(k)) = v;
        }
    }
    store.ctr_1000000 = store.target_events;
    return true;
}

// The result is used as a divisor, so zero and non-finite input fall back to 9.81 just as
// unparsable text does.
double column_scale(const std::string& text) {
    const double s = parse_double_or(text, 9.81);
    return s != 0.0 && std::isfinite(s) ? s : 9.81;
}

bool load_accel_text_columns(std::span<const std::int32_t> col_store, std::int64_t events_per_file, int m,
                             double scale, ChannelStore& store, Prompts& prompts) {
    const std::int64_t e = events_per_file > 0 ? events_per_file : 1000000;
    const std::int64_t total = static_cast<std::int64_t>(col_store.size() / 3);
    if (m < 1) m = 1;
    // Splits are numbered from 1 and begin half a split apart: with e = 1000, m = 1, 2, 3 and 4
    // begin at samples 0, 500, 1000 and 1500.
    const std::int64_t first = (m / 2) * e - (m % 2 == 0 ? e / 2 : 0);
    // A split that begins past the end of the data gets 0 samples and still loads successfully.
    const std::int64_t n = std::clamp<std::int64_t>(total - first, 0, e);
    if (!allocate(store, e, prompts, "day_counter_info (col)")) return false;
    store.target_events = static_cast<std::int32_t>(n);
    for (std::int64_t i = 0; i < n; ++i)
        for (int a = 0; a < 3; ++a)
            store.at(49 + a, i) = truncated(col_store[static_cast<std::size_t>(3 * (first + i) + a)] / scale);
    store.ctr_1000000 = store.target_events;
    return true;
}

bool load_accel_text_comma(const std::string& chosen_path, std::int64_t events_per_file, double scale,
                           std::int64_t first_sample, ChannelStore& store, Prompts& prompts) {
    namespace fs = std::filesystem;
    const fs::path chosen(chosen_path);
    const std::string name = chosen.filename().string();
    if (name.size() <= 4) {
        prompts.message(chosen_path + ": the file name has no common part after its first four characters");
        store.allocate(0);
        return false;
    }
    // Whatever the first four characters of the chosen name are, the rest is shared by the sibling
    // files: "accx_07.txt" leads to "accy_07.txt" and "alt_07.txt".
    const std::string common = name.substr(4);
    auto sibling = [&](const char* prefix) { return (chosen.parent_path() / (prefix + common)).string(); };
    const std::int64_t e = events_per_file > 0 ? events_per_file : 1000000;

    std::vector<double> axes[3];
    const char* names[3] = {"accx", "accy", "accz"};
    for (int a = 0; a < 3; ++a) {
        if (!read_numbers(sibling(names[a]), first_sample, e, axes[a])) {
            prompts.message("Missing file: " + sibling(names[a]));
            store.allocate(0);
            return false;
        }
    }
    // The axis files may differ in length; the shortest one sets the sample count, so every sample
    // has all three axes.
    const std::int64_t n = static_cast<std::int64_t>(
        std::min({axes[0].size(), axes[1].size(), axes[2].size()}));
    if (!allocate(store, e, prompts, "memblock")) return false;
    store.target_events = static_cast<std::int32_t>(n);
    for (int a = 0; a < 3; ++a)
        for (std::int64_t i = 0; i < n; ++i)
            store.at(49 + a, i) = truncated(axes[a][static_cast<std::size_t>(i)] / scale * 4096.0);

    // Slow channels: each number holds for 1800 samples; only whole blocks are filled.
    struct Slow {
        const char* prefix;
        int channel;
        double factor;
    };
    const Slow slow[] = {{"hrav", 8, 1.0}, {"temp", 6, 100.0}, {"alt", 7, 100000.0}};
    for (const Slow& sl : slow) {
        std::vector<double> values;
        // Slow files are optional: a missing one is passed over without a message and the load
        // still succeeds.
        if (!read_numbers(sibling(sl.prefix), first_sample / kHoldSamples, n / kHoldSamples + 1, values)) continue;
        for (std::int64_t b = 0; b < static_cast<std::int64_t>(values.size()); ++b) {
            // With n = 4000 the numbers for samples 0-1799 and 1800-3599 are used; a third would
            // need 5400 samples, so the last 400 are not written here.
            if ((b + 1) * kHoldSamples > n) break;
            const std::int32_t v = truncated(values[static_cast<std::size_t>(b)] * sl.factor);
            std::fill_n(store.channel(sl.channel) + b * kHoldSamples, kHoldSamples, v);
        }
    }
    store.ctr_1000000 = store.target_events;
    return true;
}

void load_acc_mag_total_data(Console& console) { console.write_line("All data DR!!!"); }

namespace {

// Column and comma text hold only the acceleration: the decoded copy (49-51) is also the
// acceleration the rest of the program shows (0-2), as for every other file kind.
void copy_raw_acceleration(ChannelStore& s) {
    for (int a = 0; a < 3; ++a) std::copy_n(s.channel(49 + a), s.target_events, s.channel(a));
}

// ".dat" and ".old" files are read from their start into one split; never more samples than the
// working arrays of the load were sized for.
std::int64_t whole_file_limit(const WholeFileLoad& cx, std::int64_t wanted) {
    const std::int64_t cap = std::max<std::int64_t>(1, cx.initial_events_per_file);
    return wanted > 0 ? std::min(wanted, cap) : cap;
}

}  // namespace

bool load_column_text(WholeFileLoad& cx) {
    if (!load_accel_text_columns(cx.input.col_store, cx.initial_events_per_file, cx.split + 1,
                                 cx.column_divisor, cx.store, cx.prompts))
        return false;
    copy_raw_acceleration(cx.store);
    return true;
}

bool load_comma_text(WholeFileLoad& cx) {
    if (!load_accel_text_comma(cx.path, cx.initial_events_per_file, cx.column_divisor, cx.first_sample,
                               cx.store, cx.prompts))
        return false;
    // The files hold one number more than the samples the header pass counted: the split ends
    // with the file's last sample, like the split rule says, not one past it.
    if (cx.input.total_samples > 0) {
        // With 10000 samples counted and a split starting at 9000, 1001 decoded numbers are cut to
        // 1000. The cut comes before the copy below, which takes its length from `target_events`.
        const std::int64_t left = std::max<std::int64_t>(0, cx.input.total_samples - cx.first_sample);
        cx.store.target_events = static_cast<std::int32_t>(std::min<std::int64_t>(cx.store.target_events, left));
        cx.store.ctr_1000000 = cx.store.target_events;
    }
    copy_raw_acceleration(cx.store);
    return true;
}

bool load_hex_text(WholeFileLoad& cx) {
    return load_finger_data_into_array(cx.path, whole_file_limit(cx, cx.input.total_samples), cx.store,
                                       cx.prompts);
}

bool load_old_file(WholeFileLoad& cx) {
    return load_old_data_into_array(cx.path, whole_file_limit(cx, cx.input.total_samples), cx.store,
                                    cx.prompts);
}

}  // namespace vekt
