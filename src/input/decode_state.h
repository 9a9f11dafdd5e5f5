#pragma once
// State the record decoders carry between units of one load: the reset count, the fly-wire and
// dual-Keller lists, the GPS mark counter and the few values a later unit depends on.
#include <cstdint>
#include <vector>

namespace vekt {

struct DecodeState {
    // SD-card power fails seen in the split (byte 511 = 1).
    bool sd_card_resets_detected = false;
    std::int64_t sd_card_resets_count = 0;
    // Split sample indexes of sectors whose byte 511 marks an audio trigger (> 1, not 32).
    std::vector<std::int64_t> audio_trigger_samples;

    // Fly-wire pairs of the FW2 layout, three floats per sample; cleared at sample 0 of a split.
    std::vector<float> flywire1, flywire2;
    // Dual-Keller lists: pressure in bar and temperature in degrees C per decoded sample.
    std::vector<float> dual_keller_1, dual_keller_2, dual_kellerT_1, dual_kellerT_2;

    // Record layout: GPS fix counter (fix numbers count from 1) and the last fix time met.
    std::int32_t gps_coord_counter = 0;
    double last_gps_fix_time = -1.0;
    bool gps_fix_index_built = false;
    std::vector<std::int32_t> gps_fix_order;  // fix indexes sorted by time of day

    // Record layout: sectors whose battery and light have been read (the first is skipped).
    std::int64_t record_sectors_seen = 0;

    // 32 GB pebble: `g` is checked once at the first sample of the load and may be divided by 15.8.
    bool pebble_g_checked = false;
    double pebble_g = 0.0;

    // ".orv": a date block is followed by one block that carries no samples.
    bool orv_skip_next_block = false;
    // ".ksa": sectors that were not data (first byte not ':').
    std::int64_t ksa_transfer_sectors = 0;

    // Reading units from the file (the split driver): markers met and whether the data ended.
    bool markers_known = false;
    std::uint8_t marker = 0, marker2 = 0;  // record layout: last and first byte; sectors: bytes 10, 11
    int marker_change = 0;
    int marker_change_allowed = 1;
    bool end_of_data = false;
    std::int64_t records_in_sector = 0;
    std::vector<std::uint8_t> unit_buffer;

    // Forget everything of the previous load.
    void reset() { *this = DecodeState{}; }
    // Before decoding a split: the counts and lists that describe one split start afresh (the
    // fly-wire lists clear themselves at the split's first sample).
    void begin_split() {
        sd_card_resets_detected = false;
        sd_card_resets_count = 0;
        audio_trigger_samples.clear();
        dual_keller_1.clear();
        dual_keller_2.clear();
        dual_kellerT_1.clear();
        dual_kellerT_2.clear();
        record_sectors_seen = 0;
        orv_skip_next_block = false;
        end_of_data = false;
        marker_change = 0;
        records_in_sector = 0;
    }
};

}  // namespace vekt
