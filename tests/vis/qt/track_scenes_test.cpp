// The track scenes drawn in the view, the user's way: the example recording loaded, a GPS file
// chosen with "Load GPS data", a GPS track and a dead-reckoned track made with the selector ring;
// each fix, and each drawn point of the dead-reckoned track, shows where the scene's mapping
// (written out here) puts it.
#include <QImage>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "support/trackball_expectations.h"
#include "support/view_hand.h"
#include "frame/track_scene_draw.h"
#include "vis/interaction_state.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

struct Fix {
    int second;  // from the recording's first second
    double lat, lon;
    int height = 12;  // metres
};
// A zigzag walk 400 m east and 220 m north, one fix every 20 s.
const Fix walk[] = {{10, 51.2000, -4.2000}, {30, 51.2010, -4.1990}, {50, 51.2004, -4.1975}, {70, 51.2020, -4.1960},
                    {90, 51.2012, -4.1945}, {110, 51.2016, -4.1930}, {130, 51.1999, -4.1943}};

bool white(QRgb p) { return qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) > 230; }
int count_if_near(const QImage& img, QPoint c, int half, bool (*pred)(QRgb)) {
    int n = 0;
    for (int y = c.y() - half; y <= c.y() + half; ++y)
        for (int x = c.x() - half; x <= c.x() + half; ++x)
            if (x >= 0 && y >= 0 && x < img.width() && y < img.height()) n += pred(img.pixel(x, y));
    return n;
}

// The pixel that holds scene point (sx, sy) (the one the rasteriser lights for a line through
// it), where pixel_of gives the nearest pixel centre: the two differ by one wherever the point
// lies in the right or lower half of its pixel, which moves with the view's size.
QPoint pixel_holding(double sx, double sy, int W, int H) {
    return {static_cast<int>(std::floor(W / 2.0 + sx * H / 3.0)), static_cast<int>(std::floor(H / 2.0 - sy * H / 3.0))};
}

// The scene point of a slot (centre, size, unturned) in view pixels.
QPoint slot_pixel(const Visualisation& v, double x, double y, int W, int H) {
    return pixel_of(v.desk_x + v.size * x, v.desk_y + v.size * y, W, H);
}

// The comma file of the walk, dated on the recording's first day and timed from its first second.
std::string walk_file(const Workbench& wb, std::span<const Fix> fixes = walk) {
    // The year channel holds the whole year.
    const std::int32_t day = wb.store.channel(17)[0], month = wb.store.channel(58)[0], year = wb.store.channel(59)[0];
    const std::int32_t t0 = wb.store.channel(13)[0];
    std::string csv = "Date,Time,Latitude,Longitude,Height\r\n";
    char line[128];
    for (const Fix& f : fixes) {
        const int t = t0 + f.second;
        std::snprintf(line, sizeof line, "%02d/%02d/%04d,%02d:%02d:%02d,%.4f,%.4f,%d\r\n", day, month, year, t / 3600,
                      t / 60 % 60, t % 60, f.lat, f.lon, f.height);
        csv += line;
    }
    return csv;
}

// The walk written out and chosen, as a comma file, with "Load GPS data".
void load_walk(Window& win, std::span<const Fix> fixes = walk) {
    std::ofstream(win.dir.file("walk.csv"), std::ios::binary) << walk_file(win.wb, fixes);
    win.t.fakes.files.choices.push_back({true, win.dir.file("walk.csv"), 1});
    click(*win.w, "load_new_gps_button");
}

// The GPS scene's mapping of fixes: the longer of the two ranges (in degrees) spans -1 .. 1, the
// other is shrunk by the ratio of the two.
auto scene_of(std::span<const Fix> fixes) {
    double lo_lon = 1e9, hi_lon = -1e9, lo_lat = 1e9, hi_lat = -1e9;
    for (const Fix& f : fixes) {
        lo_lon = std::min(lo_lon, f.lon), hi_lon = std::max(hi_lon, f.lon);
        lo_lat = std::min(lo_lat, f.lat), hi_lat = std::max(hi_lat, f.lat);
    }
    const double lr = hi_lon - lo_lon, ar = hi_lat - lo_lat;
    const double kx = lr >= ar ? 1.0 : lr / ar, ky = lr >= ar ? ar / lr : 1.0;
    return [=](const Fix& f) { return std::pair{((f.lon - lo_lon) / lr * 2 - 1) * kx, ((f.lat - lo_lat) / ar * 2 - 1) * ky}; };
}

// Each scene test starts with the example recording loaded in the window, its view at hand.
class TrackScenes : public ::testing::Test {
protected:
    Window win{"1000000"};
    Workbench& wb = win.wb;
    QWidget* view = win.view();
    const int W = win.W(), H = win.H();
};

TEST_F(TrackScenes, TheGpsTrackIsDrawnWhereItsFixesLieInTheSlot) {

    load_walk(win);
    ASSERT_TRUE(wb.gps.gps);
    constexpr int n = static_cast<int>(std::size(walk));
    ASSERT_EQ(wb.gps.table.GPS_coords, n);
    // Every fix falls inside the visible window: the GPS window holds them all.
    EXPECT_EQ(wb.controls.text("gps_window_range_start"), "1");
    EXPECT_EQ(wb.controls.text("gps_window_range_stop"), std::to_string(n));

    const auto scene = scene_of(walk);

    const QImage before = frame(*win.w);
    const int slot = win.make_engaged(VisKind::GpsScene);
    // Released, so that its settings menu stands aside.
    click_at(view, pixel_of(0.35, -0.45, W, H), Qt::RightButton, Qt::ControlModifier);
    ASSERT_EQ(wb.vis.which_3d_engaged, 0);
    const QImage img = frame(*win.w);
    const Visualisation& v = wb.vis.myViz[static_cast<std::size_t>(slot)];
    for (const Fix& f : walk) {
        const auto [x, y] = scene(f);
        const QPoint p = slot_pixel(v, x, y, W, H);
        EXPECT_GE(count_if_near(img, p, 1, white), 1) << "fix at " << f.second << " s, pixel " << p.x() << "," << p.y();
        EXPECT_EQ(count_if_near(before, p, 1, white), 0) << "nothing white there before the track";
    }
    // Half way between the first two fixes nothing is drawn.
    const auto [x0, y0] = scene(walk[0]);
    const auto [x1, y1] = scene(walk[1]);
    EXPECT_EQ(count_if_near(img, slot_pixel(v, (x0 + x1) / 2, (y0 + y1) / 2, W, H), 1, white), 0);
}

