#include "channels/dead_reckoning.h"

#include <algorithm>
#include <cmath>

namespace vekt {

namespace {

constexpr double pi = 3.141592653589793;
constexpr double rad = pi / 180.0;
constexpr double earth_radius_m = 6378100.0;

double wrap360(double a) {
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
}

// Into (-180, 180].
double wrap180(double a) {
    a = wrap360(a);
    return a > 180.0 ? a - 360.0 : a;
}

}  // namespace

double dr_wrap180(double degrees) { return wrap180(degrees); }

namespace {

std::int32_t at(std::span<const std::int32_t> s, std::int64_t i) {
    return i >= 0 && static_cast<std::size_t>(i) < s.size() ? s[static_cast<std::size_t>(i)] : 0;
}

// Latitude (degrees) beyond which steps are taken on the sphere: near a pole 1 / cos(lat) runs
// away and a plane step north would carry the latitude past 90 degrees.
constexpr double polar_latitude = 85.0;

// The track is stepped on the plane tangent to the sphere at the current position. A step is a
// few centimetres against 6378 km: the spherical destination differs from the plane step by
// (d / R)^2, below the rounding of a double latitude, and costs four times the trigonometry.
// Near the poles each step is the great-circle step instead, which passes over a pole with the
// latitude coming down again and the longitude turned half round into (-180, 180].
struct LocalStepper {
    double lon = 0, lat = 0;   // degrees
    double inv_cos_lat = 1;    // 1 / cos(lat)
    double ref_lat = 0;        // latitude of the last exact cosine, radians
    double ref_inv_cos = 1, ref_tan = 0;

    void at(double lo, double la) {
        lon = lo;
        lat = la;
        exact();
    }
    void exact() {
        ref_lat = lat * rad;
        const double c = std::cos(ref_lat);
        ref_inv_cos = c != 0 ? 1.0 / c : 0.0;
        ref_tan = std::tan(ref_lat);
        inv_cos_lat = ref_inv_cos;
    }
    // The great-circle step, with the position as a unit vector turned towards the step's
    // bearing: unlike the spherical destination formula (an arcsine of a value next to 1 there)
    // it keeps its precision beside a pole.
    void sphere_step(double east, double north) {
        const double d = std::sqrt(east * east + north * north);
        if (!(d > 0)) return;
        const double phi = lat * rad, lam = lon * rad;
        const double cp = std::cos(phi), sp = std::sin(phi), cl = std::cos(lam), sl = std::sin(lam);
        const double ue = east / d, un = north / d;
        const double delta = d / earth_radius_m, cd = std::cos(delta), sd = std::sin(delta);
        // Position (cp cl, cp sl, sp), east (-sl, cl, 0), north (-sp cl, -sp sl, cp).
        const double x = cp * cl * cd + (-sp * cl * un - sl * ue) * sd;
        const double y = cp * sl * cd + (-sp * sl * un + cl * ue) * sd;
        const double z = sp * cd + cp * un * sd;
        lat = std::atan2(z, std::hypot(x, y)) / rad;
        lon = wrap180(std::atan2(y, x) / rad);
    }
    // Moves by `east` and `north` metres. Within 1e-5 rad (64 m) of the last exact cosine,
    // 1 / cos follows its first-order expansion, whose error (below 1e-10 of a step) is far
    // below what the sensors resolve.
    void move(double east, double north) {
        constexpr double to_deg = 1.0 / (earth_radius_m * rad);
        if (std::fabs(lat) > polar_latitude || std::fabs(lat + north * to_deg) > polar_latitude) {
            sphere_step(east, north);
            exact();
            return;
        }
        lon += east * to_deg * inv_cos_lat;
        lat += north * to_deg;
        const double dphi = lat * rad - ref_lat;
        if (std::fabs(dphi) > 1e-5) exact();
        else inv_cos_lat = ref_inv_cos * (1.0 + ref_tan * dphi);
    }
};

// sin and cos of a pitch channel value (degrees x 500, plus a constant offset) from a table over
// the values the range holds, where that is cheaper than computing them sample by sample. The
// table holds exactly what std::sin and std::cos give for the same angle.
class PitchTrig {
public:
    PitchTrig(std::span<const std::int32_t> pitch, std::int64_t start, std::int64_t end, double offset_degrees)
        : offset_(offset_degrees) {
        if (end - start < 4096 || pitch.empty()) return;
        const auto b = pitch.begin() + start, e = pitch.begin() + std::min<std::int64_t>(end, static_cast<std::int64_t>(pitch.size()));
        if (b >= e) return;
        const auto [lo, hi] = std::minmax_element(b, e);
        const std::int64_t span = static_cast<std::int64_t>(*hi) - *lo + 1;
        if (span > (end - start) / 4) return;
        first_ = *lo;
        sin_.resize(static_cast<std::size_t>(span));
        cos_.resize(static_cast<std::size_t>(span));
        for (std::int64_t k = 0; k < span; ++k) {
            const double r = angle(static_cast<std::int32_t>(first_ + k));
            sin_[static_cast<std::size_t>(k)] = std::sin(r);
            cos_[static_cast<std::size_t>(k)] = std::cos(r);
        }
    }
    void get(std::int32_t raw, double& sn, double& cs) const {
        const std::int64_t k = static_cast<std::int64_t>(raw) - first_;
        if (k >= 0 && k < static_cast<std::int64_t>(sin_.size())) {
            sn = sin_[static_cast<std::size_t>(k)];
            cs = cos_[static_cast<std::size_t>(k)];
            return;
        }
        const double r = angle(raw);
        sn = std::sin(r);
        cs = std::cos(r);
    }

private:
    double angle(std::int32_t raw) const { return (raw / 500.0 + offset_) * rad; }
    double offset_;
    std::int64_t first_ = 0;
    std::vector<double> sin_, cos_;
};

// Distances are measured on the 6371000 m sphere of the GPS distances, steps taken on 6378100 m.
constexpr double measured_per_step_metre = 6371000.0 / earth_radius_m;

}  // namespace

void dr_destination(double& lon, double& lat, double d, double theta) {
    const double delta = d / earth_radius_m;
    const double th = theta * rad;
    const double phi = lat * rad, lam = lon * rad;
    const double phi2 = std::asin(std::clamp(std::sin(phi) * std::cos(delta) + std::cos(phi) * std::sin(delta) * std::cos(th), -1.0, 1.0));
    const double lam2 =
        lam + std::atan2(std::sin(th) * std::sin(delta) * std::cos(phi), std::cos(delta) - std::sin(phi) * std::sin(phi2));
    lat = phi2 / rad;
    lon = lam2 / rad;
}

double dr_bearing(double lon1, double lat1, double lon2, double lat2) {
    const double p1 = lat1 * rad, p2 = lat2 * rad, dl = (lon2 - lon1) * rad;
    return wrap360(std::atan2(std::sin(dl) * std::cos(p2), std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl)) / rad);
}

