/*
 * Works out by arithmetic where each sample's acceleration and tick byte lie in a 512-byte sector.
 * The layout flags select a kind, a per-kind rule is walked once from the sector header onwards,
 * and the resulting offsets stay in a table built on first use. Callers get references into that
 * table, so looking up a geometry costs no further walking.
 */
#include "input/sector_geometry.h"

#include "input/input_state.h"

namespace vekt {

namespace {

// Walks one sector's bytes sample by sample: `acc_bytes` of acceleration (0 when none), then
// `before_tick` further bytes, the tick, `after_tick` bytes, and the per-sample extras.
template <class Extra>
SectorGeometry walk(int samples, int header, int acc_bytes, int before_tick, int after_tick, Extra extra) {
    SectorGeometry g;
    g.samples = samples;
    // Entries from `samples` on keep -1, so an unused slot can't pass for a real offset.
    g.acc.fill(-1);
    g.tick.fill(-1);
    int p = header;
    for (int k = 0; k < samples; ++k) {
        g.acc[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(acc_bytes > 0 ? p : -1);
        p += acc_bytes + before_tick;
        g.tick[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(p);
        p += 1 + after_tick;
        // Extras follow the tick, so they shift only later samples. With a 12-byte header and 6
        // acceleration bytes, sample 0 has its tick at 18; sample 3 has it at 39, and 6 extra
        // bytes then put sample 4 at 46 instead of 40.
        p += extra(k);
    }
    return g;
}

SectorGeometry make(SectorKind kind) {
    switch (kind) {
        case SectorKind::Quilmar40:
        case SectorKind::TWA:
            // Magnetometer after every fourth sample, pressure block after every eighth.
            return walk(54, 12, 6, 0, 0, [](int k) { return ((k + 1) % 4 == 0 ? 6 : 0) + ((k + 1) % 8 == 0 ? 6 : 0); });
        case SectorKind::SQA:
            // The bound on k matters: sample 51 also completes a group of four, but no block
            // follows it.
            return walk(52, 12, 6, 0, 0, [](int k) {
                return ((k + 1) % 4 == 0 && k <= 47 ? 8 : 0) + ((k + 1) % 8 == 0 && k <= 47 ? 6 : 0);
            });
        case SectorKind::RWL:
            // Acceleration, magnetometer, tick; BMP085 block after samples 5 and 24.
            return walk(37, 12, 6, 6, 0, [](int k) { return (k == 5 || k == 24) ? 6 : 0; });
        case SectorKind::DKL:
            // No acceleration: the four Keller words, then the tick.
            return walk(55, 13, 0, 8, 0, [](int) { return 0; });
        case SectorKind::DKA:
            return walk(23, 13, 6, 0, 14, [](int) { return 0; });
        case SectorKind::FW2:
            return walk(23, 12, 6, 0, 12, [](int k) { return (k % 3 == 2 && k <= 20) ? 6 : 0; });
        case SectorKind::SPA:
            return walk(38, 12, 6, 6, 0, [](int) { return 0; });
        case SectorKind::SAU:
            return walk(47, 12, 6, 0, 2, [](int k) { return (k % 4 == 0 && k <= 44) ? 6 : 0; });
        case SectorKind::SWE:
            return walk(38, 12, 6, 0, 6, [](int) { return 0; });
        case SectorKind::TRB:
            return walk(43, 12, 6, 0, 0, [](int k) {
                return ((k % 3 == 2 && k <= 41) ? 12 : 0) + ((k % 6 == 5 && k <= 41) ? 4 : 0);
            });
        case SectorKind::None:
            break;
    }
    // Here the offsets are 0, not -1, so `samples == 0` is what marks a kind without geometry.
    return SectorGeometry{};
}

}  // namespace

// The first flag set wins, so the order of the tests decides the layout when several are set.
SectorKind sector_kind(const LayoutFlags& f) {
    if (f.tobrey) return SectorKind::TRB;
    if (f.dual_keller_mag_acc) return SectorKind::DKA;
    if (f.dual_keller) return SectorKind::DKL;
    if (f.new_flywire_2) return SectorKind::FW2;
    if (f.acc_mag_32gb) return SectorKind::SPA;
    if (f.structure_type_SAU) return SectorKind::SAU;
    if (f.structure_type_SWE) return SectorKind::SWE;
    if (f.graphene_bendy_sensor) return SectorKind::SQA;
    if (f.pebble_acc_mag_temp_pressure_40130404) return SectorKind::TWA;
    if (f.calc_pressure_on_load) return SectorKind::RWL;
    if (f.calc_pressure_mag_on_load || f.calc_mini_pressure_on_load) return SectorKind::Quilmar40;
    return SectorKind::None;
}

const SectorGeometry& sector_geometry(SectorKind kind) {
    static const std::array<SectorGeometry, 12> table = [] {
        std::array<SectorGeometry, 12> t{};
        // The 12 must equal the number of SectorKind enumerators, whose values index the table
        // unchecked.
        for (int i = 0; i < 12; ++i) t[static_cast<std::size_t>(i)] = make(static_cast<SectorKind>(i));
        return t;
    }();
    return table[static_cast<std::size_t>(kind)];
}

}  // namespace vekt
