/*
 * Turns stored integer channel samples into physical values for a fixed list of selectable
 * sources. The table pairs each label with a channel number and a divisor, and the value function
 * takes one such entry with a sample index and reads the store. Numbers 200 to 203 are not read as
 * channels: they select a vector length computed on the spot from three neighbouring channels.
 */
#include "channels/differentials.h"

#include <cmath>

namespace vekt {

const std::array<DifferentialSource, differential_channels_how_many_val_def>& differential_sources() {
    // Built once on the first call, so the returned reference stays valid until program exit.
    // Labels are not unique: "Geomag vectorial sum" is both 202, computed here, and 137, read as
    // stored, so identify an entry by its channel.
    static const std::array<DifferentialSource, differential_channels_how_many_val_def> table{{
        {"Accel vectorial sum", 200, 4096},
        {"Accel sm vectorial sum", 201, 4096},
        {"Geomag vectorial sum", 202, 4096},
        {"Geomag sm vectorial sum", 203, 4096},
        {"Accel X", 0, 4096}, {"Accel X smoothed", 14, 4096},
        {"Accel Y", 1, 4096}, {"Accel Y smoothed", 15, 4096},
        {"Accel Z", 2, 4096}, {"Accel Z smoothed", 16, 4096},
        {"Geomag X", 3, 4096}, {"Geomag X smoothed", 108, 4096}, {"Geomag X Normalised", 73, 4096}, {"Geomag X Median", 53, 4096},
        {"Geomag Y", 4, 4096}, {"Geomag Y smoothed", 109, 4096}, {"Geomag Y Normalised", 74, 4096}, {"Geomag Y Median", 54, 4096},
        {"Geomag Z", 5, 4096}, {"Geomag Z smoothed", 110, 4096}, {"Geomag Z Normalised", 75, 4096}, {"Geomag Z Median", 55, 4096},
        {"Temperature", 6, 100},
        {"Pressure", 7, 100000}, {"Pressure smoothed", 32, 100000},
        {"VeDBA", 9, 4096}, {"VeDBA smoothed", 111, 4096},
        {"ODBA", 57, 4096}, {"ODBA smoothed", 128, 4096},
        {"VeSBA", 28, 4096}, {"VeSBA smoothed", 65, 4096},
        {"VeSBA+", 47, 4096}, {"VeSBA+ smoothed", 66, 4096},
        {"Angular velocity", 119, 4096},
        {"Analog", 8, 1}, {"Analog smoothed", 141, 1},
        {"Geomag vectorial sum", 137, 4096}, {"Geomag vectorial sum sm", 138, 4096},
        {"Pitch", 140, 500}, {"Pitch smoothed", 67, 500},
        {"Roll", 61, 500}, {"Roll smoothed", 68, 500},
        {"Heading", 133, 4096}, {"Heading smoothed", 69, 4096},
        {"Longitude GPS", 79, 10000000}, {"Latitude GPS", 80, 10000000},
        {"Altitude GPS", 81, 4096},
        {"Light level", 39, 1},
        {"AAV", 114, 4096},
        {"GPS m/s", 154, 4096},
        {"Dyn AccX", 29, 4096}, {"Dyn AccY", 30, 4096}, {"Dyn AccZ", 31, 4096},
        {"PPAM", 162, 4096}, {"PPAM Smoothed", 170, 4096},
        {"Gyro X", 163, 4096}, {"Gyro Y", 164, 4096}, {"Gyro Z", 165, 4096},
        {"Euler Orient X", 166, 4096}, {"Euler Orient Y", 167, 4096}, {"Euler Orient Z", 168, 4096},
        {"Pressure diff (P1-P2)", 176, 100000}, {"Pressure diff (P1-P2) sm", 177, 100000},
    }};
    return table;
}

double differential_source_value(const ChannelStore& store, const DifferentialSource& s, std::int64_t i) {
    // First axis of each triple, indexed by channel - 200: 203 gives 108, so channels 108, 109 and
    // 110 are read.
    static constexpr int firsts[4] = {0, 14, 3, 108};
    if (s.channel >= 200 && s.channel <= 203) {
        const int f = firsts[s.channel - 200];
        double sum = 0;
        for (int k = 0; k < 3; ++k) {
            // Held as double because the square of a count above 46340 no longer fits in 32 bits.
            const double v = store.channel(f + k)[i];
            sum += v * v;
        }
        // One division after the root is enough since the three axes share a scale: counts 4096,
        // 0, 0 with divisor 4096 give 1.
        return std::sqrt(sum) / s.divisor;
    }
    return store.channel(s.channel)[i] / s.divisor;
}

}  // namespace vekt
