/*
 * Turns raw GPS records or separated text into a table of fixes and computes the values that
 * depend on neighbouring fixes. Both readers check the input record by record, fill a local
 * GpsTable, run the time-step and geometry passes over it and move it to the caller only on
 * success, so a refused file leaves the old table alone. The passes read positions, times and the
 * table kind, so those must be in place first. Raw fixes get a day counter that advances when the
 * hour goes down, comma fixes a calendar date.
 */
#include "input/gps_fixes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#include "input/calendar.h"

namespace vekt {

namespace {

constexpr double deg_to_rad = 0.0174532925;

// Succeeds only when the whole trimmed field is one finite number. On failure `v` may already have
// changed, since "12abc" stores 12 before the end check fails, so callers must reset it
// themselves.
bool parse_double(std::string_view s, double& v) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    // std::from_chars takes a minus sign but no plus sign, so a leading plus is dropped first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars also reads "inf" and "nan"; the finite test keeps them out of the table.
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

// Reads an integer at `pos`, moving `pos` past it. False when no digit is there.
bool read_int(std::string_view s, std::size_t& pos, int& v) {
    while (pos < s.size() && s[pos] == ' ') ++pos;
    const auto r = std::from_chars(s.data() + pos, s.data() + s.size(), v);
    if (r.ec != std::errc()) return false;
    pos = static_cast<std::size_t>(r.ptr - s.data());
    return true;
}

// Day, month and year separated by any single character.
bool parse_date(std::string_view s, int& d, int& m, int& y) {
    std::size_t p = 0;
    // A separator must follow the number, so a field that ends after the day or the month is
    // refused. "7/3/2021" gives 7, 3 and 2021.
    if (!read_int(s, p, d) || p >= s.size()) return false;
    ++p;
    if (!read_int(s, p, m) || p >= s.size()) return false;
    ++p;
    return read_int(s, p, y);
}

// Hours and minutes before the first two ':'; the seconds are the two characters after the second.
bool parse_time(std::string_view s, int& h, int& m, int& sec) {
    std::size_t p = 0;
    if (!read_int(s, p, h) || p >= s.size() || s[p] != ':') return false;
    ++p;
    if (!read_int(s, p, m) || p >= s.size() || s[p] != ':') return false;
    ++p;
    // Whatever follows these two characters is ignored: "12:34:56.7" gives 56 seconds. The hour
    // has no upper limit here; the caller checks it through the sum of seconds.
    const std::string_view two = s.substr(p, 2);
    if (two.empty()) return false;
    const auto r = std::from_chars(two.data(), two.data() + two.size(), sec);
    return r.ec == std::errc() && h >= 0 && m >= 0 && m < 60 && sec >= 0 && sec < 60;
}

// The month is tested first, so days_in_month is called with 1 to 12 only.
bool real_date(int d, int m, int y) { return m >= 1 && m <= 12 && d >= 1 && d <= days_in_month(m, y); }

// Keeps empty fields, so column numbers hold: "a,,b" gives three. The views point into the
// caller's line, which must outlive them.
std::vector<std::string_view> split_fields(std::string_view line, char sep) {
    std::vector<std::string_view> f;
    std::size_t start = 0;
    for (;;) {
        const std::size_t k = line.find(sep, start);
        if (k == std::string_view::npos) {
            f.push_back(line.substr(start));
            break;
        }
        f.push_back(line.substr(start, k - start));
        start = k + 1;
    }
    return f;
}

// Sizes the per-fix arrays and also clears the histograms and plane ranges, which size_fixes
// leaves alone. Whatever the per-fix arrays held is lost.
void resize_table(GpsTable& t, std::int64_t n) {
    t.size_fixes(n);
    t.gps_environ_hists.assign(gps_environ_planes * 1000, 0);
    t.gps_environ_min_max.fill(0.0);
}

// Keeps messages short: 23 rejected lines print as the first 20 followed by "and 3 more".
std::string number_list(const std::vector<std::int64_t>& v) {
    std::string s;
    const std::size_t shown = std::min<std::size_t>(v.size(), 20);
    for (std::size_t i = 0; i < shown; ++i) s += (i ? ", " : "") + std::to_string(v[i]);
    if (v.size() > shown) s += " and " + std::to_string(v.size() - shown) + " more";
    return s;
}

}  // namespace

// Old contents are overwritten, not preserved. Raw records, the bounding box and the environment
// names stay as they were, so a caller that changes the fix count must bring those into line
// itself.
void GpsTable::size_fixes(std::int64_t n) {
    const auto u = static_cast<std::size_t>(n);
    GPS_coords = n;
    gps_long_lat_height.assign(6 * u, 0.0);
    gps_accum_time.assign(u, 0);
    gps_time_diff.assign(u, 0);
    gps_dist.assign(u, 0.0);
    gps_offset.assign(2 * u, 0.0);
    gps_ground_speed.assign(u, 0.0);
    gps_enabled.assign(u, 1);
    gps_environ.assign(gps_environ_planes * u, 0.0);
}

// One degree of longitude on the equator gives about 111195 m. The haversine form stays accurate
// for fixes close together, where an arc cosine loses digits.
double long_lat_to_distance(double long1, double lat1, double long2, double lat2) {
    const double k = 3.141592653589793 / 180.0;
    const double p1 = lat1 * k, p2 = lat2 * k;
    const double dphi = (lat2 - lat1) * k, dl = (long2 - long1) * k;
    const double a = std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2) +
                     std::sin(dphi / 2) * std::sin(dphi / 2);
    // Rounding can lift `a` slightly above 1 for opposite points; the max keeps the square root
    // from giving NaN.
    return 2.0 * std::atan2(std::sqrt(a), std::sqrt(std::max(0.0, 1.0 - a))) * 6371000.0;
}

