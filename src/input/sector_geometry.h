#pragma once
// Where the samples of each 512-byte sector layout lie: samples per sector and the byte offset of
// every sample's acceleration and tick byte. The header pass takes the ticks from here; the
// layouts are those of the record and sector decoders.
#include <array>
#include <cstdint>

namespace vekt {

struct LayoutFlags;

enum class SectorKind {
    None,      // record layout (or not a logger text file)
    Quilmar40, // 40:13:4:4: "SWL", "AAA", "SWA", "SWD", "PWA"
    TWA,
    SQA,
    RWL,
    DKL,
    DKA,
    FW2,
    SPA,       // 32 GB, both answers
    SAU,
    SWE,
    TRB,
};

struct SectorGeometry {
    int samples = 0;
    std::array<std::int16_t, 64> acc{};   // offset of the acceleration of sample k (-1: none)
    std::array<std::int16_t, 64> tick{};  // offset of the tick byte of sample k
};

SectorKind sector_kind(const LayoutFlags& flags);
const SectorGeometry& sector_geometry(SectorKind kind);

// The samples of a sector file of `data_sectors` data sectors: the sectors from the first data
// sector up to, not including, the first whose recording markers (bytes 10-11) differ from the
// first one's, or else to the end of the file's whole sectors. Each of them holds all its
// `samples_per_sector` samples. The header pass counts a file this way, and so does every tool
// that shows a count of a file before it is loaded, so that both show the same number.
inline std::int64_t sector_file_samples(std::int64_t data_sectors, int samples_per_sector) {
    return data_sectors > 0 && samples_per_sector > 0 ? data_sectors * samples_per_sector : 0;
}

}  // namespace vekt
