// Magnetometer calibration: hard-iron offsets from the extremes of a range, the ellipsoid
// (soft-iron) fit and its application, the centroid file, and the buttons the user presses on
// the example recording.
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <map>
#include <numbers>
#include <vector>

#include "channels/mag_calibration.h"
#include "fixtures/example_recording.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "app/view/view_input.h"
#include "vis/interaction_state.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// Unit vectors on a latitude/longitude grid, the poles and the axis ends included.
std::vector<Eigen::Vector3d> sphere_directions(int rings, int sectors) {
    std::vector<Eigen::Vector3d> out{{0, 0, 1}, {0, 0, -1}};
    for (int r = 1; r < rings; ++r) {
        const double lat = std::numbers::pi * r / rings - std::numbers::pi / 2;
        for (int s = 0; s < sectors; ++s) {
            const double lon = 2 * std::numbers::pi * s / sectors;
            out.emplace_back(std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat));
        }
    }
    return out;
}

TEST(MagCalibration, OffsetsFromARotatedLoggerEqualTheSphereCentreWithinOneCount) {
    struct Case {
        double cx, cy, cz, radius;
    };
    const Case cases[] = {{317, -842, 129, 1500}, {0, 0, 0, 2200}, {-4096.5, 2048.25, 77.7, 900}, {12000, -3, 5, 4096}};
    // Rings of an even count put points on the equator; sectors divisible by 4 on the axes.
    const auto dirs = sphere_directions(36, 72);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cx);
        ChannelStore st;
        st.allocate(static_cast<std::int64_t>(dirs.size()) + 10);
        st.target_events = static_cast<std::int64_t>(dirs.size()) + 10;
        // Samples 5 .. are the rotation; the samples around it lie far off and must be outside the range.
        for (std::int64_t i = 0; i < st.target_events; ++i)
            for (int a = 0; a < 3; ++a) st.channel(53 + a)[i] = 1'000'000;
        for (std::size_t k = 0; k < dirs.size(); ++k) {
            const Eigen::Vector3d p = Eigen::Vector3d(c.cx, c.cy, c.cz) + c.radius * dirs[k];
            for (int a = 0; a < 3; ++a) st.channel(53 + a)[static_cast<std::int64_t>(k) + 5] = static_cast<std::int32_t>(std::lround(p[a]));
        }
        const auto off = extremes_midpoint(st, 53, 5, 5 + static_cast<std::int64_t>(dirs.size()));
        EXPECT_NEAR(off[0], c.cx, 1.0);
        EXPECT_NEAR(off[1], c.cy, 1.0);
        EXPECT_NEAR(off[2], c.cz, 1.0);
    }
}

TEST(MagCalibration, EllipsoidFitRecoversAKnownEllipsoidWithinOnePercent) {
    struct Case {
        Eigen::Vector3d radii, centre, axis;
        double angle;
    };
    const Case cases[] = {
        {{1300, 800, 1000}, {150, -80, 40}, {1, 2, 3}, 0.7},
        {{4096, 3900, 4300}, {-600, 1200, 300}, {0, 0, 1}, 1.9},
        {{0.55, 0.42, 0.61}, {0.05, 0.01, -0.12}, {1, -1, 0.3}, -0.4},
        {{2000, 2000, 1400}, {0, 0, 0}, {0.2, 1, 0}, 2.6},
    };
    const auto dirs = sphere_directions(24, 48);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radii.transpose());
        const Eigen::Matrix3d R = Eigen::AngleAxisd(c.angle, c.axis.normalized()).toRotationMatrix();
        std::vector<std::array<double, 3>> points;
        for (const auto& u : dirs) {
            const Eigen::Vector3d p = c.centre + R * c.radii.asDiagonal() * u;
            points.push_back({p.x(), p.y(), p.z()});
        }
        std::string error;
        const EllipsoidCorrection e = fit_ellipsoid(points, error);
        ASSERT_TRUE(e.valid) << error;
        std::array<double, 3> want{c.radii[0], c.radii[1], c.radii[2]};
        std::array<double, 3> got = e.radii;
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 0.01 * want[k]);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(e.centre[static_cast<std::size_t>(k)], c.centre[k], 0.01 * want[0]);
        // Each fitted axis lies along the test's axis of the same length (when the lengths differ).
        for (int k = 0; k < 3; ++k) {
            const Eigen::Vector3d fitted(e.axes[static_cast<std::size_t>(3 * k)], e.axes[static_cast<std::size_t>(3 * k + 1)],
                                         e.axes[static_cast<std::size_t>(3 * k + 2)]);
            int j = 0;
            for (int m = 1; m < 3; ++m)
                if (std::fabs(c.radii[m] - e.radii[static_cast<std::size_t>(k)]) < std::fabs(c.radii[j] - e.radii[static_cast<std::size_t>(k)])) j = m;
            int same = 0;
            for (int m = 0; m < 3; ++m) same += std::fabs(c.radii[m] - c.radii[j]) < 1e-9 * c.radii[j];
            if (same == 1) {
                EXPECT_GT(std::fabs(fitted.dot(R.col(j))), 0.999) << k;
            }
        }
        // After the correction every point lies on one sphere around the centre.
        for (const auto& p : points) {
            const auto q = apply_ellipsoid(e, p);
            const double r = std::hypot(q[0] - e.centre[0], q[1] - e.centre[1], q[2] - e.centre[2]);
            ASSERT_NEAR(r, e.radius, 0.01 * e.radius);
        }
    }
}