// Uses the spherical law of cosines with another radius and a shorter degree constant than
// long_lat_to_distance, so the two don't agree to the last digits even after converting units. One
// degree of longitude on the equator gives about 111.23 km.
double gps_step_distance(double long1, double lat1, double long2, double lat2) {
    const double l1 = long1 * deg_to_rad, l2 = long2 * deg_to_rad;
    const double p1 = lat1 * deg_to_rad, p2 = lat2 * deg_to_rad;
    // Rounding can push the cosine just past 1 for two equal positions: clamp instead of NaN.
    const double c = std::clamp(std::cos(l1 - l2) * std::cos(p1) * std::cos(p2) + std::sin(p1) * std::sin(p2), -1.0, 1.0);
    return std::acos(c) * 6372.79548;
}

bool gps_raw_record_readable(const std::uint8_t* r) {
    // Positions of the time, latitude, longitude and height digits.
    static constexpr std::array<std::pair<int, int>, 8> digits{{{0, 6}, {9, 2}, {11, 2}, {13, 4}, {18, 3}, {21, 2}, {23, 4}, {30, 5}}};
    // The digits are tested before decoding because decode_gps_raw_record subtracts '0' from each
    // byte without looking at it.
    for (const auto& [from, n] : digits)
        for (int i = from; i < from + n; ++i)
            if (r[i] < '0' || r[i] > '9') return false;
    const GpsRawFix f = decode_gps_raw_record(r);
    auto two = [r](int i) { return (r[i] - '0') * 10 + (r[i + 1] - '0'); };
    // The decoded angles are tested as well as the minutes: 90 degrees and 30 minutes has valid
    // minutes but gives 90.5, which is refused.
    return two(0) < 24 && two(2) < 60 && two(4) < 60 && two(11) < 60 && two(21) < 60 && std::fabs(f.latitude) <= 90 &&
           std::fabs(f.longitude) <= 180;
}

// Expects a record that gps_raw_record_readable has accepted, as nothing is checked here. Time
// digits 123456 give 45296 seconds, and height digits 01234 give 123.4.
GpsRawFix decode_gps_raw_record(const std::uint8_t* r) {
    auto digit = [r](int i) { return static_cast<int>(r[i]) - '0'; };
    auto number = [&](int from, int n) {
        int v = 0;
        for (int i = 0; i < n; ++i) v = v * 10 + digit(from + i);
        return v;
    };
    GpsRawFix f;
    f.seconds = number(0, 2) * 3600 + number(2, 2) * 60 + number(4, 2);
    // Degrees, whole minutes and ten-thousandths of a minute are separate digit groups: 45, 30 and
    // 5000 make 45 + 30.5 / 60, about 45.5083.
    f.latitude = number(9, 2) + (number(11, 2) + number(13, 4) / 10000.0) / 60.0;
    if (r[17] == 'S') f.latitude = -f.latitude;
    f.longitude = number(18, 3) + (number(21, 2) + number(23, 4) / 10000.0) / 60.0;
    if (r[27] == 'W') f.longitude = -f.longitude;
    f.height = number(30, 4) + digit(34) / 10.0;
    return f;
}

