#pragma once
// The fixed meaning of every channel of the store. Parts of the program cite channels by index;
// this table gives each index its name, the unit and scale of the stored int32 (stored value =
// physical value x scale, truncated) and the areas of the program that write it. A channel that
// nothing fills for the loaded file stays 0; channels whose writers are `none` are always 0.
#include <cstdint>
#include <span>

#include "store/channel_store.h"

namespace vekt {

enum class ChannelWriter : std::uint32_t {
    none = 0,
    decoders = 1u << 0,          // record and sector decoders, loaders
    derived = 1u << 1,           // derived channels and calibration
    load_pipeline = 1u << 2,     // the load pipeline's post-load steps
    time_base = 1u << 3,         // time planes and time corrections
    gps = 1u << 4,               // GPS readers, synchronisation, dead reckoning
    annotations = 1u << 5,       // bookmarks, marked events, bitwise flags
    instruments = 1u << 6,       // serial capture, fly-wire, cytometry, FFT, audio
    sky_sphere = 1u << 7,        // the sphere builders
    exporting = 1u << 8,         // the tabular export
    cascade = 1u << 9,           // behavioural cascade
    view_actions = 1u << 10,     // in-view click actions
    behaviour_builder = 1u << 11,
};
constexpr ChannelWriter operator|(ChannelWriter a, ChannelWriter b) {
    return static_cast<ChannelWriter>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool writes(ChannelWriter set, ChannelWriter w) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(w)) != 0;
}

struct ChannelInfo {
    int index;
    const char* name;
    const char* stored_as;  // the stored unit as a reader would describe it, e.g. "g × 4096"
    const char* unit;       // physical unit ("" for a plain factor, "integer", "flag ...")
    double scale;           // stored = physical x scale
    ChannelWriter writers;
};

std::span<const ChannelInfo, number_of_channels> channel_table();
const ChannelInfo& channel_info(int index);

// Channel numbers other areas name often.
namespace ch {
inline constexpr int accel_x = 0, accel_y = 1, accel_z = 2;
inline constexpr int geomag_x = 3, geomag_y = 4, geomag_z = 5;
inline constexpr int temperature = 6, pressure = 7, analog = 8, vedba = 9;
inline constexpr int second = 10, minute = 11, hour = 12, total_secs = 13, day = 17;
inline constexpr int battery = 38, light = 39, decimal_secs = 40;
inline constexpr int raw_acc_x = 49, raw_acc_y = 50, raw_acc_z = 51;
inline constexpr int month = 58, year = 59;
inline constexpr int marked_events = 87;
inline constexpr int sd_card_reset = 129;
inline constexpr int mag_decoded_x = 134, mag_decoded_y = 135, mag_decoded_z = 136;
inline constexpr int bitwise = 161;
inline constexpr int cascade_node = 169;
inline constexpr int second_pressure = 173, second_temperature = 175;
inline constexpr int audio_trigger = 178;
}  // namespace ch

}  // namespace vekt