TEST(MagCalibration, AnIncompleteCorrectionIsNeverApplied) {
    ChannelStore st;
    st.allocate(4);
    st.target_events = 4;
    for (int i = 0; i < 4; ++i)
        for (int a = 0; a < 3; ++a) st.channel(134 + a)[i] = st.channel(3 + a)[i] = 100 * i + a;
    // Never fitted: all parameters 0.
    EXPECT_FALSE(ellipsoid_correct_split(st, EllipsoidCorrection{}));
    for (int i = 0; i < 4; ++i)
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(st.channel(3 + a)[i], 100 * i + a);
            EXPECT_EQ(st.channel(147 + a)[i], 0);
        }
    // Points on a plane or too few points define no ellipsoid.
    std::vector<std::array<double, 3>> flat;
    for (int k = 0; k < 50; ++k) flat.push_back({std::cos(k * 0.3) * 100, std::sin(k * 0.3) * 100, 7});
    std::string error;
    EXPECT_FALSE(fit_ellipsoid(flat, error).valid);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fit_ellipsoid(std::span(flat).first(5), error).valid);
}

TEST(MagCalibration, CentroidCsvCountIsCheckedAgainstItsLines) {
    auto line = [](int k) {
        return std::to_string(0.1 * k) + ",0.5,-0.25,9,14,3,1,9,20,0,0\r\n";
    };
    std::string good = "3,centroids\r\n";
    for (int k = 0; k < 3; ++k) good += line(k);
    const CentroidFile ok = parse_centroid_csv(good);
    ASSERT_TRUE(ok.ok) << ok.error;
    ASSERT_EQ(ok.centroids.size(), 3u);
    EXPECT_DOUBLE_EQ(ok.centroids[2].xyz[0], 0.2);
    EXPECT_DOUBLE_EQ(ok.centroids[1].time_and_pressure[4], 9);

    std::string many = "101\n";
    for (int k = 0; k < 101; ++k) many += line(k);
    struct Case {
        std::string text;
        const char* error_part;
    };
    const Case cases[] = {
        {many, "more than the 100"},
        {"3\n" + line(1) + line(2), "holds 2 lines"},
        {"x\n" + line(1), "number of centroids"},
        {"1\n0.1,0.2,zz,1,2,3,4,5,6,7,8\n", "not a number"},
        {"1\n0.1,0.2\n", "fewer than 11"},
        {"-2\n", "number of centroids"},
        {"", "number of centroids"},
    };
    for (const Case& c : cases) {
        const CentroidFile f = parse_centroid_csv(c.text);
        EXPECT_FALSE(f.ok) << c.error_part;
        EXPECT_NE(f.error.find(c.error_part), std::string::npos) << f.error;
        EXPECT_TRUE(f.centroids.empty());
    }
}

// ---- The user's way, on the example recording ----------------------------------------------

