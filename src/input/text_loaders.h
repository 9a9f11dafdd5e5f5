#pragma once
// Loaders for older and foreign files that fill a whole split at once: ".old" character files,
// hexadecimal ".dat" text, column text (values prepared by the header pass) and comma text with
// its sibling files. Each sizes the store, fills its channels, sets the write cursor to the
// split's end and returns false with a message on a file it cannot use.
#include <cstdint>
#include <span>
#include <string>

#include "input/whole_file_load.h"
#include "store/channel_store.h"

namespace vekt {

class Prompts;
class Console;

// Samples a ".old" file of `file_size` bytes holds (whole sectors plus the whole samples of the last).
std::int64_t old_file_samples(std::int64_t file_size);
// ".old": 62-character samples, eight per 512-byte sector. `sample_count` is the count box
// (606600 by default; 0 or less when unreadable, then 1000000); never more than the file holds.
bool load_old_data_into_array(const std::string& path, std::int64_t sample_count, ChannelStore& store,
                              Prompts& prompts);

// Decodes one 62-character ".old" sample into split sample i (exposed for tests).
void decode_old_sample(const char* rec, std::int64_t i, ChannelStore& store);

// Hexadecimal ".dat": records "\r\nXXXX XXXX XXXX " of three 16-bit words. `finger_records` is
// the record count found by the header pass (0 or less: every record of the file).
bool load_finger_data_into_array(const std::string& path, std::int64_t finger_records, ChannelStore& store,
                                 Prompts& prompts);
// One ".dat" word in channel units: w / 4 below 32768, else -((65536 - w) / 16).
std::int32_t finger_word_value(std::uint32_t w);

// The divisor of `scale_column_acc_tb`: its number, 9.81 when unparsable or zero.
double column_scale(const std::string& text);

// Column text: `col_store` holds X, Y, Z x 4096 of every file sample. Split m (1-based) of
// `events_per_file` samples goes to channels 49, 50, 51, divided by `scale`.
bool load_accel_text_columns(std::span<const std::int32_t> col_store, std::int64_t events_per_file, int m,
                             double scale, ChannelStore& store, Prompts& prompts);

// Comma text: the chosen file's name without its first four characters is the common part;
// "accx", "accy", "accz" (required), "hrav", "temp" and "alt" (optional) followed by it, in the
// same folder, hold one number per line. `first_sample` is the whole-file number of the split's
// first sample, so later splits read their own part of the files.
bool load_accel_text_comma(const std::string& chosen_path, std::int64_t events_per_file, double scale,
                           std::int64_t first_sample, ChannelStore& store, Prompts& prompts);

// Called from the view's mouse-up handler; only reports on the console.
void load_acc_mag_total_data(Console& console);

// The text families' split loaders: column and comma text by split, ".dat" and ".old" files
// whole into one split.
bool load_column_text(WholeFileLoad& cx);
bool load_comma_text(WholeFileLoad& cx);
bool load_hex_text(WholeFileLoad& cx);
bool load_old_file(WholeFileLoad& cx);

}  // namespace vekt