// Great-circle distance, metres (sphere of 6371000 m).
double metres(double lon1, double lat1, double lon2, double lat2) {
    const double r = 3.141592653589793 / 180;
    const double a = std::pow(std::sin((lat2 - lat1) * r / 2), 2) +
                     std::cos(lat1 * r) * std::cos(lat2 * r) * std::pow(std::sin((lon2 - lon1) * r / 2), 2);
    return 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a)) * 6371000;
}

bool bluish(QRgb p) { return qBlue(p) > 80 && qBlue(p) > qRed(p) + 40 && qBlue(p) > qGreen(p) + 40; }

// The square a track fills in its scene: its extremes, its edges in metres, the shorter side
// shrunk so that metres match; x and y of a position in it.
struct TrackSquare {
    double lo_lon, hi_lon, lo_lat, hi_lat, across, up, kx, ky;
    explicit TrackSquare(const DrTrack& t) {
        const auto [a, b] = std::minmax_element(t.longitude.begin(), t.longitude.end());
        const auto [c, d] = std::minmax_element(t.latitude.begin(), t.latitude.end());
        lo_lon = *a, hi_lon = *b, lo_lat = *c, hi_lat = *d;
        const double mid_lat = (lo_lat + hi_lat) / 2;
        across = metres(lo_lon, mid_lat, hi_lon, mid_lat);
        up = metres(lo_lon, lo_lat, lo_lon, hi_lat);
        kx = across >= up ? 1.0 : across / up;
        ky = across >= up ? up / across : 1.0;
    }
    double x(double lon) const { return ((lon - lo_lon) / (hi_lon - lo_lon) * 2 - 1) * kx; }
    double y(double lat) const { return ((lat - lo_lat) / (hi_lat - lo_lat) * 2 - 1) * ky; }
};

TEST_F(TrackScenes, TheDeadReckonedTrackIsDrawnWithEqualMetresAcrossAndUp) {
    const int slot = win.make_engaged(VisKind::DeadReckoning);
    click_at(view, pixel_of(0.35, -0.45, W, H), Qt::RightButton, Qt::ControlModifier);
    ASSERT_EQ(wb.vis.which_3d_engaged, 0);
    const Visualisation& v = wb.vis.myViz[static_cast<std::size_t>(slot)];
    const DrTrack& t = v.dr_track;
    ASSERT_GT(t.longitude.size(), 1000u);

    const TrackSquare sq(t);
    ASSERT_GT(sq.across, 1.0);
    ASSERT_GT(sq.up, 1.0);

    const QImage img = frame(*win.w);
    // The drawn points: every n-th from the first; each lies where the mapping puts it, in the
    // lowest colour of the map (the slot's one colour).
    const std::int64_t stride = track_points_stride(static_cast<std::int64_t>(t.longitude.size()));
    int checked = 0, seen = 0;
    for (std::size_t i = 0; i < t.longitude.size(); i += static_cast<std::size_t>(stride) * 499) {
        const QPoint p = slot_pixel(v, sq.x(t.longitude[i]), sq.y(t.latitude[i]), W, H);
        ++checked;
        seen += count_if_near(img, p, 1, bluish) > 0;
    }
    ASSERT_GT(checked, 10);
    EXPECT_EQ(seen, checked);
}

}  // namespace
}  // namespace vekt::testing

