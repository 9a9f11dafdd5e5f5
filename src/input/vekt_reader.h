#pragma once
// The vekt container (".vekt"): a read-only, versioned file of whole channels. A header with the
// channel codes, optional per-sample timing, marked events and labels, then one record of C
// little-endian doubles per sample. A code table maps each channel code to a channel of the
// store and an integer factor (a value v is stored as trunc(factor * v)).
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "input/raw_loader.h"
#include "input/whole_file_load.h"
#include "store/channel_store.h"

namespace vekt {

class Prompts;
class Console;

inline constexpr std::int32_t vekt_latest_version = 10;

// One row of the code table; channel -1 means the value is not stored in the channel store.
struct VektCode {
    int channel = -1;
    int factor = 0;
};
// The row of `code`; codes above 40 have no row (burst channels only).
VektCode vekt_code_entry(std::int32_t code);
// True when a file with `burst_channels` burst planes may hold `code`: a row of the table, or a
// code above 40 naming burst plane code - 40. Every reader of the vekt header checks its codes here.
bool vekt_code_known(std::int32_t code, std::size_t burst_channels);

// Timing encodings. YY = year - 2000; hour, minute and second are stored plus 10.
std::int64_t vekt_date_value(int year, int month, int day);
std::int64_t vekt_time_value(int hour, int minute, int second, int milliseconds);
std::int64_t vekt_date_time_value(int year, int month, int day, int hour, int minute, int second, int milliseconds);

struct VektClock {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0, milliseconds = 0;
};
// The next calendar day; without `leap_years` February keeps 28 days.
void vekt_next_day(VektClock& c, bool leap_years);
// One second on, carried into the minute, the hour and the calendar (with leap years).
void vekt_next_second(VektClock& c);
// Decodes a date-time value; false when a field is out of range.
bool vekt_decode_date_time(double value, VektClock& out);

// The integrity value of the first three Accel X samples (channel values, before the divisor).
std::int32_t vekt_check_value(std::int32_t x0, std::int32_t x1, std::int32_t x2);

struct VektFileHeader {
    std::int32_t version = 0;
    std::int64_t count = 0;  // samples N
    std::int32_t check = 0;
    std::int32_t combined_analogue = 0;  // A
    std::int32_t sampling_rate = 0;      // Hz; 0 when the file has none (below version 9)
    std::vector<std::string> burst_chans_names;
    std::vector<std::int32_t> codes;
    bool date_present = false, time_present = false, date_time_present = false, no_timing_present = false;
    bool do_not_calc_heading = false;
    bool heading_or_magnetometry_present = false;
    std::vector<std::string> marked_event_labels;
    std::vector<std::string> analogue_labels;
    std::vector<std::uint8_t> marked_events_global;
    ClockPlanes planes;
    std::uint64_t data_start = 0;   // vekt_file_data_start
    std::int64_t record_size = 0;   // vekt_file_record_size = 8 * C
};

// Reads and checks the header, the timing, the marked events and the labels. Without timing
// in the file the clock is made up from 1 January 2024 at `rate` samples per second (the file's
// own rate from version 9). On a damaged or newer file shows a message and returns false.
bool read_vekt_header(const std::string& path, double rate, VektFileHeader& header, Prompts& prompts,
                      Console* console = nullptr);

// State of the record decoder between records.
struct VektDecoder {
    const VektFileHeader* header = nullptr;
    bool split_zero = true;     // the loaded split is the file's first
    bool check_tested = false;
    bool check_failed = false;
    std::vector<std::vector<float>> burst_data;  // one plane of the split per burst channel
};

// Decodes the record `rec` (C doubles) into the sample at the store's cursor and advances it.
void translate_a_record_vekt_file_method(VektDecoder& d, const double* rec, ChannelStore& store);

// Reads `n` records from whole-file sample `first` and decodes them into a store already sized
// for them (cursor at 0). Stops decoding, but keeps the samples so far, once the integrity check
// fails. False when the records cannot be read. A set `cancel` stops between batches of records
// (true is still returned: the samples so far stay); `records` counts the records consumed.
bool decode_vekt_records(const std::string& path, const VektFileHeader& header, std::int64_t first, std::int64_t n,
                         VektDecoder& d, ChannelStore& store, const std::atomic<bool>* cancel = nullptr,
                         std::atomic<std::int64_t>* records = nullptr);

// Clock channels of the split from the whole-file time planes: 10-12, 17, 58, 59 (full year),
// 13 = seconds of the day and 40 = milliseconds.
void vekt_fill_clock_channels(const ClockPlanes& planes, std::int64_t first, ChannelStore& store);

// Decodes the split's records of a vekt container, with the user's acceleration divisor and the
// container's burst channels.
bool load_vekt_split(WholeFileLoad& cx);

}  // namespace vekt