void press(Workbench& wb, const char* button) {
    const ControlDef& def = wb.controls.table().at(button);
    ASSERT_TRUE(def.on_click) << button;
    ASSERT_TRUE(wb.controls.enabled(button)) << button;
    def.on_click(wb);
}

void set_white_lines(Workbench& wb, int left, int right) {
    wb.controls.set_value("values_slider", left);
    wb.controls.set_value("values2_slider", right);
    run_pipeline(wb);
}

std::int32_t median7(const Workbench& wb, int c, std::int64_t i) {
    std::vector<std::int32_t> w;
    for (std::int64_t k = i - 3; k <= i + 3; ++k) w.push_back(wb.store.at(c, k));
    std::sort(w.begin(), w.end());
    return w[3];
}

TEST(MagCalibration, CalcPrimaryOffsetsTakesTheMidpointOfTheMedianExtremesBetweenTheWhiteLines) {
    TestBench b;
    ASSERT_TRUE(load_example_recording(b));
    Workbench& wb = b.wb;
    // Equal white lines: the message, nothing changes.
    set_white_lines(wb, 500, 500);
    press(wb, "calc_primary_mag_offsets_button");
    EXPECT_EQ(b.fakes.prompts.last_text(),
              "Please set the white lines to the two extremes to define correction range and try again...");
    EXPECT_EQ(wb.controls.text("geomag_offset_x_tb"), "0");

    set_white_lines(wb, 9000, 400);  // lower first whatever the order
    press(wb, "calc_primary_mag_offsets_button");
    std::int32_t want[3];
    for (int a = 0; a < 3; ++a) {
        std::int32_t lo = INT32_MAX, hi = INT32_MIN;
        for (std::int64_t i = 400; i < 9000; ++i) {
            lo = std::min(lo, median7(wb, 3 + a, i));
            hi = std::max(hi, median7(wb, 3 + a, i));
        }
        want[a] = static_cast<std::int32_t>(std::trunc((hi - lo) * 0.5 + lo));
    }
    EXPECT_EQ(wb.controls.text("geomag_offset_x_tb"), std::to_string(want[0]));
    EXPECT_EQ(wb.controls.text("geomag_offset_y_tb"), std::to_string(want[1]));
    EXPECT_EQ(wb.controls.text("geomag_offset_z_tb"), std::to_string(want[2]));
    for (std::int64_t i : {0L, 777L, 14000L})
        for (int a = 0; a < 3; ++a) EXPECT_EQ(wb.store.at(83 + a, i), wb.store.at(3 + a, i) - want[a]);
}

// "Find centroid" between the white lines: the unit vector of the summed normalised magnetometer
// in the boxes (four decimals), and "Store centroid" keeps it with the time and pressure of the
// two ends.
TEST(MagCalibration, FindCentroidShowsTheUnitSumOfTheNormalisedMagnetometerBetweenTheWhiteLines) {
    TestBench b;
    ASSERT_TRUE(load_example_recording(b));
    Workbench& wb = b.wb;
    set_white_lines(wb, 9000, 400);
    press(wb, "find_centroid_button");
    press(wb, "store_centroid_button");
    double sum[3] = {0, 0, 0};
    for (std::int64_t i = 400; i <= 9000; ++i)
        for (int a = 0; a < 3; ++a) sum[a] += wb.store.at(73 + a, i) / 4096.0;
    const double len = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    ASSERT_GT(len, 0.0);
    ASSERT_EQ(wb.magcal.centroids.size(), 1u);
    const Centroid& stored = wb.magcal.centroids[0];
    const char* boxes[3] = {"centroid_x_tb", "centroid_y_tb", "centroid_z_tb"};
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(stored.xyz[static_cast<std::size_t>(a)], sum[a] / len, 1e-12) << a;
        EXPECT_NEAR(std::stod(wb.controls.text(boxes[a])), sum[a] / len, 0.5e-4) << wb.controls.text(boxes[a]);
    }
    const std::int64_t ends[2] = {400, 9000};
    for (int e = 0; e < 2; ++e) {
        const std::size_t k = static_cast<std::size_t>(4 * e);
        EXPECT_EQ(stored.time_and_pressure[k], wb.store.at(12, ends[e]));
        EXPECT_EQ(stored.time_and_pressure[k + 1], wb.store.at(11, ends[e]));
        EXPECT_EQ(stored.time_and_pressure[k + 2], wb.store.at(10, ends[e]));
        EXPECT_EQ(stored.time_and_pressure[k + 3], static_cast<double>(wb.store.at(7, ends[e]) / 100000));
    }
}

