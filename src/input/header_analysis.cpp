// The header pass: dispatch by file kind, shared helpers and the end of the pass.
#include "input/header_analysis.h"

#include <charconv>
#include <new>

#include "input/header_internal.h"
#include "input/sector_geometry.h"
#include "store/split_state.h"

namespace vekt {

namespace header {

// Helpers shared by the header passes: the sample limit, allocation of the time planes and mark
// bytes, a calendar clock, and lookups for sector layouts, acceleration ranges and GPS records. A
// pass settles its sample count first and then calls allocate_planes, which checks the limit,
// obtains the planes and goes on to the marks; samples may be written only after it returns true.
// Refusals go through Context::fail, which zeroes the count and keeps the first reason.
bool within_sample_limit(Context& cx, std::int64_t n) {
    if (n <= max_file_samples) return true;
    cx.fail("the file holds " + int_text(n) + " samples, more than the " + int_text(max_file_samples) +
            " samples this program loads.");
    return false;
}

bool allocate_planes(Context& cx, std::int64_t n, std::uint8_t month_fill, std::uint8_t year_fill, bool filled_later) {
    ChannelStore& store = cx.store;
    if (!within_sample_limit(cx, n)) return false;
    try {
        if (filled_later) {
            store.day_counter_info().allocate_uninitialised(n);
        } else {
            store.day_counter_info().allocate(n, month_fill, year_fill);
        }
    } catch (const std::bad_alloc&) {
        store.release_time_planes();
        cx.fail("Please lower the number of events you are trying to load. Memory allocation error:  day counter");
        return false;
    }
    // A failure in there also releases the planes obtained above, so false leaves neither planes
    // nor marks behind.
    return allocate_marked_events(cx, n);
}

bool allocate_marked_events(Context& cx, std::int64_t n) {
    ChannelStore& store = cx.store;
    if (!within_sample_limit(cx, n)) {
        store.release_time_planes();
        return false;
    }
    try {
        // Fresh zero pages rather than the previous file's memory cleared: clearing would write,
        // and so make resident, a page for every page of a file nobody has marked yet.
        store.marked_events_global.release();
        // A negative n is raised to 0 before the cast, which would otherwise turn it into a huge
        // size.
        store.marked_events_global.assign(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)), 0);
    } catch (const std::bad_alloc&) {
        store.release_time_planes();
        store.marked_events_global.release();
        cx.fail("Please lower the number of events you are trying to load. Memory allocation error:  marked_events_global");
        return false;
    }
    return true;
}

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// A month outside 1..12 gives 31, which also keeps the table index in range.
int month_length(int month, int year) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 31;
    return month == 2 && leap_year(year) ? 29 : days[month - 1];
}

// Without keeps_calendar the day simply counts on past the month's end (31, 32, ...); with it, 31
// December 2023 becomes 1 January 2024.
void PlaneClock::next_day() {
    ++day;
    if (keeps_calendar && day > month_length(month, year)) {
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
}

// Each carry stops at the first unit that does not overflow, so 23:59 becomes 00:00 of the next
// day. The second is left for the caller to set.
void PlaneClock::next_minute() {
    if (++minute < 60) return;
    minute = 0;
    if (++hour < 24) return;
    hour = 0;
    next_day();
}

}  // namespace header


int sector_samples(const LayoutFlags& flags) { return sector_geometry(sector_kind(flags)).samples; }

int sector_tick_offset(const LayoutFlags& flags, int k) {
    const SectorGeometry& g = sector_geometry(sector_kind(flags));
    if (k < 0 || k >= g.samples) return -1;
    return g.tick[static_cast<std::size_t>(k)];
}

double range_code_to_g(const std::string& code, bool sixteen_bit) {
    struct Row {
        const char* code;
        double twelve_bit, sixteen_bit;
    };
    static constexpr Row rows[] = {
        {"02", 0.001, 0.000061}, {"04", 0.002, 0.000122}, {"08", 0.004, 0.000244}, {"16", 0.012, 0.000732}};
    for (const Row& r : rows) {
        if (code == r.code) return sixteen_bit ? r.sixteen_bit : r.twelve_bit;
    }
    return 0;
}

// Fields sit at fixed columns without decimal points, and bytes 0 to 34 are read, so the caller
// must supply them all. Latitude "47305000" is 47 degrees and 30.5000 minutes, giving 47.50833.
GpsFix decode_gps_fix_record(const std::uint8_t* r) {
    auto digit = [r](int i) { return static_cast<int>(r[i]) - '0'; };
    auto number = [&](int from, int n) {
        int v = 0;
        for (int i = 0; i < n; ++i) v = v * 10 + digit(from + i);
        return v;
    };
    GpsFix fix;
    const int hours = number(0, 2), minutes = number(2, 2), seconds = number(4, 2);
    fix.accum_time = hours * 3600 + minutes * 60 + seconds;
    const double lat_min = number(11, 2) + number(13, 4) / 10000.0;
    fix.latitude = number(9, 2) + lat_min / 60.0;
    // The sign goes on after the minutes are added, so 47 degrees 30 minutes south is -47.5, not
    // -46.5.
    if (r[17] == 'S') fix.latitude = -fix.latitude;
    const double lon_min = number(21, 2) + number(23, 4) / 10000.0;
    fix.longitude = number(18, 3) + lon_min / 60.0;
    if (r[27] == 'W') fix.longitude = -fix.longitude;
    fix.height = number(30, 4) + digit(34) / 10.0;
    return fix;
}

}  // namespace vekt
