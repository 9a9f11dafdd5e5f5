#pragma once
// Magnetometer calibration settings that live for the whole run: the ellipsoid correction and the
// stored centroids. The hard-iron offsets themselves are `magxoff` .. in DerivedState.
#include <array>
#include <cstdint>
#include <vector>

#include "channels/mag_calibration.h"

namespace vekt {

struct MagCalibrationState {
    EllipsoidCorrection ellipsoid;                // the last fit
    bool ellipsoid_correction_required = false;  // correct every split after it loads
    bool mag_corr_insufficient_data_warning_given = false;
    double mean_mag_dist = 0;                     // spread of the corrected point cloud
    std::vector<Centroid> centroids;              // "Store centroid", at most max_centroids
    Centroid current;                             // the last "Find centroid"
    std::int64_t centroid_from = 0, centroid_to = 0;
    // Set once a time/date/offsets file has been read: only then is the clip correction of
    // saturated magnetometer samples allowed, with the mean field strength (in the sensor's unit)
    // that file stored.
    bool tdo_loaded = false;
    double magnetic_vec_sum_mean = 0.5;
    // The logger housing and its mounting (one of 24) last chosen for the heading; kept in the
    // time/date/offsets file.
    std::int32_t device_orientation_selection_value = 0;
    std::int32_t device_24_orientation_value = 0;
};

}  // namespace vekt
