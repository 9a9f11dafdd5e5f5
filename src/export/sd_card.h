#pragma once
// Getting a logger's recording off an SD card read as a raw volume (a block device or a disk
// image): the search for the header sector past the card's file system, the guided extraction of
// one recording into a sector file (or a ".ksa" file), the emergency extraction, the search for
// every recording on the card with its length, the copy of one of them, the dump of the whole
// card, and two repairs of sector files copied with damaged sectors.
//
// The card is only ever read. Positions are 64-bit sector numbers; a read that meets the end of
// the card stops there and the result says how much was read. Outputs are written under temporary
// names and renamed into place only when complete, so a failed or stopped run leaves no file.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "export/file_utilities.h"
#include "platform/raw_volume.h"

namespace vekt {

// Sectors written into one extracted file before the next piece begins (just under 2 GB, what the
// loader reads in one file).
inline constexpr std::int64_t card_file_sector_limit = 4'194'000;
// Sectors looked at for the header past the file system, and for the first data sector after it.
inline constexpr std::int64_t card_header_scan = 100'000;
inline constexpr std::int64_t card_tt_scan = 200;
// Sectors from the start of the card looked at by the search for recordings, and how many it keeps.
inline constexpr std::int64_t card_search_scan = 10'000;
inline constexpr std::size_t card_search_max = 100;
// Fixed windows of the emergency extraction's two files.
inline constexpr std::int64_t card_emergency_first = 4'194'302;
inline constexpr std::int64_t card_emergency_second = 4'000'000;

// Progress of a card tool: sectors handled so far and the share of the work done (0..100).
// Returning false stops the run.
using CardProgress = std::function<bool(std::int64_t sectors, int percent)>;

// The messages the card tools end with.
extern const char* const card_no_header_message;
extern const char* const card_no_data_message;
extern const char* const card_done_message;

// Where the search for the header begins: past the first partition's file allocation tables.
struct CardDataArea {
    bool ok = false;
    std::string message;
    bool partitioned = false;
    std::int64_t partition_start = 0;
    std::int64_t scan_start = 0;  // sector number
    std::string first_bytes_hex;  // the first 30 bytes of sector 0, for the console
};
CardDataArea locate_card_data_area(SectorReader& card);

// True when the sector begins with "KRUV" in any mix of letter cases, or with "ORV" likewise when
// `orv_too`.
bool card_header_signature(const unsigned char* sector, bool orv_too);
bool card_orv_signature(const unsigned char* sector);

// The header sector found past the file system. With `need_first_data`, a sector within 200 after
// it must carry 'T','T' in bytes 10-11 (its distance in `first_data_distance`, at least 1).
struct CardHeader {
    bool ok = false;
    bool stopped = false;
    std::string message;
    CardDataArea area;
    std::int64_t header = -1;
    std::int64_t first_data_distance = 0;
    bool orv = false;
    bool ksa = false;  // byte 5 of the header is 'K'
    std::vector<std::string> console;
};
CardHeader find_card_header(SectorReader& card, bool orv_too, bool need_first_data, const CardProgress& progress = {});

// What a card tool's run ended with.
struct CardRun : UtilityResult {
    std::int64_t sectors = 0;       // sectors copied (or, for the emergency extraction, read)
    std::string note;               // a remark to show beside success (e.g. the card ended early)
    std::vector<std::string> console;
};

// The output of a guided extraction into `folder` named `name`: piece 1 is name + ".txt" (or
// ".ksa"), piece k > 1 name + "_k.txt".
std::string card_output_path(const std::string& folder, const std::string& name, bool ksa, int piece);

// The guided extraction of the recording behind `found`. A sector file holds the header twice and
// then the data sectors from the first one on, up to and including the first sector whose recording
// markers differ; after `limit` data sectors the copy goes on in the next piece, which again begins
// with the header twice. A ".ksa" file holds the header, the two sectors after the 'T','T' sector
// and every further ':' or ';' sector of the recording.
CardRun extract_card_recording(SectorReader& card, const CardHeader& found, const std::string& folder,
                               const std::string& name, std::int64_t limit = card_file_sector_limit,
                               const CardProgress& progress = {});

// The emergency extraction behind the "KRUV" header of `found` into folder + "/2GB_emergency_extract.txt"
// and "_2.txt": the sectors of the fixed windows that carry the recording's markers.
CardRun extract_card_emergency(SectorReader& card, const CardHeader& found, const std::string& folder,
                               const CardProgress& progress = {});

// A recording found by the search: its header sector and its length in sectors (the run of sectors
// from header + 2 on that carry the markers of header + 2).
struct CardDataset {
    std::int64_t header = 0;
    std::int64_t sectors = 0;
};
struct CardSearch {
    bool ok = false;
    bool stopped = false;
    std::string message;
    std::int64_t signatures = 0;  // headers seen (only the first 100 are measured)
    std::vector<CardDataset> datasets;
    std::vector<std::string> console;
};
CardSearch search_card_recordings(SectorReader& card, const CardProgress& progress = {});

// The copy of one recording into `output`: its header and sectors + 2 sectors from it on, then
// the last sector once more with bytes 10-11 set to 0 (the end of the data for the loader).
CardRun copy_card_recording(SectorReader& card, const CardDataset& dataset, const std::string& output,
                            const CardProgress& progress = {});

// Every sector of the card into `output`, then the last sector once more.
CardRun dump_card(SectorReader& card, const std::string& output, const CardProgress& progress = {});

// Repairs of a sector file copied with damaged sectors (the input is only read).
// "text_fixed": the first sector twice, then every sector from 150 on (at most 4,194,153), then a
// sector of 512 '0' characters.
CardRun repair_sector_file(const std::string& input, const std::string& output, const CardProgress& progress = {});
// "testrun": the first sector, the second with the structure code "SPA", then, past 262 sectors and
// the damaged lead-in, every sector whose markers are 1 and 106.
CardRun filter_sector_file_markers(const std::string& input, const std::string& output,
                                   const CardProgress& progress = {});

}  // namespace vekt