TEST(MagCalibration, EllipsoidIsAppliedToEverySplitIntoItsOwnChannelsAndRemoved) {
    TestBench b;
    Workbench& wb = b.wb;
    b.fakes.files.choices.push_back({true, example_recording_path().string(), 1});
    b.fakes.prompts.answers.push_back(Answer::No);
    press(wb, "select_file_to_convert_button");
    wb.controls.set_text("eventsperfile", "4000");
    press(wb, "convertnow");
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    // Nothing fitted or typed yet (the boxes hold 0): refused with a message, nothing reloaded.
    press(wb, "apply_ellipsoid_values_button");
    EXPECT_EQ(b.fakes.prompts.last_text(),
              "The ellipsoid correction values must be numbers, the three semi-axes above 0: please fit the ellipsoid or "
              "enter its values");
    EXPECT_FALSE(wb.requests.load_new_data);

    std::map<int, std::vector<std::array<std::int32_t, 3>>> decoded;
    for (int s : {3, 1}) {
        wb.requests.selecting_data_split_value = s;
        wb.requests.load_new_data = true;
        run_pipeline(wb);
        auto& d = decoded[s];
        for (std::int64_t i = 0; i < wb.store.target_events; ++i)
            d.push_back({wb.store.at(134, i), wb.store.at(135, i), wb.store.at(136, i)});
    }
    set_white_lines(wb, 0, static_cast<int>(wb.store.target_events - 1));
    press(wb, "fit_ellipsoid_button");
    const EllipsoidCorrection e = wb.magcal.ellipsoid;
    if (!e.valid) {
        // A walk on level ground is no calibration sphere: the fit says so once and clears.
        EXPECT_NE(b.fakes.prompts.last_text().find("Please use more data"), std::string::npos);
        GTEST_SKIP() << "the example's point cloud defines no ellipsoid";
    }
    EXPECT_EQ(wb.controls.text("geomag_ellipsoid_maxx_tb").empty(), false);
    press(wb, "apply_ellipsoid_values_button");
    run_pipeline(wb);
    for (int s : {1, 3}) {
        if (s != 1) {
            wb.requests.selecting_data_split_value = s;
            wb.requests.load_new_data = true;
            run_pipeline(wb);
        }
        const auto& d = decoded[s];
        for (std::int64_t i = 0; i < wb.store.target_events; i += 97) {
            const auto& p = d[static_cast<std::size_t>(i)];
            const Eigen::Vector3d c(e.centre[0], e.centre[1], e.centre[2]);
            Eigen::Matrix3d W;
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k) W(r, k) = e.W[static_cast<std::size_t>(3 * r + k)];
            const Eigen::Vector3d q = W * (Eigen::Vector3d(p[0], p[1], p[2]) - c) + c;
            for (int a = 0; a < 3; ++a) {
                EXPECT_EQ(wb.store.at(147 + a, i), static_cast<std::int32_t>(std::trunc(q[a]))) << s << " " << i;
                EXPECT_EQ(wb.store.at(3 + a, i), wb.store.at(147 + a, i));
                // The decoded copy stays as decoded.
                EXPECT_EQ(wb.store.at(134 + a, i), p[static_cast<std::size_t>(a)]);
            }
        }
    }
    press(wb, "remove_ellipsoid_button");
    run_pipeline(wb);
    for (std::int64_t i = 0; i < wb.store.target_events; i += 97)
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(wb.store.at(3 + a, i), decoded[3][static_cast<std::size_t>(i)][static_cast<std::size_t>(a)]);
            EXPECT_EQ(wb.store.at(147 + a, i), 0);
        }
}

