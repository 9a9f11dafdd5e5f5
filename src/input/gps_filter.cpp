/*
 * Reduces a GPS table to selected fixes or resamples it to one fix per second, keeping its
 * parallel arrays and raw text records in step. Each operation builds a new table from the old
 * one, then runs recompute_gps_time_steps and finish_gps_table on it. The two filters pick indices
 * and share keep_fixes, which replaces the caller's table; resampling leaves its input alone and
 * returns the result.
 */
#include "input/gps_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "input/calendar.h"

namespace vekt {

namespace {

// Dated tables use a continuous day count, so differences hold across month and year ends; undated
// ones use the day field as it stands.
std::int64_t day_number(const GpsTable& t, std::int64_t i) {
    return t.dated() ? days_from_civil(t.year(i), t.month(i), t.day(i)) : t.day(i);
}

// An empty table with room for n fixes, keeping the table's kind and environment names.
GpsTable table_like(const GpsTable& t, std::int64_t n) {
    GpsTable out;
    out.kind = t.kind;
    out.environ_names = t.environ_names;
    out.gps_environ_min_max = t.gps_environ_min_max;
    out.gps_environ_hists = t.gps_environ_hists;
    out.size_fixes(n);
    return out;
}

// The planes lie one after another, each GPS_coords long: with 100 fixes, plane 2 of fix 5 is at
// index 205. A value beyond the stored data reads as 0.
double environ_value(const GpsTable& t, int plane, std::int64_t i) {
    const auto k = static_cast<std::size_t>(plane * t.GPS_coords + i);
    return k < t.gps_environ.size() ? t.gps_environ[k] : 0.0;
}


// `n` decimal digits of v (v below 10^n) at out[0 .. n - 1].
void put_digits(std::uint8_t* out, std::int64_t v, int n) {
    // Filled from the right with leading zeros, so 75 in three digits becomes "075".
    for (int i = n - 1; i >= 0; --i, v /= 10) out[i] = static_cast<std::uint8_t>('0' + v % 10);
}

// Degrees as whole degrees (`degree_digits` digits), whole minutes and four minute decimals.
void put_angle(std::uint8_t* out, double degrees, int degree_digits) {
    // Rounding once, in the smallest unit, lets a carry reach the minutes and degrees. 51.5075
    // becomes 30904500 units, written 51, 30 and 4500. The sign is dropped here; the caller
    // expresses it as a hemisphere letter.
    const auto units = static_cast<std::int64_t>(std::llround(std::fabs(degrees) * 600000.0));  // 1/10000 minute
    put_digits(out, units / 600000, degree_digits);
    put_digits(out + degree_digits, units % 600000 / 10000, 2);
    put_digits(out + degree_digits + 2, units % 10000, 4);
}

// A raw table whose records are all there (the writers read one per fix).
bool has_records(const GpsTable& t) {
    return static_cast<std::int64_t>(t.gps_array.size()) >= t.GPS_coords * gps_raw_record_bytes;
}

// Keeps the fixes `kept` (in order) with all their fields and records.
std::int64_t keep_fixes(GpsTable& t, const std::vector<std::int64_t>& kept) {
    const auto n = static_cast<std::int64_t>(kept.size());
    GpsTable out = table_like(t, n);
    const bool records = has_records(t);
    for (std::int64_t k = 0; k < n; ++k) {
        const std::int64_t i = kept[static_cast<std::size_t>(k)];
        // Six numbers per fix: longitude, latitude, height, day, month, year.
        std::copy_n(t.gps_long_lat_height.begin() + 6 * i, 6, out.gps_long_lat_height.begin() + 6 * k);
        out.gps_accum_time[static_cast<std::size_t>(k)] = t.gps_accum_time[static_cast<std::size_t>(i)];
        out.gps_ground_speed[static_cast<std::size_t>(k)] = t.gps_ground_speed[static_cast<std::size_t>(i)];
        // The new planes are n long, not GPS_coords, so each value moves to a new offset and the
        // block cannot be copied whole.
        for (int p = 0; p < gps_environ_planes; ++p) out.gps_environ[static_cast<std::size_t>(p * n + k)] = environ_value(t, p, i);
        if (records) {
            const auto r = t.gps_array.begin() + i * gps_raw_record_bytes;
            out.gps_array.insert(out.gps_array.end(), r, r + gps_raw_record_bytes);
        }
    }
    // Removing fixes changes which ones are neighbours, so the old time steps no longer apply.
    recompute_gps_time_steps(out);
    finish_gps_table(out);
    t = std::move(out);
    return n;
}

}  // namespace

// Starts from a full copy of `like`, so bytes not rewritten below keep their content. `like` is
// read again after `out` has been changed, so the two must be separate buffers.
void encode_gps_raw_record(const std::uint8_t* like, double longitude, double latitude, double height,
                           std::int32_t seconds, std::uint8_t* out) {
    std::copy_n(like, gps_raw_record_bytes, out);
    // The clamp keeps the time within one day and each part within two digits: 3725 is written as
    // 010205.
    const std::int32_t s = std::clamp(seconds, 0, 86399);
    put_digits(out, s / 3600, 2);
    put_digits(out + 2, s / 60 % 60, 2);
    put_digits(out + 4, s % 60, 2);
    put_angle(out + 9, std::clamp(latitude, -90.0, 90.0), 2);
    // The hemisphere follows the sign; a record whose letter is neither keeps it for the
    // positive side (the reader takes such a letter as north or east).
    if (latitude < 0) out[17] = 'S';
    else if (like[17] == 'S') out[17] = 'N';
    put_angle(out + 18, std::clamp(longitude, -180.0, 180.0), 3);
    if (longitude < 0) out[27] = 'W';
    else if (like[27] == 'W') out[27] = 'E';
    // Height is stored in tenths, so 123.4 becomes 01234. Negative heights are written as 0 and
    // larger ones stop at 99999, which fills the five digits.
    put_digits(out + 30, std::llround(std::clamp(height, 0.0, 9999.9) * 10.0), 5);
}

std::int64_t filter_gps_to_rectangle(GpsTable& t, double min_long, double min_lat, double max_long, double max_lat) {
    std::vector<std::int64_t> kept;
    for (std::int64_t i = 0; i < t.GPS_coords; ++i) {
        const double lo = t.longitude(i), la = t.latitude(i);
        // Fixes exactly on an edge are kept.
        if (lo >= min_long && lo <= max_long && la >= min_lat && la <= max_lat) kept.push_back(i);
    }
    return keep_fixes(t, kept);
}

// A fix beyond the end of gps_enabled counts as enabled, so a table with no flags keeps all its
// fixes.
std::int64_t keep_enabled_gps_fixes(GpsTable& t) {
    std::vector<std::int64_t> kept;
    for (std::int64_t i = 0; i < t.GPS_coords; ++i)
        if (static_cast<std::size_t>(i) >= t.gps_enabled.size() || t.gps_enabled[static_cast<std::size_t>(i)] != 0) kept.push_back(i);
    return keep_fixes(t, kept);
}

// Needs a fix at i + 1. From second 86390 to second 10 of the next day gives 20; the result is
// negative when time runs backwards.
std::int64_t gps_seconds_between(const GpsTable& t, std::int64_t i) {
    const std::int64_t days = day_number(t, i + 1) - day_number(t, i);
    return days * 86400 + t.gps_accum_time[static_cast<std::size_t>(i + 1)] - t.gps_accum_time[static_cast<std::size_t>(i)];
}

// Gaps of 1 to 3599 seconds are filled second by second. A gap of zero, a negative one or one of
// an hour or more gets no added fixes.
GpsTable resample_gps_table(const GpsTable& t) {
    const std::int64_t n = t.GPS_coords;
    // Count first so the table is made once.
    std::int64_t count = n > 0 ? 1 : 0;
    for (std::int64_t i = 0; i + 1 < n; ++i) {
        const std::int64_t s = gps_seconds_between(t, i);
        // Has to mirror the filling loop below, since the arrays are sized from it. Gaps of 5,
        // 4000 and 0 seconds give 5 + 1 + 1, plus 1 for the last fix, so 8.
        count += s > 0 && s < 3600 ? s : 1;
    }
    GpsTable out = table_like(t, count);
    const bool records = t.kind == GpsFileKind::Raw && has_records(t);
    if (records) out.gps_array.assign(static_cast<std::size_t>(count * gps_raw_record_bytes), 0);
    std::int64_t k = 0;
    // Writes output row k and advances k, so the calls must come in time order. At the last fix
    // `to` is clamped to the fix itself.
    auto put = [&](std::int64_t from, double frac, std::int64_t day_no, std::int32_t second_of_day) {
        const std::int64_t to = std::min(from + 1, n - 1);
        double* row = out.gps_long_lat_height.data() + 6 * k;
        for (int c = 0; c < 3; ++c) {
            const double a = t.gps_long_lat_height[static_cast<std::size_t>(6 * from + c)];
            const double b = t.gps_long_lat_height[static_cast<std::size_t>(6 * to + c)];
            row[c] = a + frac * (b - a);
        }
        if (t.dated()) {
            const CivilDate d = civil_from_days(day_no);
            row[3] = d.day;
            row[4] = d.month;
            row[5] = static_cast<double>(d.year);
        } else {
            row[3] = static_cast<double>(day_no);
        }
        out.gps_accum_time[static_cast<std::size_t>(k)] = second_of_day;
        if (records) {
            // A fix of the table keeps its record as read; a fix placed between two gets one made
            // from the first of them, so a raw table always holds a record per fix.
            const std::uint8_t* like = t.gps_array.data() + from * gps_raw_record_bytes;
            std::uint8_t* r = out.gps_array.data() + k * gps_raw_record_bytes;
            if (frac == 0.0) std::copy_n(like, gps_raw_record_bytes, r);
            else encode_gps_raw_record(like, row[0], row[1], row[2], second_of_day, r);
        }
        // Speed and environment values are held from the earlier fix, not interpolated as the
        // position is.
        out.gps_ground_speed[static_cast<std::size_t>(k)] = t.gps_ground_speed[static_cast<std::size_t>(from)];
        for (int p = 0; p < gps_environ_planes; ++p) out.gps_environ[static_cast<std::size_t>(p * count + k)] = environ_value(t, p, from);
        ++k;
    };
    for (std::int64_t i = 0; i + 1 < n; ++i) {
        const std::int64_t s = gps_seconds_between(t, i);
        const std::int64_t day0 = day_number(t, i);
        const std::int32_t sec0 = t.gps_accum_time[static_cast<std::size_t>(i)];
        if (s <= 0 || s >= 3600) {
            put(i, 0.0, day0, sec0);
            continue;
        }
        // j = 0 reproduces fix i itself, and j stops before s because the next fix is written by
        // its own turn.
        for (std::int64_t j = 0; j < s; ++j) {
            const std::int64_t at = sec0 + j;
            // Seconds past midnight move to the next day: 86398 + 5 becomes second 3 of day0 + 1.
            put(i, static_cast<double>(j) / static_cast<double>(s), day0 + at / 86400, static_cast<std::int32_t>(at % 86400));
        }
    }
    // The last fix starts no gap, so the loop has not written it.
    if (n > 0) put(n - 1, 0.0, day_number(t, n - 1), t.gps_accum_time[static_cast<std::size_t>(n - 1)]);
    recompute_gps_time_steps(out);
    finish_gps_table(out);
    return out;
}

}  // namespace vekt