namespace vekt::testing {
namespace {

// The settings menu stands fixed at its default anchor after a load: column c, row r of its grid.
QPoint menu_cell(int c, int r, int W, int H) { return fixed_menu_cell(c, r, W, H); }

// The engaged slot's settings menu turned to its options page.
void open_options_page(Window& win) {
    click_at(win.view(), menu_cell(0, 0, win.W(), win.H()), Qt::RightButton);
    click_at(win.view(), menu_cell(1, 0, win.W(), win.H()));
}
// A dead-reckoned track made with the ring, its options page open.
int dr_slot_on_options_page(Window& win) {
    const int slot = win.make_engaged(VisKind::DeadReckoning);
    open_options_page(win);
    return slot;
}

void type(QWidget* view, const char* text) {
    for (const char* p = text; *p != '\0'; ++p) QTest::keyClick(view, *p);
    settle(50);
}

// What the track's path adds up to with step threshold T and coefficient C over samples
// [first, end): each sample whose smoothed VeDBA v reaches T steps (v - T) C metres; the path is
// measured on the 6371000 m sphere the steps are not taken on (6378100 m).
double expected_path(const Workbench& wb, std::int64_t first, std::int64_t end, double T, double C) {
    const std::int32_t* vedba = wb.store.channel(111);
    double sum = 0;
    for (std::int64_t i = first; i < end; ++i) {
        const double v = vedba[i] / 4096.0;
        if (v >= T) sum += (v - T) * C;
    }
    return sum * 6371000.0 / 6378100.0;
}

bool overlay_grey(QRgb p) { return std::abs(qRed(p) - 191) < 14 && std::abs(qGreen(p) - 191) < 14 && std::abs(qBlue(p) - 191) < 14; }

// The GPS overlay cell of the dead-reckoned track's options page: the track starts on the first
// fix, and the fixes are drawn in grey over it, in the box that holds both.
TEST_F(TrackScenes, TheGpsOverlayDrawsTheFixesOverTheTrackInOneBox) {
    load_walk(win);
    ASSERT_TRUE(wb.gps.gps);

    const int slot = dr_slot_on_options_page(win);
    click_at(view, menu_cell(3, 2, W, H));
    const Visualisation& v = wb.vis.myViz[static_cast<std::size_t>(slot)];
    ASSERT_TRUE(v.dr_overlay_gps);
    const DrTrack& t = v.dr_track;
    ASSERT_FALSE(t.longitude.empty());
    EXPECT_DOUBLE_EQ(t.longitude.front(), walk[0].lon);
    EXPECT_DOUBLE_EQ(t.latitude.front(), walk[0].lat);

    double lo_lon = 1e9, hi_lon = -1e9, lo_lat = 1e9, hi_lat = -1e9;
    auto add = [&](double lon, double lat) {
        lo_lon = std::min(lo_lon, lon), hi_lon = std::max(hi_lon, lon);
        lo_lat = std::min(lo_lat, lat), hi_lat = std::max(hi_lat, lat);
    };
    for (std::size_t i = 0; i < t.longitude.size(); ++i) add(t.longitude[i], t.latitude[i]);
    for (const Fix& f : walk) add(f.lon, f.lat);
    const double mid_lat = (lo_lat + hi_lat) / 2;
    const double across = metres(lo_lon, mid_lat, hi_lon, mid_lat), up = metres(lo_lon, lo_lat, lo_lon, hi_lat);
    const double kx = across >= up ? 1.0 : across / up, ky = across >= up ? up / across : 1.0;
    const QImage img = frame(*win.w);
    for (const Fix& f : walk) {
        const QPoint p = slot_pixel(v, ((f.lon - lo_lon) / (hi_lon - lo_lon) * 2 - 1) * kx, ((f.lat - lo_lat) / (hi_lat - lo_lat) * 2 - 1) * ky, W, H);
        EXPECT_GE(count_if_near(img, p, 1, overlay_grey), 1) << "fix at " << f.second << " s";
    }
}

// The largest step of 1, 2 or 5 times a power of ten with at least two multiples in [lo, hi].
double round_step(double lo, double hi) {
    double best = 0;
    for (int p = -12; p <= 6; ++p)
        for (const double m : {1.0, 2.0, 5.0}) {
            const double s = m * std::pow(10.0, p);
            if (std::floor(hi / s + 1e-9) - std::ceil(lo / s - 1e-9) + 1 >= 2) best = std::max(best, s);
        }
    return best;
}
// The values of that step in [lo, hi], written with the step's decimals.
std::vector<std::pair<double, std::string>> round_labels(double lo, double hi) {
    const double s = round_step(lo, hi);
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(s) + 1e-9)));
    std::vector<std::pair<double, std::string>> out;
    for (double k = std::ceil(lo / s - 1e-9); k <= std::floor(hi / s + 1e-9); ++k) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, k * s);
        out.emplace_back(k * s, text[0] == '-' && std::strspn(text, "-0.") == std::strlen(text) ? text + 1 : text);
    }
    return out;
}

// The long/lat labels cell writes the longitudes under the track's square and the latitudes left
// of it, at round steps: white strokes stand in each label's place (0.08 of the slot high, 0.056
// a character, 0.06 off the edge) and none half way between two labels.
TEST_F(TrackScenes, TheLongLatCellLabelsTheSquaresEdgesAtRoundSteps) {
    const int slot = dr_slot_on_options_page(win);
    const Visualisation& v = wb.vis.myViz[static_cast<std::size_t>(slot)];
    const DrTrack& t = v.dr_track;
    ASSERT_GT(t.longitude.size(), 1000u);
    const TrackSquare sq(t);

    const QImage before = frame(*win.w);
    click_at(view, menu_cell(2, 17, W, H));
    ASSERT_TRUE(v.dr_long_lat_labels_2);
    const QImage img = frame(*win.w);
    // White pixels the labels brought into the slot's rectangle x0 .. x1, y0 .. y1 (scene units).
    const auto new_white = [&](double x0, double y0, double x1, double y1) {
        const QPoint a = slot_pixel(v, x0, y1, W, H), b = slot_pixel(v, x1, y0, W, H);
        int n = 0;
        for (int y = a.y() - 1; y <= b.y() + 1; ++y)
            for (int x = a.x() - 1; x <= b.x() + 1; ++x) n += white(img.pixel(x, y)) && !white(before.pixel(x, y));
        return n;
    };
    constexpr double h = 0.08, per_char = 0.056, gap = 0.06;

    const auto lons = round_labels(sq.lo_lon, sq.hi_lon);
    ASSERT_GE(lons.size(), 2u);
    ASSERT_LE(lons.size(), 5u);
    const double bottom = -sq.ky;
    double widest = 0;
    for (const auto& [val, text] : lons) {
        const double x = sq.x(val), w = per_char * static_cast<double>(text.size());
        widest = std::max(widest, w);
        EXPECT_GE(new_white(x - w / 2, bottom - gap - h, x + w / 2, bottom - gap), 4) << "longitude " << text;
    }
    const double step = lons[1].first - lons[0].first;
    if (sq.x(lons[0].first + step) - sq.x(lons[0].first) > widest + 0.06) {
        const double xm = sq.x(lons[0].first + step / 2);
        EXPECT_EQ(new_white(xm - 0.01, bottom - gap - h, xm + 0.01, bottom - gap), 0) << "nothing between two labels";
    }

    const auto lats = round_labels(sq.lo_lat, sq.hi_lat);
    ASSERT_GE(lats.size(), 2u);
    const double left = -sq.kx;
    for (const auto& [val, text] : lats) {
        const double y = sq.y(val), w = per_char * static_cast<double>(text.size());
        EXPECT_GE(new_white(left - gap - w, y - h / 2, left - gap, y + h / 2), 4) << "latitude " << text;
    }
}