// The two kinds of table store a step at different places: raw tables at the earlier fix, leaving
// the last entry 0, dated tables at the later fix, leaving the first entry 0. Code that reads the
// array must check the kind.
void recompute_gps_time_steps(GpsTable& t) {
    const std::int64_t n = t.GPS_coords;
    t.gps_time_diff.assign(static_cast<std::size_t>(n), 0);
    const auto day = [&t](std::int64_t i) { return t.dated() ? days_from_civil(t.year(i), t.month(i), t.day(i)) : t.day(i); };
    for (std::int64_t i = 1; i < n; ++i) {
        const std::int32_t a = t.gps_accum_time[static_cast<std::size_t>(i - 1)];
        const std::int32_t b = t.gps_accum_time[static_cast<std::size_t>(i)];
        if (!t.dated()) {
            // Through the day counter: a step over midnight is the seconds it takes, not the
            // difference of the two times of day.
            const std::int64_t step = (day(i) - day(i - 1)) * 86400 + b - a;
            // From 86398 on one day to 3 on the next, the step is 86400 + 3 - 86398 = 5 seconds.
            // The cap at the gap marker is applied in 64 bits, before narrowing.
            t.gps_time_diff[static_cast<std::size_t>(i - 1)] =
                static_cast<std::int32_t>(std::min<std::int64_t>(step < 0 ? -step : step, gps_gap_marker));
            continue;
        }
        const std::int64_t days = day(i) - day(i - 1);
        // The marker stands unless the dates are equal or one day apart, so a date that goes back,
        // possible in an environment file, also gets it.
        std::int32_t dt = gps_gap_marker;
        if (days == 0) dt = std::abs(b - a);
        else if (days == 1) dt = b - a + 86400;
        t.gps_time_diff[static_cast<std::size_t>(i)] = dt;
    }
}

// Needs gps_dist and gps_offset already sized to the fix count, because it writes into them
// without growing them.
void finish_gps_table(GpsTable& t) {
    const std::int64_t n = t.GPS_coords;
    for (std::int64_t i = 0; i + 1 < n; ++i)
        t.gps_dist[static_cast<std::size_t>(i)] =
            gps_step_distance(t.longitude(i), t.latitude(i), t.longitude(i + 1), t.latitude(i + 1));
    // The last fix has no next one, so its step is 0.
    if (n > 0) t.gps_dist[static_cast<std::size_t>(n - 1)] = 0.0;
    if (n <= 0) {
        t.min_long = t.max_long = t.min_lat = t.max_lat = 0;
    } else {
        // The box starts from the first fix; starting from zeros would stretch it to longitude 0
        // and latitude 0.
        t.min_long = t.max_long = t.longitude(0);
        t.min_lat = t.max_lat = t.latitude(0);
        for (std::int64_t i = 1; i < n; ++i) {
            t.min_long = std::min(t.min_long, t.longitude(i));
            t.max_long = std::max(t.max_long, t.longitude(i));
            t.min_lat = std::min(t.min_lat, t.latitude(i));
            t.max_lat = std::max(t.max_lat, t.latitude(i));
        }
    }
    t.diff = std::fabs(t.max_long - t.min_long);
    t.long_diff = t.max_long - t.min_long;
    t.lat_diff = t.max_lat - t.min_lat;
    // These two hold absolute values of the lower bounds, not squares.
    t.min_long_sq = std::fabs(t.min_long);
    t.min_lat_sq = std::fabs(t.min_lat);
    // Offsets are taken from the middle of the box: longitudes 10 and 12 give the centre 11 and
    // offsets -1 and 1.
    const double cx = (t.min_long + t.max_long) / 2, cy = (t.min_lat + t.max_lat) / 2;
    for (std::int64_t i = 0; i < n; ++i) {
        t.gps_offset[static_cast<std::size_t>(2 * i)] = t.longitude(i) - cx;
        t.gps_offset[static_cast<std::size_t>(2 * i + 1)] = t.latitude(i) - cy;
    }
}