// A logger turned through every orientation, first inside a clean field (a sphere around a
// hard-iron offset), then inside a distorted one (an ellipsoid): chosen through the file chooser,
// the offsets found from the first turn and the ellipsoid fitted to the second and applied.
TEST(MagCalibration, TurnedLoggerGivesItsOffsetsAndItsEllipsoidTheUsersWay) {
    // Words per channel unit: X and Y 1100 per gauss, Z 980; a channel holds gauss x 4096. The
    // centre and radius are whole multiples of 275 (X, Y) and 245 (Z) words, so the extremes
    // decode to whole counts and the centre is known exactly in counts.
    const Eigen::Vector3d centre_words(825, -1100, 490);
    const double radius_words = 13475;
    const Eigen::Vector3d per_word(4096.0 / 1100, 4096.0 / 1100, 4096.0 / 980);
    const Eigen::Vector3d centre = centre_words.cwiseProduct(per_word);  // (3072, -4096, 2048)
    const Eigen::Vector3d semi(9000, 6000, 7500);
    const Eigen::Matrix3d R = Eigen::AngleAxisd(0.6, Eigen::Vector3d(1, 2, 3).normalized()).toRotationMatrix();
    const auto dirs = sphere_directions(24, 48);
    std::vector<std::array<int, 3>> readings;
    auto hold = [&readings](const Eigen::Vector3d& w) {
        // Three readings (about twelve samples) per orientation: the median filter sees a still logger.
        for (int k = 0; k < 3; ++k)
            readings.push_back({static_cast<int>(std::lround(w.x())), static_cast<int>(std::lround(w.y())),
                                static_cast<int>(std::lround(w.z()))});
    };
    // A still start before the turn (the white lines stay clear of the file's first samples).
    for (int k = 0; k < 4; ++k) hold(centre_words + radius_words * Eigen::Vector3d(1, 0, 0));
    for (const auto& u : dirs) hold(centre_words + radius_words * u);
    // A sector holds 54 samples and 13 readings, each reading from sample 4k + 3 of its sector on.
    auto sample_of = [](std::size_t reading) { return static_cast<std::int64_t>(reading / 13 * 54 + reading % 13 * 4); };
    const std::int64_t sphere_samples = sample_of(readings.size());
    for (const auto& u : dirs) hold(centre_words + R * semi.asDiagonal() * u);
    const std::int64_t end_samples = sample_of(readings.size());

    TempDir dir;
    const std::string path = dir.file("turns.txt");
    {
        const auto bytes = fixtures::make_mag_turn_recording(readings);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
    }
    TestBench b;
    Workbench& wb = b.wb;
    b.fakes.files.choices.push_back({true, path, 1});
    b.fakes.prompts.answers.push_back(Answer::No);
    press(wb, "select_file_to_convert_button");
    press(wb, "convertnow");
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    ASSERT_GE(wb.store.target_events, end_samples - 54);

    // The white lines around the first turn, "Calc primary mag offsets".
    set_white_lines(wb, 20, static_cast<int>(sphere_samples - 20));
    press(wb, "calc_primary_mag_offsets_button");
    const char* boxes[3] = {"geomag_offset_x_tb", "geomag_offset_y_tb", "geomag_offset_z_tb"};
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(std::stod(wb.controls.text(boxes[a])), centre[a], 1.0) << a;

    // The second turn: "Fit ellipsoid", "Apply ellipsoid values".
    const std::int64_t from = sphere_samples + 20, to = end_samples - 80;
    set_white_lines(wb, static_cast<int>(from), static_cast<int>(to));
    press(wb, "fit_ellipsoid_button");
    const EllipsoidCorrection& e = wb.magcal.ellipsoid;
    ASSERT_TRUE(e.valid);
    // The ellipsoid in counts is the word ellipsoid scaled per axis: its semi-axes are the
    // singular values of diag(per_word) R diag(semi).
    const Eigen::Matrix3d M = per_word.asDiagonal() * R * semi.asDiagonal();
    Eigen::Vector3d want = Eigen::JacobiSVD<Eigen::Matrix3d>(M).singularValues();
    std::array<double, 3> got = e.radii;
    std::sort(got.begin(), got.end());
    std::sort(want.data(), want.data() + 3);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[static_cast<std::size_t>(k)], want[k], 0.01 * want[k]);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(e.centre[static_cast<std::size_t>(k)], centre[k], 0.01 * want[0]);

    press(wb, "apply_ellipsoid_values_button");
    run_pipeline(wb);
    // Every sample of the second turn now lies on one sphere around the centre, within 1 %.
    double lo = 1e300, hi = 0;
    for (std::int64_t i = from; i < to; ++i) {
        const Eigen::Vector3d p(wb.store.at(3, i), wb.store.at(4, i), wb.store.at(5, i));
        const double r = (p - centre).norm();
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    EXPECT_LT(hi - lo, 0.01 * hi) << lo << " .. " << hi;
}

