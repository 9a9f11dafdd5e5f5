#pragma once
// File tools that work on whole files without loading them: the split of logger sector files into
// pieces that each begin with the input's two header sectors, the cut of a sector file at a
// sector, the cut of a text table at a line, the merge of text tables and of converted data files,
// and the change of a text table's field separator.
//
// Every tool writes its outputs under temporary names in the output's own folder and renames them
// into place only once all of them are complete, so a failed or stopped run leaves no partial
// output (an existing file of an output's name stays as it was). Offsets and counts are 64-bit.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vekt {

inline constexpr std::int64_t utility_sector_bytes = 512;
inline constexpr std::int64_t utility_header_bytes = 1024;
// Byte of the header block that marks a piece of a split file ('C').
inline constexpr std::int64_t utility_cut_mark_offset = 960;

// Progress of a tool: the current piece and the whole run, each 0..100. Returning false stops
// the run at that point.
using UtilityProgress = std::function<bool(int piece_percent, int whole_percent)>;

// What a run ended with. `written` lists the files put in place (in order); `message` says what
// happened in words the user reads (empty on a plain success).
struct UtilityResult {
    bool ok = false;
    bool stopped = false;
    std::vector<std::string> written;
    std::string message;
};

// ---- Logger sector files ----------------------------------------------------------------------

// The count of a sector file: its structure code, the samples per sector of that code, the data
// sectors (from the first data sector up to, not including, the first whose recording markers
// differ, or the end of the file's whole sectors) and the event count, counted as the header pass
// counts the file when it is loaded (`sector_file_samples`). `ok` false with `message` when the
// file cannot be read or cannot be split.
struct SectorFileCount {
    bool ok = false;
    bool stopped = false;
    std::string message;
    std::string code;
    int samples_per_sector = 0;
    std::int64_t data_sectors = 0;
    std::int64_t events = 0;
    bool empty = false;                 // the first data sector's markers are both zero
    std::vector<std::string> day_lines;  // "Day counter [...] : n" per change of day
};

// Samples per sector of a splittable structure code ("SWL", "SWA" 54, "SQA" 52, "SPA" 38), 0 for
// any other code.
int splittable_samples_per_sector(const std::string& code);

// Counts `path`; `progress` receives the share of the file read (whole_percent) and may stop it.
SectorFileCount count_sector_file(const std::string& path, const UtilityProgress& progress = {});

// Events per piece of a split into `pieces` files: events / pieces rounded up to a whole number
// of sectors of `samples_per_sector` (pieces below 1 count as 1).
std::int64_t split_events_per_piece(std::int64_t events, std::int64_t pieces, int samples_per_sector);

// Sectors of each piece. Into a number of files: every piece but the last holds the sectors of
// the per-piece events (never more than remain), the last every remaining data sector; pieces
// that would hold nothing are not made. By events per piece: pieces of events / samples per
// sector sectors (at least one), as many as the data sectors need.
std::vector<std::int64_t> split_plan_by_count(const SectorFileCount& c, std::int64_t pieces);
std::vector<std::int64_t> split_plan_by_events(const SectorFileCount& c, std::int64_t events_per_piece);

// One piece of a split: where it goes and whether it is written at all (a piece the user chose not
// to overwrite is passed over: its sectors are skipped and the next piece begins after them).
struct SplitPiece {
    std::string path;
    std::int64_t sectors = 0;
    bool write = true;
};

// Writes the pieces of `input`: the input's 1024 header bytes (with the cut mark when `mark` is
// set), then the pieces' sectors one after another from the first data sector on.
UtilityResult split_sector_file(const std::string& input, const std::vector<SplitPiece>& pieces, bool mark,
                                const UtilityProgress& progress = {});

// The cut at a sector: "<input>_0.txt" holds the header and the next `sector` sectors (as many as
// there are), "<input>_1.txt" the header and every further whole sector of the file.
UtilityResult cut_sector_file(const std::string& input, std::int64_t sector, const UtilityProgress& progress = {});

// ---- Text tables -------------------------------------------------------------------------------

// The cut of a text table at a line: the first output holds the title line and the next `lines`
// lines, the second the title line and every further line. Every line keeps all its characters
// and its own line end (a title without one gets the file's line end).
UtilityResult cut_text_table(const std::string& input, std::int64_t lines, const std::string& first_output,
                             const std::string& second_output, const UtilityProgress& progress = {});

// The merge of text tables into `output`: every line of every file with its own line end (a file
// whose last line has none gets one), the first line of every file but the first left out when
// `omit_titles` is set.
UtilityResult merge_text_tables(const std::vector<std::string>& inputs, bool omit_titles, const std::string& output,
                                const UtilityProgress& progress = {});

// Separator conversions: 0 TAB to ",", 1 "," to TAB, 2 ";" to ",".
enum class SeparatorChange { TabToComma = 0, CommaToTab = 1, SemicolonToComma = 2 };

// The output path of a conversion: the input path with its last three characters replaced by
// "csv" or "txt".
std::string converted_table_path(const std::string& input, SeparatorChange change);

// Converts `input` into `output` (which may name the input itself: the converted file replaces it
// only once it is complete).
UtilityResult convert_separators(const std::string& input, const std::string& output, SeparatorChange change,
                                 const UtilityProgress& progress = {});

// ---- Converted data files ----------------------------------------------------------------------

// Limits of a multiple merge of converted data files.
inline constexpr std::size_t raw_merge_max_files = 1000;
inline constexpr std::size_t raw_merge_max_named_files = 100;
inline constexpr std::size_t raw_merge_max_source_name = 99;

// The listing of a multiple merge: the first file with "S", "U", "M" or "V" sets the kind; after
// it only "S" and "V" files follow a "V" file; the first clash ends the list (`clash` set). Files
// that cannot be read or are no converted data files are left out and named in `skipped`.
struct RawMergeList {
    std::vector<std::string> paths;
    std::vector<std::int32_t> samples;
    std::vector<std::int32_t> bookmarks;
    std::vector<std::string> source_names;  // of "V" files, "" for others
    char kind = 0;
    bool clash = false;
    std::vector<std::string> skipped;
    std::string message;  // a limit passed: the list is refused
};
RawMergeList list_raw_merge_files(const std::vector<std::string>& paths);

// Merges the listed files pair by pair into `folder`: base + "_merged_1.raw" ... and the last step
// into "full_merged.raw" (a list of two writes only base + "_merged_1.raw"), base being the first
// file's name without its folder and last four characters. A step whose entry of `write` is false
// (the user declined to replace its existing file) is not written; its result still feeds the
// next step. An empty `write` writes every step.
UtilityResult merge_raw_files(const std::vector<std::string>& paths, const std::string& folder,
                              const std::vector<bool>& write, const UtilityProgress& progress = {});

// Merges the pair `a`, `b` (in that order) into `output`.
UtilityResult merge_raw_pair(const std::string& a, const std::string& b, const std::string& output,
                             const UtilityProgress& progress = {});

// The output names of `merge_raw_files`, in step order.
std::vector<std::string> raw_merge_outputs(const std::vector<std::string>& paths, const std::string& folder);

}  // namespace vekt