DrTrack build_dead_reckoned_track(const DrSettings& s, const DrChannels& ch, const GpsTable* fixes, std::int64_t start,
                                  std::int64_t end) {
    DrTrack tr;
    build_dead_reckoned_track(s, ch, fixes, start, end, tr);
    return tr;
}

void build_dead_reckoned_track(const DrSettings& s, const DrChannels& ch, const GpsTable* fixes, std::int64_t start,
                               std::int64_t end, DrTrack& tr) {
    tr.longitude.clear();
    tr.latitude.clear();
    tr.height.clear();
    tr.sample.clear();
    tr.segments.clear();
    tr.path_length = 0;
    const std::int64_t split = static_cast<std::int64_t>(std::min(ch.speed.size(), ch.heading.size()));
    start = std::clamp<std::int64_t>(start, 0, split);
    end = std::clamp<std::int64_t>(end, start, split);
    const std::int64_t N = fixes != nullptr ? fixes->GPS_coords : 0;
    tr.gps_dr_correction.assign(static_cast<std::size_t>(2 * N), 0.0);

    // A usable fix at sample i: its 0-based index, or -1.
    auto usable = [&](std::int64_t i) -> std::int32_t {
        const std::int32_t f = at(ch.fix_number, i);
        if (f <= 0 || f > N) return -1;
        if (s.dr_gps_ground_truth_marked_events) {
            const std::int32_t m = at(ch.marked, i);
            if (s.dr_truth_marked_event == 10 ? m <= 0 : m != s.dr_truth_marked_event) return -1;
        }
        return f - 1;
    };

    double lon = s.dr_start_longitude, lat = s.dr_start_latitude;
    std::int32_t seg_start_fix = -1;
    if (s.dr_inherit_last_gps && N > 0) {
        for (std::int64_t i = start; i < end; ++i) {
            const std::int32_t j = usable(i);
            if (j < 0) continue;
            start = i;
            lon = fixes->longitude(j);
            lat = fixes->latitude(j);
            seg_start_fix = j;
            break;
        }
    }
    const bool correcting = s.dr_gps_correction && N > 0;
    int stepping = std::max(1, s.dr_gps_stepping);
    if (correcting && s.dr_gps_first_last_only) {
        int usable_fixes = 0;
        for (std::int64_t i = start; i < end; ++i) usable_fixes += usable(i) >= 0 ? 1 : 0;
        stepping = usable_fixes > 2 ? usable_fixes - 1 : 1;
    }

    const double f = s.dr_metres_per_bar;
    auto pressure_height = [&](std::int64_t i) {
        const double p = at(ch.pressure, i) / 100000.0;
        if (!s.dr_altitude_metres) return p;
        const double p0 = s.ground_pressure > 0 ? s.ground_pressure : 1000.0;
        return (1.0 - std::pow(std::max(p, 0.0) / p0, 0.19029495718363465)) * 44330.0;
    };
    auto height_at = [&](std::int64_t i, double running) {
        if (!s.dr_3d) return s.dr_start_height;
        switch (s.dr_height_mode) {
            case 1: return pressure_height(i);
            case 2: return running;
            case 3: return -(at(ch.pressure, i) / 100000.0) * f;
            default: return s.dr_start_height;
        }
    };

    double running_height = 0;  // height mode 2: sum of L sin p
    // At most one point per sample, plus the start and the pinned segment ends.
    const auto most = static_cast<std::size_t>(end - start) + 2;
    tr.longitude.reserve(most);
    tr.latitude.reserve(most);
    tr.height.reserve(most);
    tr.sample.reserve(most);
    tr.longitude.push_back(lon);
    tr.latitude.push_back(lat);
    tr.height.push_back(height_at(start, running_height));
    tr.sample.push_back(start);

    LocalStepper pos;
    pos.at(lon, lat);
    const PitchTrig pitch_trig(ch.pitch, start, end, s.dr_pitch_offset_degrees);
    // With GPS correction each segment is first run only to find where it ends (its points are
    // counted, not kept), then run again with the correction.
    std::int64_t explored_points = 0;
    double wind_east = 0, wind_north = 0, wind_bearing_of = 0;
    bool wind_known = false;

    // Segment state of the correction.
    std::int64_t seg_resume = start;  // first sample whose step belongs to the segment
    std::size_t seg_first_point = 0;
    double seg_lon = lon, seg_lat = lat, seg_path = 0, seg_running = running_height;
    double c = 0, q = 1;
    bool second_run = false;
    int counted = 0;

    bool tail = false;  // the run after the last corrected segment, kept as it is
    for (std::int64_t i = start;; ++i) {
        if (i >= end) {
            // The steps after the last fix were only explored: run them once more, keeping them.
            if (!correcting || second_run || tail || explored_points == 0) break;
            tail = true;
            pos.at(seg_lon, seg_lat);
            tr.path_length = seg_path;
            running_height = seg_running;
            i = seg_resume;
            if (i >= end) break;
        }
        // Step length.
        double v = at(ch.speed, i) / 4096.0;
        if (s.dr_vedba_limit) v = std::min(v, s.dr_vedba_limit_value);
        double L = 0;
        int pair = 0, sw = 0;
        bool steps = true;
        if (s.dr_step_by_marked_events) {
            const std::int32_t m = at(ch.marked, i);
            if (m <= 0 || m > 10) steps = false;
            else pair = m, sw = m - 1;
        }
        if (steps) {
            const double T = s.dr_step_threshold[static_cast<std::size_t>(pair)];
            const double C = s.dr_step_coefficient[static_cast<std::size_t>(pair)];
            if (s.dr_step_threshold_on[static_cast<std::size_t>(sw)] != 0) L = v >= T ? (v - T) * C : 0.0;
            else L = C;
        }
        L = q != 0 ? L / q : 0.0;
        const double p = at(ch.pitch, i) / 500.0 + s.dr_pitch_offset_degrees;
        const double heading = at(ch.heading, i) / 4096.0 + c;
        const double wind = s.dr_wind_vector ? s.dr_wind_speed * s.dr_wind_factor : 0.0;
        const int k = std::max(1, s.dr_mode3_lookahead);
        // The look-ahead of height mode 3 must stay inside the split.
        const bool steep = s.dr_3d && s.dr_height_mode == 3 && std::fabs(p) > s.dr_mode3_pitch_threshold && i + k < split;

        if (L > 0 || wind > 0 || steep) {
            double d = L;
            if (s.dr_3d && s.dr_height_mode == 2) {
                double sp = 0, cp = 1;
                pitch_trig.get(at(ch.pitch, i), sp, cp);
                d = L * cp;
                running_height += L * sp;
            } else if (s.dr_3d && s.dr_height_mode == 3) {
                if (steep) {
                    const double rate = std::fabs((at(ch.pressure, i) - at(ch.pressure, i + k)) / 100000.0 * f / k);
                    const double tp = std::tan(p * rad);
                    d = tp != 0 ? std::fabs(rate / tp) : 0.0;
                } else {
                    d = L * std::cos(p * rad);
                }
            }
            double east = 0, north = 0;
            if (d > 0) {
                const double th = heading * rad;
                east = d * std::sin(th);
                north = d * std::cos(th);
            }
            if (wind > 0 && q != 0) {
                if (!wind_known || c != wind_bearing_of) {
                    wind_known = true;
                    wind_bearing_of = c;
                    const double w = (s.dr_wind_direction + c) * rad;
                    wind_east = std::sin(w);
                    wind_north = std::cos(w);
                }
                east += wind / q * wind_east;
                north += wind / q * wind_north;
            }
            pos.move(east, north);
            // A step is metres long, far from where std::hypot's care for overflow pays.
            tr.path_length += std::sqrt(east * east + north * north) * measured_per_step_metre;
            if (correcting && !second_run && !tail) {
                ++explored_points;
            } else {
                tr.longitude.push_back(pos.lon);
                tr.latitude.push_back(pos.lat);
                tr.height.push_back(height_at(i, running_height));
                tr.sample.push_back(i);
            }
        }

        if (!correcting || tail) continue;
        const std::int32_t j = usable(i);
        if (j < 0 || j <= seg_start_fix) continue;
        if (++counted < stepping) continue;
        counted = 0;
        const double flon = fixes->longitude(j), flat = fixes->latitude(j);
        if (!second_run) {
            DrSegment g;
            g.start_fix = seg_start_fix;
            g.stop_fix = j;
            g.start_point = static_cast<std::int64_t>(seg_first_point);
            g.stop_point = static_cast<std::int64_t>(seg_first_point) + explored_points;
            explored_points = 0;
            g.dr_bearing = dr_bearing(seg_lon, seg_lat, pos.lon, pos.lat);
            g.gps_bearing = dr_bearing(seg_lon, seg_lat, flon, flat);
            g.dr_length = long_lat_to_distance(seg_lon, seg_lat, pos.lon, pos.lat);
            g.gps_length = long_lat_to_distance(seg_lon, seg_lat, flon, flat);
            // A segment the track did not move along cannot be stretched onto its fix: it is left
            // as it is (and still ends on the fix below).
            if (g.dr_length > 0 && g.gps_length > 0) {
                g.correction = g.gps_bearing - g.dr_bearing;
                c = g.correction;
                q = g.dr_length / g.gps_length;
            } else {
                c = 0;
                q = 1;
            }
            tr.gps_dr_correction[static_cast<std::size_t>(2 * j)] = wrap180(g.correction);
            tr.gps_dr_correction[static_cast<std::size_t>(2 * j + 1)] = g.gps_length - g.dr_length;
            tr.segments.push_back(g);
            // Run the segment again with the corrections.
            pos.at(seg_lon, seg_lat);
            tr.path_length = seg_path;
            running_height = seg_running;
            second_run = true;
            i = seg_resume - 1;
            continue;
        }
        // Second run done: the segment ends on its fix, which starts the next segment.
        if (!tr.segments.empty()) tr.segments.back().end_error = long_lat_to_distance(pos.lon, pos.lat, flon, flat);
        if (tr.sample.back() != i) {
            tr.longitude.push_back(flon);
            tr.latitude.push_back(flat);
            tr.height.push_back(height_at(i, running_height));
            tr.sample.push_back(i);
        } else {
            tr.longitude.back() = flon;
            tr.latitude.back() = flat;
        }
        pos.at(flon, flat);
        seg_lon = flon;
        seg_lat = flat;
        seg_path = tr.path_length;
        seg_running = running_height;
        seg_first_point = tr.longitude.size() - 1;
        seg_resume = i + 1;
        seg_start_fix = j;
        c = 0;
        q = 1;
        second_run = false;
    }
}

void dr_track_to_samples(const DrTrack& tr, std::span<double> out, std::int64_t samples) {
    samples = std::min<std::int64_t>(samples, static_cast<std::int64_t>(out.size() / 4));
    std::size_t p = 0;
    double cur[4] = {999.0, 999.0, 0.0, 0.0};
    for (std::int64_t i = 0; i < samples; ++i) {
        while (p < tr.sample.size() && tr.sample[p] <= i) {
            cur[0] = tr.longitude[p];
            cur[1] = tr.latitude[p];
            cur[2] = tr.height[p];
            cur[3] = 1.0;
            ++p;
        }
        std::copy(cur, cur + 4, out.begin() + 4 * i);
    }
}

}  // namespace vekt