TEST(TrackPanels, TypedStepThresholdAndStartPositionTakeEffectAndTheTrackIsRebuilt) {
    Window win("1000000");
    Workbench& wb = win.wb;
    QWidget* view = win.view();
    const int W = win.W(), H = win.H();
    const int slot = win.make_engaged(VisKind::DeadReckoning);
    const Visualisation& v = wb.vis.myViz[static_cast<std::size_t>(slot)];
    const DrTrack& t = v.dr_track;
    const double path_before = t.path_length;
    EXPECT_NEAR(path_before, expected_path(wb, v.event_start, v.event_end, 0.1, 0.05), path_before * 1e-3);

    // The options page: the reset cell's values held with a right press, then its first value row.
    click_at(view, menu_cell(0, 0, W, H), Qt::RightButton);
    click_at(view, menu_cell(1, 0, W, H));
    ASSERT_TRUE(wb.vis.which_3d_selected_reset_ready1_hold);
    // The window manager activates the window when it comes to it: the keys below go to the view
    // once it has the focus (and has told the workbench so).
    view->activateWindow();
    view->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(wait_for([&] { return view->hasFocus() && wb.interaction().has_focus; }));

    // The step table opens at the pointer; its first box takes "0.3" and Enter.
    click_at(view, menu_cell(2, 12, W, H));
    ASSERT_TRUE(wb.vis.which_3d_view_dr_threshold_coeff);
    const DrPanels& d = wb.vis.dr_panels;
    auto box_pixel = [&](DrPanelKind k, int b, double x, double y) {
        const DrPanelBox box = dr_panel_drawn_boxes(k, false, x, y, W, H)[static_cast<std::size_t>(b - 1)];
        return pixel_of(box.x, box.y, W, H);
    };
    click_at(view, box_pixel(DrPanelKind::StepTable, 1, d.which_3d_dr_threshold_coeff_panel_x, d.which_3d_dr_threshold_coeff_panel_y));
    ASSERT_EQ(d.which_3d_view_dr_threshold_coeff_box, 1);
    type(view, "0.3");
    QTest::keyClick(view, Qt::Key_Return);
    settle(100);
    (void)wait_for([&] { return v.dr_settings.dr_step_threshold[0] == 0.3; });
    EXPECT_DOUBLE_EQ(v.dr_settings.dr_step_threshold[0], 0.3);
    EXPECT_FALSE(wb.vis.which_3d_view_dr_threshold_coeff) << "the panel closes with the value set";
    EXPECT_NEAR(t.path_length, expected_path(wb, v.event_start, v.event_end, 0.3, 0.05), t.path_length * 1e-3);
    EXPECT_LT(t.path_length, path_before);

    // A coefficient below 0 is refused with a message; the track keeps its steps.
    click_at(view, menu_cell(2, 12, W, H));
    click_at(view, box_pixel(DrPanelKind::StepTable, 2, d.which_3d_dr_threshold_coeff_panel_x, d.which_3d_dr_threshold_coeff_panel_y));
    ASSERT_EQ(d.which_3d_view_dr_threshold_coeff_box, 2);
    type(view, "-1");
    QTest::keyClick(view, Qt::Key_Return);
    settle(100);
    EXPECT_EQ(win.t.fakes.prompts.last_text(), "A step threshold or coefficient cannot be below 0.");
    EXPECT_DOUBLE_EQ(v.dr_settings.dr_step_coefficient[0], 0.05);
    // A coefficient of 0.1 (a slip mended with Backspace) doubles every step.
    type(view, "0.15");
    QTest::keyClick(view, Qt::Key_Backspace);
    QTest::keyClick(view, Qt::Key_Backspace);
    type(view, "1");
    QTest::keyClick(view, Qt::Key_Enter);
    settle(100);
    // A loaded machine may take longer than the settle to serve the keys.
    (void)wait_for([&] { return v.dr_settings.dr_step_coefficient[0] == 0.1; });
    EXPECT_DOUBLE_EQ(v.dr_settings.dr_step_coefficient[0], 0.1);
    EXPECT_NEAR(t.path_length, expected_path(wb, v.event_start, v.event_end, 0.3, 0.1), t.path_length * 1e-3);

    // The start position: longitude, then latitude, each typed into its box of the panel.
    auto set_start = [&](int b, const char* text) {
        click_at(view, menu_cell(2, 16, W, H));
        ASSERT_TRUE(d.which_3d_dr_define_long_lat_alt);
        click_at(view, box_pixel(DrPanelKind::StartPosition, b, d.which_3d_dr_define_long_lat_alt_panel_x,
                                 d.which_3d_dr_define_long_lat_alt_panel_y));
        ASSERT_EQ(d.which_3d_dr_define_long_lat_alt_box, b);
        type(view, text);
        QTest::keyClick(view, Qt::Key_Return);
        settle(100);
        (void)wait_for([&] { return !d.which_3d_dr_define_long_lat_alt; });
    };
    set_start(1, "-4.5");
    EXPECT_FALSE(d.which_3d_dr_define_long_lat_alt);
    set_start(2, "51.25");
    ASSERT_FALSE(t.longitude.empty());
    // The track starts there: its first point is at most one step (centimetres) away.
    EXPECT_NEAR(t.longitude.front(), -4.5, 1e-5);
    EXPECT_NEAR(t.latitude.front(), 51.25, 1e-5);
    // A latitude beyond the pole is refused and the start stays.
    set_start(2, "95");
    EXPECT_EQ(win.t.fakes.prompts.last_text(), "The start latitude must lie between -90 and 90 degrees.");
    EXPECT_DOUBLE_EQ(v.dr_start_latitude, 51.25);
    EXPECT_NEAR(t.latitude.front(), 51.25, 1e-5);
}