// Pointer column of fraction f along the trace columns of a W x H view (default layout: the
// columns start 0.34 - 0.167 - 1.333 scene units left of the centre and span 1.333 + 1.202
// aspect-scaled units; one scene unit is H/3 pixels).
int trace_column(double f, int W, int H) {
    const double tx = (0.34 - 0.167 - 1.333) + f * (1.333 + 1.202);
    return static_cast<int>(std::lround(W / 2.0 + tx * (static_cast<double>(W) / H) * H / 3.0));
}

TEST(MagCalibration, BookmarksChosenWithAltRightPressesGiveTheOffsetsOfTheirSmoothedExtremes) {
    TestBench b;
    ASSERT_TRUE(load_example_recording(b));
    Workbench& wb = b.wb;
    const std::int64_t T = wb.store.target_events;
    ASSERT_GT(T, 12000);
    ASSERT_EQ(wb.traces.window.Left_extreme_value, 0);
    ASSERT_EQ(wb.traces.window.Right_extreme_value, T - 1);
    // Three bookmarks made between the white lines, around a quarter, a half and four fifths of
    // the split.
    struct Range { std::int64_t a, b; };
    const Range made[3] = {{T / 4 - 300, T / 4 + 300}, {T / 2 - 200, T / 2 + 250}, {T * 4 / 5 - 100, T * 4 / 5 + 100}};
    for (const Range& r : made) {
        set_white_lines(wb, static_cast<int>(r.a), static_cast<int>(r.b));
        press(wb, "bookmark_add_button");
    }
    ASSERT_EQ(wb.bookmarks.table.size(), 3u);

    const int W = 1150, H = 600;
    auto at = [&](double f) {
        PointerInput in;
        in.W = W, in.H = H;
        in.px = trace_column(f, W, H), in.py = H / 3;
        return in;
    };
    // Hovering names the bookmark under the pointer without marking it.
    panel1_MouseMove(wb, at(0.5));
    EXPECT_TRUE(wb.interaction().bookmark_2d_indicator.found);
    EXPECT_EQ(wb.interaction().bookmark_2d_indicator.row, 1);
    EXPECT_EQ(wb.interaction().bookmark_2d_indicator.in_split_start, made[1].a);
    EXPECT_EQ(wb.interaction().bookmark_2d_indicator.in_split_stop, made[1].b + 1);
    EXPECT_FALSE(wb.bookmarks.table[1].mag_correction);
    panel1_MouseMove(wb, at(0.1));
    EXPECT_FALSE(wb.interaction().bookmark_2d_indicator.found);

    // Alt + right over the first two; a second press on the middle one takes its mark off, a third
    // puts it back. A press away from every bookmark marks nothing.
    for (double f : {0.25, 0.5, 0.5, 0.5, 0.1}) {
        PointerInput in = at(f);
        in.mods.alt = true;
        in.right = true;
        panel1_MouseDown(wb, in, PressButton::Right);
        panel1_MouseUp(wb, in, PressButton::Right);
    }
    EXPECT_TRUE(wb.bookmarks.table[0].mag_correction);
    EXPECT_TRUE(wb.bookmarks.table[1].mag_correction);
    EXPECT_FALSE(wb.bookmarks.table[2].mag_correction);

    // The offsets: the midpoint of the extremes of the smoothed magnetometer (offsets still 0)
    // over the samples of the two chosen bookmarks.
    std::int32_t want[3];
    for (int a = 0; a < 3; ++a) {
        std::int32_t lo = INT32_MAX, hi = INT32_MIN;
        for (int k = 0; k < 2; ++k)
            for (std::int64_t i = made[k].a; i <= made[k].b; ++i) {
                lo = std::min(lo, wb.store.at(108 + a, i));
                hi = std::max(hi, wb.store.at(108 + a, i));
            }
        want[a] = static_cast<std::int32_t>(std::trunc((hi - lo) * 0.5 + lo));
    }
    wb.controls.set_selected("opengl_mag_find_method_combo", 1);
    run_pipeline(wb);
    press(wb, "calc_primary_mag_offsets_button");
    EXPECT_EQ(wb.controls.text("geomag_offset_x_tb"), std::to_string(want[0]));
    EXPECT_EQ(wb.controls.text("geomag_offset_y_tb"), std::to_string(want[1]));
    EXPECT_EQ(wb.controls.text("geomag_offset_z_tb"), std::to_string(want[2]));
    EXPECT_NE(want[0], 0);
}