GpsReadReport read_gps_raw_file(std::span<const std::uint8_t> bytes, GpsTable& table) {
    GpsReadReport rep;
    if (bytes.size() < 2 || bytes[0] != 'G' || bytes[1] != 'S') {
        rep.message = "This is not a GPS raw file: it does not begin with \"GS\".";
        return rep;
    }
    if (bytes.size() < 6) {
        rep.message = "The GPS raw file ends before its fix count.";
        return rep;
    }
    std::int32_t n = 0;
    // The count is little-endian. Each byte is shifted as unsigned so that a high top byte doesn't
    // overflow a signed shift; such a count comes out negative and is refused below.
    for (int k = 0; k < 4; ++k) n |= static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[2 + static_cast<std::size_t>(k)]) << (8 * k));
    // Integer division drops a partial record at the end: 80 bytes after the header hold 2 whole
    // records. Records beyond the stated count are not read.
    const std::int64_t held = static_cast<std::int64_t>(bytes.size() - 6) / gps_raw_record_bytes;
    if (n < 0 || n > gps_raw_capacity) {
        rep.message = "The GPS raw file gives " + std::to_string(n) + " fixes; a raw file holds 0 to " +
                      std::to_string(gps_raw_capacity) + ". Nothing was read.";
        return rep;
    }
    if (n > held) {
        rep.message = "The GPS raw file gives " + std::to_string(n) + " fixes but holds only " + std::to_string(held) +
                      " whole fix records. Nothing was read.";
        return rep;
    }
    // Records whose time or position is not a real one (characters other than digits, an hour
    // past 23, minutes of arc past 59, more than 90 or 180 degrees) are passed over: their
    // numbers would otherwise give a negative time of day or a position off the globe.
    std::vector<std::uint8_t> kept;
    kept.reserve(static_cast<std::size_t>(n) * gps_raw_record_bytes);
    for (std::int64_t i = 0; i < n; ++i) {
        const std::uint8_t* r = bytes.data() + 6 + i * gps_raw_record_bytes;
        if (gps_raw_record_readable(r))
            kept.insert(kept.end(), r, r + gps_raw_record_bytes);
        else
            rep.rejected_lines.push_back(i + 1);
    }
    if (!rep.rejected_lines.empty()) {
        rep.message = "The GPS raw file has " + std::to_string(rep.rejected_lines.size()) +
                      " fix record(s) without a readable time or position; they were passed over: records " +
                      number_list(rep.rejected_lines) + ".";
        if (kept.empty() && n > 0) {
            rep.message += " Nothing was read.";
            return rep;
        }
    }
    // From here `n` counts the kept records, so the table, its raw bytes and its day counter all
    // skip the rejected ones.
    n = static_cast<std::int32_t>(kept.size() / gps_raw_record_bytes);
    GpsTable t;
    t.kind = GpsFileKind::Raw;
    resize_table(t, n);
    t.gps_array = std::move(kept);
    int day = 0, previous_hour = -1;
    for (std::int64_t i = 0; i < n; ++i) {
        const std::uint8_t* r = t.gps_array.data() + i * gps_raw_record_bytes;
        const GpsRawFix f = decode_gps_raw_record(r);
        const int hour = f.seconds / 3600;
        // An hour lower than that of the previous kept record is taken as midnight passed: 23
        // followed by 0 starts day 1. Because hours are compared, a small step back within one
        // hour doesn't start a day.
        if (i > 0 && hour < previous_hour) ++day;
        previous_hour = hour;
        double* row = t.gps_long_lat_height.data() + 6 * i;
        row[0] = f.longitude;
        row[1] = f.latitude;
        row[2] = f.height;
        row[3] = day;
        t.gps_accum_time[static_cast<std::size_t>(i)] = f.seconds;
    }
    // Kind, day counter and times are set by now, and the steps over midnight depend on all three.
    recompute_gps_time_steps(t);
    finish_gps_table(t);
    table = std::move(t);
    rep.ok = true;
    return rep;
}

