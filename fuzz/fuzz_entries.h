#pragma once
// The chooser entries the whole-load and header-pass targets pick from, each with a file name the
// entry accepts; the seed writer frames its seeds with the same table.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fixtures/file_kind_writers.h"
#include "fuzz_support.h"

namespace vekt::fuzz {

// "LAS files(*.ldat)", 0-based like the entries of file_kind_writers.h.
inline constexpr int entry_las = 15;

struct ChooserEntry {
    int entry;
    const char* name;
};
inline constexpr std::array<ChooserEntry, 12> kChooserEntries{{
    {vekt::testing::entry_raw, "f.raw"},
    {vekt::testing::entry_vekt, "f.vekt"},
    {vekt::testing::entry_old, "f.old"},
    {vekt::testing::entry_dat, "f.dat"},
    {vekt::testing::entry_csv, "accx_f.csv"},
    {vekt::testing::entry_txt, "f.txt"},
    {vekt::testing::entry_cap, "f.cap"},
    {vekt::testing::entry_cat, "f.cat"},
    {vekt::testing::entry_orv, "f.orv"},
    {vekt::testing::entry_ksa, "f.ksa"},
    {vekt::testing::entry_col, "cols.txt"},
    {entry_las, "f.ldat"},
}};

// The entry a framing byte names (its low seven bits).
inline const ChooserEntry& chooser_entry(std::uint8_t b) { return kChooserEntries[(b & 0x7f) % kChooserEntries.size()]; }

// False for an entry the run leaves out: VEKT_FUZZ_SKIP names file endings separated by commas
// (e.g. "old" while the load of a kind is known to be slow, so the run explores the others).
inline bool entry_fuzzed(const ChooserEntry& e) {
    static const std::string skip = [] {
        const char* v = std::getenv("VEKT_FUZZ_SKIP");
        return v == nullptr ? std::string() : "," + std::string(v) + ",";
    }();
    const std::string name = e.name;
    const std::string ending = "," + name.substr(name.rfind('.') + 1) + ",";
    return skip.find(ending) == std::string::npos;
}

// The framing byte of entry index k with the answer to the header's questions.
inline std::uint8_t chooser_byte(std::size_t k, bool yes) { return static_cast<std::uint8_t>(k | (yes ? 0x80 : 0)); }

// Writes the file of the entry (comma text also gets its "accy" and "accz" siblings).
inline std::string write_chosen_file(const ChooserEntry& e, const std::uint8_t* data, std::size_t size) {
    const std::string path = write_input(e.name, data, size);
    if (e.entry == vekt::testing::entry_csv) {
        write_input("accy_f.csv", data, size);
        write_input("accz_f.csv", data, size);
    }
    return path;
}

}  // namespace vekt::fuzz