// The pixel of scene point (x, y, z) of slot v turned by m (orthographic: the turned x and y).
QPoint turned_pixel(const Visualisation& v, const M3& m, double x, double y, double z, int W, int H) {
    const double p[3] = {x, y, z};
    double q[2] = {0, 0};
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 3; ++k) q[r] += m[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)] * p[k];
    return slot_pixel(v, q[0], q[1], W, H);
}

// The curtain's tones (0.3 .. 0.8, at most 0.2, 1), whether blended over the dark background or not.
bool curtain_tone(QRgb p) { return qBlue(p) > 100 && qRed(p) > 25 && qRed(p) < qBlue(p) && qGreen(p) < 80; }

// The stack cell of the options page hangs the track from the floor of its box: turned with the
// hand, every drawn line from a point to its foot (at -60 % of the slot, the vertical scale) shows.
TEST_F(TrackScenes, TheStackSwitchHangsACurtainFromEachDrawnPointToTheFloor) {
    const int slot = win.make_engaged(VisKind::DeadReckoning);
    const Visualisation& v = wb.vis.myViz[static_cast<std::size_t>(slot)];
    const VisSlotBlocks& b = wb.vis.slot_blocks[static_cast<std::size_t>(slot)];
    const std::size_t n = v.dr_track.longitude.size();
    ASSERT_GT(n, 1000u);

    // Turned about the horizontal: 40 px down the ball's radius from above the centre.
    const double r = v.size * (H / 3) * 0.5;
    const QPoint c(v.screen_x, v.screen_y), from = c + QPoint(0, -10), to = c + QPoint(0, 30);
    move(view, from);
    press(view, from, Qt::LeftButton);
    move(view, c + QPoint(0, 10), Qt::LeftButton);
    move(view, to, Qt::LeftButton);
    release(view, to, Qt::LeftButton);
    const M3 m = trackball(0, 10, 0, -30, r);
    ASSERT_NEAR(v.rotation[6], m[2][1], 2e-5) << "the slot turned as the ball says";

    // Lines four fifths of the way from a point down to its foot (below the track's own points),
    // every stack step (and no more than a frame draws).
    const std::size_t step = static_cast<std::size_t>(std::max<std::int64_t>(v.dr_stack_step, track_points_stride(static_cast<std::int64_t>(n))));
    auto mid_pixels = [&] {
        std::vector<QPoint> out;
        for (std::size_t i = 0; i < n; i += step * 97) {
            const double* p = &b.new_3d_data_array[3 * i];
            out.push_back(turned_pixel(v, m, p[0], p[1], 0.2 * p[2] - 0.8 * 0.6, W, H));
        }
        return out;
    };
    // Only where nothing of the track's own points stands in front.
    QImage img = frame(*win.w);
    std::vector<QPoint> mids;
    for (const QPoint& p : mid_pixels())
        if (count_if_near(img, p, 1, bluish) == 0) mids.push_back(p);
    ASSERT_GE(mids.size(), 6u);
    int before = 0;
    for (const QPoint& p : mids) before += count_if_near(img, p, 0, curtain_tone);

    open_options_page(win);
    click_at(view, menu_cell(2, 10, W, H));
    EXPECT_EQ(v.dr_show_white_line_position, 1) << "point";
    click_at(view, menu_cell(2, 10, W, H));
    ASSERT_EQ(v.dr_show_white_line_position, 2) << "stack";
    img = frame(*win.w);
    int seen = 0;
    for (const QPoint& p : mids) seen += count_if_near(img, p, 1, curtain_tone) > 0;
    EXPECT_EQ(seen, static_cast<int>(mids.size()));
    EXPECT_LT(before, static_cast<int>(mids.size()) / 3) << "the curtain was not there before";
}


// The profile's light blue tones over whatever lies behind.
bool profile_tone(QRgb p) { return qBlue(p) > 180 && qGreen(p) > 110 && qRed(p) > 60 && qRed(p) < qGreen(p) && qGreen(p) < qBlue(p); }

