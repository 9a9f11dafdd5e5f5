#pragma once
// Shared pieces of the header pass, split over one file per family of file kinds.
#include <cstdint>
#include <functional>
#include <string>

#include "controls/control_edits.h"
#include "controls/control_names.h"
#include "controls/number_text.h"
#include "input/header_analysis.h"
#include "input/input_state.h"
#include "input/mapped_file.h"
#include "platform/platform.h"
#include "store/channel_store.h"
#include "store/split_state.h"

namespace vekt::header {

// What the header pass reads and writes: the input facts, what the window must show of them (the
// caller applies `shows` to its controls after the pass), the whole-file planes of the store, the
// split counter, and the prompts for the few questions a header can raise.
struct Context {
    InputState& input;
    ControlEdits& shows;
    ChannelStore& store;
    SplitState& split;
    Prompts& prompts;
    Console* console_out;
    const MappedFile& file;
    std::string name;        // the file name without its folder, for messages
    std::string path;        // the file's full path, for planes built from it later
    std::int64_t count = 0;  // the sample count the pass arrives at
    bool failed = false;     // the file was refused (reason in rejection_reason); the count stays 0
    int rate_box = 1;        // the rate in "Frequency (Hz)" when the pass starts (Hz)
    std::function<void(std::int64_t)> on_progress = nullptr;  // records or sectors counted so far
    HeaderPassProgress* watch = nullptr;  // progress and cancel of a pass the window follows
    bool cancelled = false;               // the pass stopped on the window's request

    InputState& in() { return input; }
    LayoutFlags& flags() { return input.flags; }
    void console(const std::string& line) {
        if (console_out != nullptr) console_out->write_line(line);
    }
    // Notes why a file cannot be read as what it claims to be; the count stays 0 and the selection
    // step shows the reason with its one rejection message.
    void fail(const std::string& problem) {
        if (input.rejection_reason.empty()) input.rejection_reason = name + ": " + problem;
        count = 0;
        failed = true;
    }
    // True when the file holds at least `bytes` bytes; otherwise the file is refused as too short
    // to hold `what`.
    bool holds(std::int64_t bytes, const std::string& what) {
        if (file.has(0, bytes)) return true;
        fail("the file is truncated: its " + int_text(file.size()) + " bytes are too short to hold " + what + " (" +
             int_text(bytes) + " bytes).");
        return false;
    }
    // Progress every 50,000 records or sectors.
    void progress(std::int64_t n) {
        if (on_progress) on_progress(n);
    }
    // Notes that the pass has reached byte `offset`; true when it must stop there because the
    // window asked it to. A stopped pass counts nothing, so the file is not taken.
    bool stop_at(std::int64_t offset) {
        if (watch == nullptr) return false;
        watch->bytes.store(offset, std::memory_order_relaxed);
        if (watch->on_percent) {
            const int p = watch->percent();
            if (p != watch->last_percent) watch->on_percent(watch->last_percent = p);
        }
        if (!watch->cancel.load(std::memory_order_relaxed)) return false;
        cancelled = true;
        count = 0;
        return true;
    }
};

// Allocates the time planes and marked_events_global for n samples; false (after the message)
// when memory runs out. With `filled_later` the planes are left uninitialised: the caller must
// write every sample.
bool allocate_planes(Context& cx, std::int64_t n, std::uint8_t month_fill, std::uint8_t year_fill,
                     bool filled_later = false);

// Allocates marked_events_global for n samples; false (after the message) when memory runs out.
bool allocate_marked_events(Context& cx, std::int64_t n);
// False (the file refused, the limit named) when a file of `n` samples is past `max_file_samples`.
bool within_sample_limit(Context& cx, std::int64_t n);

inline std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
inline std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::int32_t le32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

// Reads little-endian values one after another, refusing to go past the end of the file.
struct Cursor {
    const MappedFile& file;
    std::int64_t pos = 0;
    bool ok = true;
    std::int32_t i32() {
        if (!file.has(pos, 4)) {
            ok = false;
            return 0;
        }
        const std::int32_t v = le32(file.data() + pos);
        pos += 4;
        return v;
    }
    std::string text() {
        const std::int32_t len = i32();
        if (!ok || len < 0 || !file.has(pos, len)) {
            ok = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(file.data() + pos), static_cast<std::size_t>(len));
        pos += len;
        return s;
    }
    void skip(std::int64_t bytes) {
        if (bytes < 0 || !file.has(pos, bytes)) {
            ok = false;
            return;
        }
        pos += bytes;
    }
};

// Calendar helpers for the planes that keep month and year.
bool leap_year(int year);
int month_length(int month, int year);

// Running clock of the time planes: advances minute, hour, day, and for the layouts that keep
// the calendar, month and year.
struct PlaneClock {
    int day = 1, hour = 0, minute = 0, second = 0, month = 2, year = 2017;
    bool keeps_calendar = false;
    void next_day();
    void next_minute();
};

// Writes sample i of the time planes from a clock with day, hour, minute, second, month and a
// four-digit year.
template <class Clock>
void put_plane_time(DayCounterInfo& d, std::int64_t i, const Clock& c) {
    const auto u = static_cast<std::size_t>(i);
    d.day[u] = static_cast<std::uint16_t>(c.day);
    d.hour[u] = static_cast<std::uint8_t>(c.hour);
    d.minute[u] = static_cast<std::uint8_t>(c.minute);
    d.second[u] = static_cast<std::uint8_t>(c.second);
    d.month[u] = static_cast<std::uint8_t>(c.month);
    d.year[u] = static_cast<std::uint8_t>(c.year - 2000);
}

void analyse_logger_text(Context& cx);
void analyse_vekt(Context& cx);
// Fills the time planes (allocated for the header's N samples) from the timing block at `at`.
void read_vekt_timing(Context& cx, const VektHeader& h, std::int64_t at, int rate);
void analyse_lidar(Context& cx);
void analyse_column_text(Context& cx);
void analyse_comma_text(Context& cx);
void analyse_hex_text(Context& cx);

}  // namespace vekt::header
