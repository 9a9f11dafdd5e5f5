#pragma once
// Data feeds of the view computed from the split: the g-sphere magnitude, the static-acceleration
// direction planes, the undulation array and the secondary series of dot plots.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vekt {

struct ChannelStore;

struct ViewFeeds {
    std::vector<double> acc_magnitude;               // per sample
    std::array<std::vector<float>, 2> pass_data_planes;  // planes 5 and 6: x, y, z per sample
    std::vector<double> new_3d_undulation_array;     // per sample, 0.8 .. 1.0
    std::vector<float> second_pitch_smoothed;        // per sample
    std::vector<float> second_smoothed_acc;          // x block, y block, z block
    std::vector<float> second_depth_diff;            // per sample
};

// Magnitude source (`opengl_gsphere_source`): 0 sqrt(x^2 + y^2 + z^2) of channels 0..2 / 4096,
// at most 15; 1 VeDBA (9); 2 ODBA (57); 3 VeSBA (28); 4 VeSBA+ (47), each / 4096. Returns the
// largest value (0 for an empty split).
double calculate_acc_magnitude(const ChannelStore& st, int source, ViewFeeds& f);

// Distance selection of the direction planes: entry 0 none, 1..9 a channel with its divisor.
struct DistanceSelection {
    int entry = 0;
    bool invert = false;
    double second_sphere_radius = 1.0;
    std::array<double, 20> maxminarray{};  // min, max pair of entry e at 2e, 2e + 1
};
// Plane 6 = the direction of the static acceleration (channels 14..16 / channel 88); plane 5 the
// same, scaled by the distance selection when one is made. Samples whose channel 88 is 0 keep
// their previous values.
void opengl_pressure_range_calculate(const ChannelStore& st, const DistanceSelection& sel, ViewFeeds& f);

// A smooth pseudo-random undulation of `n` samples spanning 0.8 .. 1.0 (generator seeded with 3).
// False, leaving the array empty, when the memory cannot be had.
bool create_new_3d_undulation_array(std::int64_t n, ViewFeeds& f);

// Centred running mean of `in` with window w (see the dot-plot options); samples without a full
// window are 0. A window below 1 counts as 1.
std::vector<float> centred_running_mean(const std::vector<double>& in, int w);

void second_pitch_smoothing(const ChannelStore& st, int pitch_smoothing, ViewFeeds& f);
void second_smoothed_acc_loop(const ChannelStore& st, int acc_smoothing, ViewFeeds& f);
// Vertical speed over the pitch: needs the secondary pitch; `sampling_freq` is the file's
// sampling rate in Hz, whole Hz counted (0 gives 0 everywhere).
void second_depth_diff(const ChannelStore& st, int depth_diff_window, double sampling_freq, ViewFeeds& f);

}  // namespace vekt