// The height profile cell: the track's heights (pressure in bar at each point's sample) stand as
// bars against the point number in the box below the track, the highest reaching its top.
TEST_F(TrackScenes, TheProfileCellStandsTheHeightsAsBarsBelowTheTrack) {
    const int slot = dr_slot_on_options_page(win);
    const Visualisation& v = wb.vis.myViz[static_cast<std::size_t>(slot)];
    const DrTrack& t = v.dr_track;
    ASSERT_EQ(v.dr_settings.dr_height_mode, 1);
    const QImage before = frame(*win.w);
    click_at(view, menu_cell(2, 13, W, H));
    ASSERT_EQ(v.dr_profile_mode, 1);
    const std::size_t n = t.sample.size();
    ASSERT_GT(n, 1000u);
    const std::int32_t* pressure = wb.store.channel(32);
    std::vector<double> bar(n);
    for (std::size_t i = 0; i < n; ++i) bar[i] = pressure[t.sample[i]] / 100000.0;
    const auto [lo, hi] = std::minmax_element(bar.begin(), bar.end());
    ASSERT_LT(*lo, *hi);
    // Point i stands at x = -1 .. 1 by its number, its bar from -1 up to its height scaled to -1 .. 1,
    // in the box (centre, half sizes) below the slot's square.
    // Each bar is a one-pixel line: probed in the pixel that holds it, not the nearest pixel
    // centre, which for the last bar lies beyond the profile's right edge on some view sizes.
    const SceneBox& box = dr_profile_box;
    auto at = [&](double x, double y) {
        return pixel_holding(v.desk_x + v.size * (box.x + box.hw * x), v.desk_y + v.size * (box.y + box.hh * y), W, H);
    };
    const QImage img = frame(*win.w);
    int inside = 0, checked = 0;
    for (std::size_t i = 0; i < n; i += n / 40) {
        const double x = static_cast<double>(i) / static_cast<double>(n - 1) * 2 - 1;
        const double top = (bar[i] - *lo) / (*hi - *lo) * 2 - 1;
        if (top < -0.5) continue;  // too short a bar to find in a few pixels
        const QPoint p = at(x, (top - 1) / 2);
        if (count_if_near(before, p, 0, profile_tone) > 0) continue;
        ++checked;
        inside += count_if_near(img, p, 0, profile_tone);
    }
    ASSERT_GT(checked, 5);
    EXPECT_EQ(inside, checked);
    // Above the highest bar nothing of the profile is drawn.
    const std::size_t top_i = static_cast<std::size_t>(hi - bar.begin());
    const QPoint above = at(static_cast<double>(top_i) / static_cast<double>(n - 1) * 2 - 1, 1.6);
    EXPECT_EQ(count_if_near(img, above, 0, profile_tone), 0);
}


double scaled(double v, double lo, double hi) { return hi > lo ? (v - lo) / (hi - lo) * 2 - 1 : 0.0; }
double within_180(double a) {
    a = std::fmod(a, 360.0);
    if (a < 0) a += 360.0;
    return a > 180.0 ? a - 360.0 : a;
}
bool graph_green(QRgb p) { return qGreen(p) > 150 && qRed(p) < 110 && qBlue(p) < 110; }
bool graph_red(QRgb p) { return qRed(p) > 140 && qGreen(p) < 110 && qRed(p) > qBlue(p) + 40; }
bool faint_green(QRgb p) { return qGreen(p) > 35 && qRed(p) < 25 && qBlue(p) < 25; }
bool faint_red(QRgb p) { return qRed(p) > 35 && qGreen(p) < 25 && qBlue(p) < 25; }
bool dark(QRgb p) { return qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60; }
bool hair_tone(QRgb p) { return qRed(p) > 200 && qGreen(p) > 60 && qBlue(p) < 100; }

