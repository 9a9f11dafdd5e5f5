#pragma once
// The magnetometer sphere of the view, on plain values: the point cloud a calibration range gives,
// its long axis, the ellipsoid fit with the hard-iron offsets and the soft-iron correction it
// yields, the reference and synthetic spheres, the urchins (spherical histograms of acceleration
// magnitude) and the captured point set. No Qt here.
//
// Units: channels hold counts (4096 counts = one unit of the sensor's scale); the cloud, the
// spheres and the fit work in units.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "channels/mag_calibration.h"

namespace vekt {

using Vec3 = std::array<double, 3>;

// The magnetometer of one or more sample ranges as points in units, offsets removed.
struct MagPointCloud {
    std::vector<Vec3> points;
    std::vector<double> lengths;                   // |point|
    double min_length = 0, max_length = 0;         // extremes of `lengths`
    Vec3 long_axis{};                              // the longest point (zero without points)
    std::vector<std::array<float, 4>> colours;     // RGBA per point
};

// The three magnetometer channels of a split (counts) and the offsets removed from them.
struct MagChannels {
    std::span<const std::int32_t> x, y, z;
    std::array<double, 3> offsets{};  // counts
};

// Points of samples [from, to) of every range (clipped to the channels); a sample whose value is
// not finite after the offsets are removed is left out. `missing` tells why the cloud is empty.
MagPointCloud mag_point_cloud(const MagChannels& ch, std::span<const std::pair<std::int64_t, std::int64_t>> ranges,
                              std::string& missing);

// Point colours by length: green = ((length - min) / (max - min) - subtract / 100) x amplify / 100,
// clamped to 0..1; a cloud whose lengths are all equal is coloured as its shortest point.
void colour_cloud_by_length(MagPointCloud& cloud, double subtract, double amplify);

// Outcome of fitting the ellipsoid to a cloud.
struct MagEllipsoidFit {
    bool ok = false;
    std::string message;                  // why the fit was refused
    EllipsoidCorrection correction;       // in units
    std::array<std::int32_t, 3> offsets{};  // hard-iron offsets: the centre in counts, toward zero
    double corrected_norm_spread = 0;     // (max - min) / mean of |corrected point - centre|
    double mean_mag_dist = 0;             // variance of |corrected point - centre|
};

// Fewest points the fit accepts (a general ellipsoid has nine parameters).
inline constexpr std::size_t min_fit_points = 9;

// Fits the ellipsoid of the cloud. Refused with a message for fewer than `min_fit_points` points,
// for values that are not numbers and for a cloud that spans no ellipsoid (all on a plane).
MagEllipsoidFit fit_mag_ellipsoid(std::span<const Vec3> points);

// The points with the fit's correction applied and the centre moved to the origin.
std::vector<Vec3> corrected_cloud(const MagEllipsoidFit& fit, std::span<const Vec3> points);

// Radius of the reference sphere from its box: 0.3 when the text is not a number or the value lies
// outside 0.1 .. 5.0.
double reference_sphere_radius(const std::string& text);
// Mean length of the points (0 for none).
double mean_point_length(std::span<const Vec3> points);

// The synthetic sphere: polar angle a from 0 in steps of 0.0628 below 3.2028, azimuth b from 0 in
// steps of 0.0628 below 6.4056; point (0.5 s cos a, 0.5 s sin a cos b, 0.5 s sin a sin b) - centre.
std::vector<Vec3> synthetic_sphere(double scale, const Vec3& centre);

// Least-squares sphere through the points (centre and radius). Refused with a message for fewer
// than 4 points, values that are not numbers and points that span no sphere (all on a plane).
struct SphereFit {
    bool ok = false;
    std::string message;
    Vec3 centre{};
    double radius = 0;
};
SphereFit fit_sphere(std::span<const Vec3> points);

// ---- Urchins -----------------------------------------------------------------------------------

// Facet directions for the acceptance angle `angle_deg`, ring by ring (polar angle p, azimuth q):
// (sin p cos q, cos p, -sin p sin q). Empty for an angle outside (0, 180).
std::vector<Vec3> urchin_facets(double angle_deg);

struct UrchinInput {
    std::span<const Vec3> acceleration;                  // units, one per sample of the split
    // The magnitude binned, one per sample (the searched acceleration magnitude); empty: the
    // length of each acceleration vector.
    std::span<const double> magnitude;
    std::pair<std::int64_t, std::int64_t> range1, range2;  // [from, to) each
    int bins = 200;                                     // B
    double max_amplitude = 0;                           // A: magnitudes at or above it are not counted
    double cone_deg = 10;                               // a sample counts in a facet within this angle
    bool first_minus_second = true;                     // which urchin the difference starts from
};

// Per facet `bins` counts of urchin 1, urchin 2 and |difference| (with `negative` where the
// difference was below 0). Facet by facet, a sample of a range counts in every facet whose cone
// holds it until the bin it counted into passes `urchin_bin_saturation`; from then on it is used
// and later facets skip it. The shorter range is scaled up by the ratio of the lengths before
// the difference.
inline constexpr double urchin_bin_saturation = 1313799;
struct Urchins {
    bool ok = false;
    std::string message;
    std::vector<Vec3> facets;
    int bins = 0;
    std::vector<double> hist1, hist2, diff;  // facets x bins
    std::vector<std::uint8_t> negative;      // facets x bins
    std::vector<double> max1, max2, max_diff;  // per facet
};
Urchins build_urchins(std::span<const Vec3> facets, const UrchinInput& in);

// Spines to draw: per facet one line from the unit sphere outward whose length is the facet's
// total count over the largest total, times `length`. Two points per spine.
std::vector<Vec3> urchin_spines(std::span<const Vec3> facets, std::span<const double> hist, int bins, double length);

// ---- Captured points ---------------------------------------------------------------------------

struct CapturedPoints {
    std::vector<Vec3> points;
    std::vector<std::array<double, 4>> colours;
};
// Points from..to of `points` (both ends included, smaller first, clipped), each coloured white.
CapturedPoints capture_points(std::span<const Vec3> points, std::int64_t from, std::int64_t to);
// Every point takes the colour of the three boxes (255 when a box is not a number, limited to
// 0..255) / 255, alpha 1.
void set_captured_colour(CapturedPoints& c, const std::string& red, const std::string& green, const std::string& blue);

// ---- Whole-file ("all mag") offsets ------------------------------------------------------------

// One chosen sub-sphere: its middle sample (whole file) and the correction that brings its fitted
// centre onto the hard-iron offsets in force (units, added to the magnetometer).
struct SubSphereOffset {
    std::int64_t sample = 0;
    Vec3 correction{};
};

// Splits the cloud of samples [0, n) into sub-spheres of `size` samples (the last may be shorter,
// and is dropped below 4 samples) and fits a sphere to each selected one (`selected[k]`, missing
// entries count as selected). `base` is the whole-file sample of point 0 and `offsets` the
// hard-iron offsets in force (units). `message` tells which sub-spheres failed; they are left out.
std::vector<SubSphereOffset> sub_sphere_offsets(std::span<const Vec3> raw_units, std::int64_t base, std::int64_t size,
                                                std::span<const std::uint8_t> selected, const Vec3& offsets,
                                                std::string& message);

// The default selection of `count` sub-spheres: flags 0, s, 2s, ... with s = count div
// ((samples div size) div 10), or only flag 0 when that divisor is 0.
std::vector<std::uint8_t> default_sub_sphere_selection(std::int64_t count, std::int64_t samples, std::int64_t size);

// The file text of the export; the range boxes' values as the user typed them.
std::string urchin_file_text(const Urchins& u, long long start1, long long stop1, long long start2, long long stop2);

}  // namespace vekt