// The offsets found from chosen bookmarks are those of the magnetometer itself: whatever offsets
// are in force when "Calc primary mag offsets" is pressed, the result is the midpoint of the
// extremes of the smoothed decoded magnetometer, smoothed here from channels 134-136.
TEST(MagCalibration, OffsetsFromChosenBookmarksDoNotDependOnTheOffsetsInForce) {
    TestBench b;
    ASSERT_TRUE(load_example_recording(b));
    Workbench& wb = b.wb;
    const std::int64_t T = wb.store.target_events;
    ASSERT_EQ(wb.traces.window.Left_extreme_value, 0);
    ASSERT_EQ(wb.traces.window.Right_extreme_value, T - 1);
    const std::int64_t a = T / 3 - 400, z = T / 3 + 400;
    set_white_lines(wb, static_cast<int>(a), static_cast<int>(z));
    press(wb, "bookmark_add_button");
    ASSERT_EQ(wb.bookmarks.table.size(), 1u);
    const int W = 1150, H = 600;
    PointerInput in;
    in.W = W, in.H = H;
    in.px = trace_column(1.0 / 3, W, H), in.py = H / 3;
    in.mods.alt = true;
    in.right = true;
    panel1_MouseMove(wb, in);
    panel1_MouseDown(wb, in, PressButton::Right);
    panel1_MouseUp(wb, in, PressButton::Right);
    ASSERT_TRUE(wb.bookmarks.table[0].mag_correction);
    wb.controls.set_selected("opengl_mag_find_method_combo", 1);
    run_pipeline(wb);

    // The kernel of the magnetometer smoothing: taps i - w/2 .. i + w/2 - 1 (one more after the
    // sample for an odd window), the sum over the taps / w in single precision, toward zero.
    const int w = wb.controls.value("magnetometer_smoothing");
    ASSERT_EQ(wb.derived.trace_rows.repeats(1), 1);
    std::int32_t want[3];
    for (int axis = 0; axis < 3; ++axis) {
        std::int64_t lo = INT64_MAX, hi = INT64_MIN;
        for (std::int64_t i = a; i <= z; ++i) {
            std::int64_t sum = 0;
            for (std::int64_t k = i - w / 2; k < i + w / 2 + (w % 2); ++k) sum += wb.store.at(134 + axis, k);
            const auto m = static_cast<std::int64_t>(std::trunc(static_cast<float>(sum) / static_cast<float>(w)));
            lo = std::min(lo, m);
            hi = std::max(hi, m);
        }
        want[axis] = static_cast<std::int32_t>(std::trunc(static_cast<double>(hi - lo) * 0.5 + static_cast<double>(lo)));
    }
    const char* boxes[3] = {"geomag_offset_x_tb", "geomag_offset_y_tb", "geomag_offset_z_tb"};
    // Offsets in force: none, the result itself (the smoothed values then straddle zero), and
    // others on either side.
    const std::int32_t in_force[][3] = {{0, 0, 0}, {want[0], want[1], want[2]}, {want[0] + 1, want[1] - 1, want[2] + 1},
                                        {-3001, 2999, 157}, {want[0] / 2, -want[1], want[2] * 3}};
    for (const auto& off : in_force) {
        SCOPED_TRACE(std::to_string(off[0]) + " " + std::to_string(off[1]) + " " + std::to_string(off[2]));
        for (int axis = 0; axis < 3; ++axis) wb.controls.set_text(boxes[axis], std::to_string(off[axis]));
        press(wb, "geomag_offset_set_button");
        run_pipeline(wb);
        press(wb, "calc_primary_mag_offsets_button");
        for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(wb.controls.text(boxes[axis]), std::to_string(want[axis])) << axis;
    }
}