// With the walk's fixes loaded and the track corrected: the error graph cell draws each segment's
// bearing correction (green) and range error (red) scaled over the segments above the track; the
// speed cell plots the smoothed VeDBA against the GPS speed at each fix beside it; the hairs cell
// draws one hair per segment, which the wheel over it lengthens.
TEST_F(TrackScenes, TheCorrectionsGraphsAndHairsOfTheCorrectedTrackAreDrawnBesideAndOnIt) {
    load_walk(win);
    ASSERT_TRUE(wb.gps.gps);
    const int slot = dr_slot_on_options_page(win);
    const Visualisation& v = wb.vis.myViz[static_cast<std::size_t>(slot)];
    const VisSlotBlocks& b = wb.vis.slot_blocks[static_cast<std::size_t>(slot)];
    click_at(view, menu_cell(3, 10, W, H));
    ASSERT_TRUE(v.dr_settings.dr_gps_correction);
    const QImage before = frame(*win.w);
    click_at(view, menu_cell(3, 14, W, H));
    ASSERT_TRUE(v.dr_bearing_range_error_graph);
    click_at(view, menu_cell(3, 12, W, H));
    ASSERT_TRUE(v.dr_vedba_gps_speed);
    const DrTrack& t = v.dr_track;
    const std::size_t segs = t.segments.size();
    ASSERT_GE(segs, 3u);
    QImage img = frame(*win.w);

    // The error graph: segment k at x = -1 .. 1 by its index, in its box above the track.
    std::vector<double> bearing(segs), range(segs);
    for (std::size_t k = 0; k < segs; ++k) {
        // A segment the track did not move along (or whose fixes coincide) has no bearing to
        // correct: its correction is 0.
        const bool moved = t.segments[k].dr_length > 0 && t.segments[k].gps_length > 0;
        bearing[k] = moved ? within_180(t.segments[k].gps_bearing - t.segments[k].dr_bearing) : 0.0;
        range[k] = t.segments[k].gps_length - t.segments[k].dr_length;
    }
    const auto [blo, bhi] = std::minmax_element(bearing.begin(), bearing.end());
    const auto [rlo, rhi] = std::minmax_element(range.begin(), range.end());
    auto in_box = [&](const SceneBox& box, double x, double y) { return slot_pixel(v, box.x + box.hw * x, box.y + box.hh * y, W, H); };
    int apart = 0;
    for (std::size_t k = 0; k < segs; ++k) {
        const double x = static_cast<double>(k) / static_cast<double>(segs - 1) * 2 - 1;
        const QPoint pb = in_box(dr_error_graph_box, x, scaled(bearing[k], *blo, *bhi));
        const QPoint pr = in_box(dr_error_graph_box, x, scaled(range[k], *rlo, *rhi));
        if (std::abs(pb.y() - pr.y()) < 7) continue;  // the range series is drawn over the bearing's
        // The white lines' times may be drawn over the graph's foot (the slot's name moves above
        // the graph while it shows).
        if (count_if_near(img, pb, 2, white) > 0 || count_if_near(img, pr, 2, white) > 0) continue;
        ++apart;
        EXPECT_GE(count_if_near(img, pb, 1, graph_green), 1) << "bearing correction of segment " << k;
        EXPECT_GE(count_if_near(img, pr, 1, graph_red), 1) << "range error of segment " << k;
        EXPECT_EQ(count_if_near(before, pb, 1, graph_green), 0);
    }
    EXPECT_GE(apart, 2);
    // The bearing corrections' mean is written in green right of the box, at the mean's height
    // ("mean 12.3 deg": 13 characters of 0.056, 0.08 high, 0.06 off the box).
    double mean = 0;
    for (const double c : bearing) mean += scaled(c, *blo, *bhi) / static_cast<double>(segs);
    {
        const SceneBox& box = dr_error_graph_box;
        const QPoint a = slot_pixel(v, box.x + box.hw + 0.06, box.y + box.hh * mean + 0.04, W, H);
        const QPoint z = slot_pixel(v, box.x + box.hw + 0.06 + 13 * 0.056, box.y + box.hh * mean - 0.04, W, H);
        int text = 0;
        for (int y = a.y() - 1; y <= z.y() + 1; ++y)
            for (int x = a.x() - 1; x <= z.x() + 1; ++x) text += graph_green(img.pixel(x, y)) && !graph_green(before.pixel(x, y));
        EXPECT_GE(text, 6) << "the mean's label";
    }

    // The speed plot: smoothed VeDBA (x) against GPS speed (y) at each fix of the window, both
    // from 0, green where the VeDBA reaches the step threshold (0.1 g).
    const std::int32_t* fix = wb.store.channel(19);
    const std::int32_t* vedba = wb.store.channel(111);
    const std::int32_t* speed = wb.store.channel(154);
    std::vector<std::array<double, 2>> at;
    double vhi = 0, shi = 0;
    for (std::int64_t i = v.event_start; i < v.event_end; ++i) {
        if (fix[i] <= 0) continue;
        at.push_back({vedba[i] / 4096.0, speed[i] / 4096.0});
        vhi = std::max(vhi, at.back()[0]);
        shi = std::max(shi, at.back()[1]);
    }
    ASSERT_GE(at.size(), 3u);
    int plotted = 0;
    for (std::size_t k = 0; k < at.size(); ++k) {
        const QPoint p = in_box(dr_speed_plot_box, scaled(at[k][0], 0, vhi), scaled(at[k][1], 0, shi));
        bool crowded = count_if_near(before, p, 2, dark) < 25;
        for (std::size_t j = 0; j < at.size(); ++j)
            crowded = crowded || (j != k && (at[j][0] >= 0.1) != (at[k][0] >= 0.1) &&
                                  (in_box(dr_speed_plot_box, scaled(at[j][0], 0, vhi), scaled(at[j][1], 0, shi)) - p).manhattanLength() < 5);
        if (crowded) continue;
        ++plotted;
        EXPECT_GE(count_if_near(img, p, 1, at[k][0] >= 0.1 ? faint_green : faint_red), 1) << "fix " << k;
    }
    EXPECT_GE(plotted, 2);

    // The hairs: lengthened with the wheel over their cell, then shown; each leaves its segment's
    // middle point along its bearing correction, the longest range error's hair at full length.
    const QPoint hairs_cell = menu_cell(3, 20, W, H);
    move(view, hairs_cell);
    for (int notch = 0; notch < 100 && v.dr_correction_hair_length < 0.4; ++notch) wheel(view, hairs_cell, true);
    const double length = v.dr_correction_hair_length;
    ASSERT_GT(length, 0.3);
    click_at(view, hairs_cell);
    ASSERT_TRUE(v.dr_correction_hairs_b);
    img = frame(*win.w);
    double largest = 0;
    for (const double r : range) largest = std::max(largest, std::abs(r));
    ASSERT_GT(largest, 0);
    int drawn = 0;
    for (std::size_t k = 0; k < segs; ++k) {
        const DrSegment& g = t.segments[k];
        const auto mid = static_cast<std::size_t>(std::min<std::int64_t>((g.start_point + g.stop_point) / 2, static_cast<std::int64_t>(t.sample.size()) - 1));
        const double len = length * std::abs(range[k]) / largest;
        if (len * v.size * H / 3 < 6) continue;  // too short to tell from its base
        const double a = bearing[k] * 3.141592653589793 / 180;
        const double* p = &b.new_3d_data_array[3 * mid];
        ++drawn;
        EXPECT_GE(count_if_near(img, slot_pixel(v, p[0] + 0.7 * len * std::sin(a), p[1] + 0.7 * len * std::cos(a), W, H), 1, hair_tone), 1)
            << "hair of segment " << k;
    }
    EXPECT_GE(drawn, 1);
}

}  // namespace
}  // namespace vekt::testing

