#pragma once
// Further whole-file tools: the record-alignment diagnostic of a damaged record file, the merge
// of machine-learning ethograms ("999" rows) and the conversion of a tab-separated text of
// acceleration and pressure into a CAP sector file. Like the other file tools they write under
// temporary names renamed into place at the end, so a failed or stopped run leaves no output.
#include <cstdint>
#include <string>
#include <vector>

#include "export/file_utilities.h"

namespace vekt {

// ---- Record-alignment diagnostic ---------------------------------------------------------------

// Records looked at by one pass of the diagnostic.
inline constexpr std::int64_t record_alignment_max_records = 50000;

// A run of records that carry the same first and last byte.
struct RecordGroup {
    int first_byte = 0;
    int last_byte = 0;
    std::int64_t records = 0;
    int end_position = 0;  // position within its sector of the record that ended the group
    std::int64_t sector = 0;  // sector number (from the file's start) where the group began
};

// The groups of a record file, the last one still open when the pass ended. `ok` false with
// `message` when the file cannot be read.
struct RecordAlignment {
    bool ok = false;
    std::string message;
    std::vector<RecordGroup> groups;
};

// Reads up to `record_alignment_max_records` records of `byte_length` bytes from the third
// sector of `path` on (a sector holds 512 / byte_length records, the rest of it is padding). A
// record whose first or last byte differs from its group's ends the group, except at record
// positions 0 and 8 of a sector, and opens the next group.
RecordAlignment record_alignment(const std::string& path, int byte_length);

// The five values of a group separated by blanks, in the recovery table's order.
std::string record_group_text(const RecordGroup& g);

// ---- Ethogram merge ----------------------------------------------------------------------------

// Lines of an ethogram's header, copied from the first file and passed over in every file.
inline constexpr int ethogram_header_lines = 17;

struct EthogramRow {
    std::int64_t start = 0, stop = 0, category = 0;
};

// The rows of one ethogram file after its header: four integers per line separated by single
// characters (the first is not kept). False with `error` naming the file and line otherwise.
bool read_ethogram_rows(const std::string& path, std::vector<EthogramRow>& rows, std::string& error);

// The rows sorted by start (rows of equal start keep their order), then of each run of equal
// starts only the last kept.
std::vector<EthogramRow> merged_ethogram_rows(std::vector<EthogramRow> rows);

// The merged ethogram: the first 17 lines of the first file, then "999,start,stop,category" per
// merged row. `rows_read` receives the rows read per file.
UtilityResult merge_ethograms(const std::vector<std::string>& inputs, const std::string& output,
                              std::vector<std::int64_t>* rows_read = nullptr, const UtilityProgress& progress = {});

// The output name: the first file's path without its last four characters + "_merged_ethogram.csv".
std::string merged_ethogram_path(const std::string& first);

// ---- Text to CAP -------------------------------------------------------------------------------

inline constexpr int cap_rows_per_sector = 40;
inline constexpr int cap_row_bytes = 12;

// Converts a tab-separated text of X, Y, Z (g) and pressure rows into `cap_output`, 40 rows of
// four 24-bit little-endian values (X, Y, Z x 32768, pressure x 1000) and 32 spare bytes per
// 512-byte sector. A row whose pressure field is empty (or begins with 'n') takes the pressure of
// the last row before it that has one (999 before the first); the rows after the last pressure
// value are left out, and the rows kept are rounded down to whole sectors. `rows_output`
// receives every row kept with its pressure, tab-separated as read.
struct CapConversion {
    UtilityResult result;
    std::int64_t rows = 0;     // rows written to `rows_output`
    std::int64_t sectors = 0;  // sectors of the CAP file
};
CapConversion convert_text_to_cap(const std::string& input, const std::string& rows_output, const std::string& cap_output,
                                  const UtilityProgress& progress = {});

// A value of the CAP file: `v` x `scale` cut to a whole number and kept inside 24 bits.
std::int32_t cap_count(double v, double scale);

}  // namespace vekt