// Works in two stages: the table is first sized for every line that looks like data, then shrunk
// to the fixes accepted. Line numbers in the report count all lines, headers and blank ones
// included.
GpsReadReport read_gps_comma_text(std::string_view text, bool environ, GpsTable& table) {
    GpsReadReport rep;
    // Split into lines (LF, CR LF or CR) with every double quote removed.
    std::vector<std::string> lines;
    {
        std::string cur;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\n' || c == '\r') {
                lines.push_back(std::move(cur));
                cur.clear();
                // CR LF ends one line, not two; otherwise the reported line numbers would run
                // ahead of the file's.
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            } else if (c != '"') {
                cur.push_back(c);
            }
        }
        if (!cur.empty()) lines.push_back(std::move(cur));
    }
    rep.lines = static_cast<std::int64_t>(lines.size());
    // A line that starts with anything else, even a space, is skipped without being listed as
    // rejected.
    auto is_data = [](const std::string& l) { return !l.empty() && (std::isdigit(static_cast<unsigned char>(l[0])) || l[0] == '-'); };
    // An upper bound on the accepted fixes, and the distance between environment planes until the
    // table is shrunk.
    const std::int64_t capacity = static_cast<std::int64_t>(std::count_if(lines.begin(), lines.end(), is_data));

    GpsTable t;
    t.kind = environ ? GpsFileKind::Environ : GpsFileKind::Comma;
    resize_table(t, capacity);
    std::int64_t n = 0;
    bool date_message = false;
    std::string date_problem;
    std::int64_t prev_day_number = 0;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const std::string& line = lines[li];
        const std::int64_t line_no = static_cast<std::int64_t>(li) + 1;
        char sep = ',';
        // Chosen for each line: the semicolon separates only in a comma file, on a line without
        // any comma.
        if (line.find(',') == std::string::npos && !environ && line.find(';') != std::string::npos) sep = ';';
        if (!is_data(line)) {
            // A header line of an environment file names the planes from column 5 on.
            if (environ && n == 0 && line.find(sep) != std::string::npos) {
                const auto f = split_fields(line, sep);
                // Columns 5 to 10 name planes 0 to 5. A later header before the first accepted fix
                // overwrites the names.
                for (std::size_t c = 5; c < f.size() && c < 11; ++c) t.environ_names[c - 5] = std::string(f[c]);
            }
            continue;
        }
        auto reject = [&] { rep.rejected_lines.push_back(line_no); };
        const auto f = split_fields(line, sep);
        if (f.size() < 5 || (n >= capacity)) {
            reject();
            continue;
        }
        int d = 0, mo = 0, y = 0;
        if (!parse_date(f[0], d, mo, y) || !real_date(d, mo, y)) {
            // Only the first date problem is quoted to the user; later ones are just counted as
            // rejected.
            if (!date_message) date_problem = line + " at line " + std::to_string(line_no), date_message = true;
            reject();
            continue;
        }
        const std::int64_t day_number = days_from_civil(y, mo, d);
        int hh = 0, mm = 0, ss = 0;
        if (!parse_time(f[1], hh, mm, ss)) {
            reject();
            continue;
        }
        // Counted in 64 bits: the fields are only range-checked through the sum.
        const std::int64_t t_of_day64 = std::int64_t{hh} * 3600 + std::int64_t{mm} * 60 + ss;
        // This is where the hour gets its upper limit: 24:00:00 makes 86400 and is refused.
        if (hh < 0 || mm < 0 || ss < 0 || t_of_day64 >= 86400) {
            reject();
            continue;
        }
        const auto t_of_day = static_cast<std::int32_t>(t_of_day64);
        if (n > 0) {
            const std::int32_t t_prev = t.gps_accum_time[static_cast<std::size_t>(n - 1)];
            const int y_prev = t.year(n - 1);
            // Environment files skip these checks, so their fixes may be out of time order.
            if (!environ) {
                // Time order: no date before the previous line's, no second twice on one date, and a
                // year more than one after the previous one is a typing slip.
                if (day_number < prev_day_number) {
                    if (!date_message) date_problem = line + " at line " + std::to_string(line_no), date_message = true;
                    reject();
                    continue;
                }
                if (y > y_prev + 1 || (day_number == prev_day_number && t_of_day <= t_prev)) {
                    reject();
                    continue;
                }
            }
        }
        if (f[2].empty() || f[3].empty() || f[4].empty() || f[2].front() == 'N' || f[3].front() == 'N') {
            reject();
            continue;
        }
        double lat = 0, lon = 0, h = 0;
        // An empty field or a leading N has already refused the line; other text that doesn't
        // parse counts as 0. The explicit reset is needed because parse_double can leave a partial
        // number behind.
        if (!parse_double(f[2], lat)) lat = 0;
        if (!parse_double(f[3], lon)) lon = 0;
        if (!parse_double(f[4], h)) h = 0;
        // Longitudes may run from -180 to 180 or from 0 to 360, and are stored as written.
        if (lat < -90 || lat > 90 || lon < -180 || lon > 360) {
            reject();
            continue;
        }
        // In a comma file, a fix with exactly the position and height of the last kept one is
        // dropped, even though its time is later.
        if (!environ && n > 0 && lat == t.latitude(n - 1) && lon == t.longitude(n - 1) && h == t.height(n - 1)) {
            reject();
            continue;
        }
        double* row = t.gps_long_lat_height.data() + 6 * n;
        row[0] = lon;
        row[1] = lat;
        row[2] = h;
        row[3] = d;
        row[4] = mo;
        row[5] = y;
        t.gps_accum_time[static_cast<std::size_t>(n)] = t_of_day;
        if (environ) {
            for (std::size_t c = 5; c < f.size() && c < 11; ++c) {
                double v = 0;
                if (!parse_double(f[c], v)) v = 0;
                // Planes are `capacity` apart at this stage: with capacity 10, column 6 of fix 3
                // goes to 1 * 10 + 3 = 13. Missing columns stay 0.
                t.gps_environ[static_cast<std::size_t>((static_cast<std::int64_t>(c) - 5) * capacity + n)] = v;
            }
        }
        // Moves on only for accepted lines, so a rejected date can't affect the order check of the
        // next line.
        prev_day_number = day_number;
        ++n;
    }
    // Shrink the table to the fixes kept; environment planes keep their stride of GPS_coords.
    std::vector<double> env(static_cast<std::size_t>(gps_environ_planes * n), 0.0);
    // Closes up the planes when lines were rejected: with capacity 10 and 8 fixes, plane 1 of fix
    // 3 moves from 13 to 11.
    for (int p = 0; p < gps_environ_planes; ++p)
        for (std::int64_t i = 0; i < n; ++i)
            env[static_cast<std::size_t>(p * n + i)] = t.gps_environ[static_cast<std::size_t>(p * capacity + i)];
    const auto names = t.environ_names;
    std::vector<double> llh(t.gps_long_lat_height.begin(), t.gps_long_lat_height.begin() + 6 * n);
    std::vector<std::int32_t> acc(t.gps_accum_time.begin(), t.gps_accum_time.begin() + n);
    // Must come after the copies above, since it zeroes every per-fix array; the saved values are
    // then moved back in.
    resize_table(t, n);
    t.environ_names = names;
    t.gps_long_lat_height = std::move(llh);
    t.gps_accum_time = std::move(acc);
    t.gps_environ = std::move(env);
    if (environ) {
        for (int p = 0; p < gps_environ_planes; ++p) {
            const auto first = t.gps_environ.begin() + p * n;
            double lo = 0, hi = 0;
            if (n > 0) lo = *std::min_element(first, first + n), hi = *std::max_element(first, first + n);
            t.gps_environ_min_max[static_cast<std::size_t>(2 * p)] = lo;
            t.gps_environ_min_max[static_cast<std::size_t>(2 * p + 1)] = hi;
            for (std::int64_t i = 0; i < n; ++i) {
                const double v = first[i];
                // The highest value lands in bin 999 and a constant plane goes wholly into bin 0.
                // Between 0 and 10, the value 5 gives 499.5 and so bin 499.
                const int bin = hi > lo ? static_cast<int>(std::floor((v - lo) / (hi - lo) * 999.0)) : 0;
                ++t.gps_environ_hists[static_cast<std::size_t>(p * 1000 + std::clamp(bin, 0, 999))];
            }
        }
    }
    recompute_gps_time_steps(t);
    finish_gps_table(t);
    // Without a single fix the report stays not ok and the caller's table is untouched.
    if (n == 0) {
        rep.message = "No GPS fixes could be read from the file.";
        if (!rep.rejected_lines.empty()) rep.message += " Lines not read: " + number_list(rep.rejected_lines) + ".";
        return rep;
    }
    if (date_message)
        rep.message =
            "There is a problem with the date column data; GPS data must be ordered in time. No line is permitted to "
            "have a date before the date of the line that preceeds it. Please verify format:    " +
            date_problem;
    if (!rep.rejected_lines.empty()) {
        if (!rep.message.empty()) rep.message += "\n";
        rep.message += std::to_string(rep.rejected_lines.size()) + " GPS line(s) were not read: " + number_list(rep.rejected_lines) + ".";
    }
    table = std::move(t);
    rep.ok = true;
    return rep;
}

}  // namespace vekt