namespace vekt::testing {
namespace {

// The walk with every other fix 200 m above the rest.
const Fix climb[] = {{10, 51.2000, -4.2000, 0},   {30, 51.2010, -4.1990, 200}, {50, 51.2004, -4.1975, 0},
                     {70, 51.2020, -4.1960, 200}, {90, 51.2012, -4.1945, 0},   {110, 51.2016, -4.1930, 200},
                     {130, 51.1999, -4.1943, 0}};

bool grey(QRgb p) {
    return qRed(p) > 90 && qRed(p) < 140 && std::abs(qRed(p) - qGreen(p)) < 12 && std::abs(qGreen(p) - qBlue(p)) < 12;
}
bool greenish(QRgb p) { return qGreen(p) > 40 && qGreen(p) > qRed(p) + 25 && qGreen(p) > qBlue(p) + 25; }

// Scene point (x, y, z) of slot v in view pixels: turned by the slot's matrix (column-major), scaled
// by its size, moved to its centre; the view looks straight down z.
QPoint turned_pixel(const Visualisation& v, double x, double y, double z, int W, int H) {
    const auto& m = v.rotation;
    const double sx = m[0] * x + m[4] * y + m[8] * z, sy = m[1] * x + m[5] * y + m[9] * z;
    return pixel_of(v.desk_x + v.size * sx, v.desk_y + v.size * sy, W, H);
}

TEST(TrackGround, TheShadowCellDropsTheGpsTrackOntoItsLowestHeight) {
    Window win("1000000");
    Workbench& wb = win.wb;
    QWidget* view = win.view();
    const int W = win.W(), H = win.H();
    load_walk(win, climb);
    ASSERT_EQ(wb.gps.table.GPS_coords, static_cast<std::int64_t>(std::size(climb)));
    const int slot = win.make_engaged(VisKind::GpsScene);
    const Visualisation& v = wb.vis.myViz[static_cast<std::size_t>(slot)];

    // A left drag upward across the slot, half its trackball's radius each side of the centre,
    // tips it, so that heights show as shifts on the screen.
    const QPoint c(v.screen_x, v.screen_y);
    const int d = std::max(4, static_cast<int>(v.size * (H / 3) * 0.25));
    press(view, c + QPoint(0, d), Qt::LeftButton);
    move(view, c, Qt::LeftButton);
    move(view, c - QPoint(0, d), Qt::LeftButton);
    release(view, c - QPoint(0, d), Qt::LeftButton);
    settle(100);

    // Heights run 0 .. 1 from the lowest to the highest fix (vertical scale 100 %).
    const auto scene = scene_of(climb);

    const QImage before = frame(*win.w);
    open_options_page(win);
    click_at(view, menu_cell(2, 4, W, H));
    ASSERT_TRUE(v.gps_shadow);
    const QImage img = frame(*win.w);
    int high = 0;
    for (const Fix& f : climb) {
        if (f.height == 0) continue;  // the track itself stands on the ground there
        ++high;
        const auto [x, y] = scene(f);
        const QPoint up = turned_pixel(v, x, y, 1.0, W, H), ground = turned_pixel(v, x, y, 0.0, W, H);
        ASSERT_GT(std::abs(up.y() - ground.y()), 6) << "the drag tipped the slot";
        EXPECT_GE(count_if_near(img, up, 1, white), 1) << "fix at " << f.second << " s";
        EXPECT_GE(count_if_near(img, ground, 1, grey), 1) << "shadow of the fix at " << f.second << " s";
        EXPECT_EQ(count_if_near(before, ground, 1, grey), 0) << "no shadow before the switch, fix at " << f.second << " s";
    }
    EXPECT_EQ(high, 3);
}

// An elevation grid of 11 x 11 points over the walk's ground, rising northward by 10 m a row.
std::string rising_grid() {
    std::string s = "11,11\r\n-4.2,-4.19,51.199,51.203,\r\n";
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 11; ++c)
            s += std::to_string(51.199 + 0.0004 * r) + "," + std::to_string(-4.2 + 0.001 * c) + "," + std::to_string(10 * r) + "\r\n";
    return s;
}

TEST(TrackGround, APreloadedElevationGridIsDrawnUnderTheGpsTrack) {
    // The grid is preloaded while no recording is open, from the working folder's elevation file,
    // with the start page's "Preload elevation data" button.
    Window win("1000000", [](ShownWindow& s) {
        std::ofstream(s.dir.file("elev_hill_data_.csv"), std::ios::binary) << rising_grid();
        s.wb.controls.set_text("textBox3", s.dir.path().string());
        s.wb.controls.set_text("split_filename", "hill");
        auto* preload = static_cast<QPushButton*>(s.w->widget("preload_elevation_data"));
        ASSERT_NE(preload, nullptr);
        ASSERT_TRUE(preload->isVisible() && preload->isEnabled());
        preload->click();
        settle(100);
    });
    Workbench& wb = win.wb;
    const int W = win.W(), H = win.H();
    ASSERT_TRUE(wb.gps_display.elevation.elevation_data_loaded);
    load_walk(win);
    const QImage before = frame(*win.w);
    const int slot = win.make_engaged(VisKind::GpsScene);
    click_at(win.view(), pixel_of(0.35, -0.45, W, H), Qt::RightButton, Qt::ControlModifier);
    ASSERT_EQ(wb.vis.which_3d_engaged, 0);
    const Visualisation& v = wb.vis.myViz[static_cast<std::size_t>(slot)];
    const QImage img = frame(*win.w);

    // Greenish pixels about p that the frame before the slot did not have there (the traces
    // behind the slots hold green of their own).
    const auto new_green = [&](QPoint p) {
        int n = 0;
        for (int y = p.y() - 1; y <= p.y() + 1; ++y)
            for (int x = p.x() - 1; x <= p.x() + 1; ++x) n += greenish(img.pixel(x, y)) && !greenish(before.pixel(x, y));
        return n;
    };
    // Cells of five grid steps: columns and rows 0, 5, 10 at (k / 11 - 1) 2 + 1 across the slot,
    // so two by two cells from -1 to 9 / 11; their middles lie clear of the walk's fixes
    // (|y| <= 0.3) and of the slot's axes.
    const double edge = (10.0 / 11.0 - 1.0) * 2.0 + 1.0, mid = (5.0 / 11.0 - 1.0) * 2.0 + 1.0;
    int cells = 0;
    for (const double x : {(-1.0 + mid) / 2, (mid + edge) / 2})
        for (const double y : {(-1.0 + mid) / 2, (mid + edge) / 2}) {
            cells += new_green(slot_pixel(v, x, y, W, H)) >= 5;
        }
    EXPECT_EQ(cells, 4);
    // Beyond the grid's last column nothing green comes with the slot.
    EXPECT_EQ(new_green(slot_pixel(v, (edge + 1.0) / 2 + 0.02, -0.5, W, H)), 0);
}

}  // namespace
}  // namespace vekt::testing