// A centroid file may hold any number; the boxes show what the file holds, however long, and the
// loaded recording stays as it was.
TEST(MagCalibration, LoadedCentroidsShowTheirValuesInTheBoxesWhateverTheirSize) {
    TestBench b;
    ASSERT_TRUE(load_example_recording(b));
    Workbench& wb = b.wb;
    const auto channel3 = [&wb] {
        const auto c = wb.store.channel_span(3);
        return std::vector<std::int32_t>(c.begin(), c.end());
    };
    const std::vector<std::int32_t> before = channel3();
    const double values[][3] = {{0.25, -3.5, 1200}, {1e300, -2.5e299, 1.7976931348623157e308}};
    TempDir dir;
    const std::string path = dir.file("centroids.csv");
    {
        std::ofstream out(path, std::ios::binary);
        out << std::setprecision(17) << "2,centroids\r\n";
        for (const auto& v : values) out << v[0] << ',' << v[1] << ',' << v[2] << ",1,2,3,4,5,6,7,8\r\n";
    }
    b.fakes.files.choices.push_back({true, path, 0});
    press(wb, "load_centroids");
    ASSERT_EQ(wb.magcal.centroids.size(), 2u) << b.fakes.prompts.last_text();
    ASSERT_EQ(wb.controls.state("centroid_combo").items.size(), 2u);
    const char* boxes[3] = {"centroid_x_tb", "centroid_y_tb", "centroid_z_tb"};
    for (int k : {0, 1}) {
        wb.controls.set_selected("centroid_combo", k);
        wb.controls.table().at("centroid_combo").on_change(wb);
        for (int a = 0; a < 3; ++a) {
            const std::string text = wb.controls.text(boxes[a]);
            const double want = values[k][a];
            EXPECT_NEAR(std::stod(text), want, std::abs(want) * 1e-12 + 1e-4) << text;
        }
    }
    EXPECT_EQ(channel3(), before);
    EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
}


// A count too large for any integer is refused with a message naming the file and the count, and
// the centroids already loaded stay; a good file loads afterwards.
TEST(MagCalibration, AnAbsurdCentroidCountIsRefusedAndTheStoredCentroidsStay) {
    TestBench b;
    ASSERT_TRUE(load_example_recording(b));
    Workbench& wb = b.wb;
    TempDir dir;
    const auto write = [&dir](const std::string& name, const std::string& text) {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    };
    const std::string line = "0.5,-1.5,2,1,2,3,4,5,6,7,8\r\n";
    const std::string good = write("good.csv", "1,centroids\r\n" + line);
    b.fakes.files.choices.push_back({true, good, 0});
    press(wb, "load_centroids");
    ASSERT_EQ(wb.magcal.centroids.size(), 1u) << b.fakes.prompts.last_text();

    for (const char* count : {"1e308", "1.7976931348623157e308", "9223372036854775808", "101"}) {
        const std::string bad = write("bad.csv", std::string(count) + ",centroids\r\n" + line + line);
        b.fakes.files.choices.push_back({true, bad, 0});
        press(wb, "load_centroids");
        EXPECT_EQ(b.fakes.prompts.last_text(), "The centroid file " + bad + " cannot be read: it announces " + count +
                                                   " centroids, more than the 100 the program keeps");
        ASSERT_EQ(wb.magcal.centroids.size(), 1u) << count;
        EXPECT_EQ(wb.magcal.centroids[0].xyz[1], -1.5);
    }
    const std::string two = write("two.csv", "2\r\n" + line + "3,4,5,1,2,3,4,5,6,7,8\r\n");
    b.fakes.files.choices.push_back({true, two, 0});
    press(wb, "load_centroids");
    ASSERT_EQ(wb.magcal.centroids.size(), 2u);
    EXPECT_EQ(wb.controls.state("centroid_combo").items.size(), 2u);
    EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
}

}  // namespace
}  // namespace vekt::testing
