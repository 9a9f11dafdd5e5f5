#pragma once
// The reader table: one row per file family the program reads. A row says how a chosen file
// name picks the family, which header reader counts its samples, which decoder or loader reads its
// splits and where its data starts. The file-selection step, the header pass, the split rule and
// the split decoder all read this table, so a new family is a row here plus its reader.
#include <cstdint>
#include <span>
#include <string_view>

#include "input/decode_config.h"
#include "input/input_state.h"
#include "input/whole_file_load.h"

namespace vekt {

namespace header {
struct Context;
}
struct ChannelStore;
struct DecodeState;

// The unit reader of a family whose splits are fixed-size units without recording markers, each
// decoded by the family's own routine. The split decoder reads such a family through its row
// alone (decoder kind `family`).
struct UnitReader {
    // Writes one unit's samples at the store's cursor and advances it by the number written.
    std::int32_t (*decode)(const DecodeConfig&, std::span<const std::uint8_t>, ChannelStore&, DecodeState&) = nullptr;
    int unit_bytes = 0;
    int samples = 0;  // the samples one data unit yields
    // The samples one data unit yields when the file's model decides them; nullptr: `samples`.
    int (*samples_of)(const DecodeConfig&) = nullptr;
    // Whether a unit whose first byte is this still belongs to the data; nullptr: every unit does.
    bool (*continues)(std::uint8_t first) = nullptr;
    // Whether the next unit goes to the decoder unchecked, whatever its first byte (the decoder
    // passes over it); nullptr: never.
    bool (*passed_unchecked)(const DecodeState&) = nullptr;
    // Joins the held readings of the slower sensors after a split is decoded; nullptr: none.
    void (*interpolate)(const DecodeConfig&, ChannelStore&) = nullptr;
    // Whether the file's model offers that joining ("Interpolate undersampled data?" is shown);
    // nullptr: every model of a family with `interpolate` does.
    bool (*offers_interpolation)(const DecodeConfig&) = nullptr;
    // The samples a unit counts when a requested split size is rounded so that half a split is
    // whole units (the count is also the split's `file_sector_divisor`); nullptr: split sizes stay
    // as asked.
    int (*split_unit_samples)(const LayoutFlags&) = nullptr;

    int samples_per_unit(const DecodeConfig& cfg) const { return samples_of != nullptr ? samples_of(cfg) : samples; }
    bool interpolation_offered(const DecodeConfig& cfg) const {
        return interpolate != nullptr && (offers_interpolation == nullptr || offers_interpolation(cfg));
    }
};

// What choosing a file of the family says about heading and magnetometry before its header is read.
enum class HeadingHint : std::uint8_t { Unchanged, Present, Absent };

struct FileFamily {
    std::string_view name;           // for messages and tests
    std::string_view name_ends_with;  // the chosen name's ending that picks the family ("" when a chooser entry does)
    bool LayoutFlags::*flag;         // the family's flag; the header pass takes the first row whose flag is set
    void (*analyse)(header::Context&);  // the header reader
    DecoderKind decoder;             // none: the family's loader reads its splits, not the split decoder;
                                     // family: the split decoder reads them through `units`
    std::int64_t data_start;         // byte offset of the first data unit
    WholeFileLoader load;            // reads a split itself; nullptr: the split decoder does
    bool whole_file;                 // the whole file is read as one split, whatever the split size
    HeadingHint heading = HeadingHint::Unchanged;
    UnitReader units{};              // the family's own unit reader (decoder kind `family`)
};

// In the order the header pass tries them. Files of no family are logger text files.
std::span<const FileFamily> file_families();

// Sets the flags of the families whose name ending the file name has, and the heading hint of the
// last of them that gives one. Endings are case-sensitive, as the loggers always name their files.
void sniff_file_family(std::string_view file_name, InputState& input);

// The family the flags name, or nullptr for a logger text file.
const FileFamily* family_of(const LayoutFlags& flags);

// Byte offset of the first data unit for a decode configuration: its family's, or past the two
// header sectors of a logger text file.
std::int64_t data_start_of(const DecodeConfig& cfg);

}  // namespace vekt
