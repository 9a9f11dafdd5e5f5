/*
 * Builds the bookmark summary table: one function makes the tab-separated title line, another
 * writes one row per bookmark. Both walk the same options in the same order and share
 * ticked_stats, group_on and integral_on, so a column added to or removed from one must be changed
 * in the other at the same place. Rows read raw integer channels of the loaded split by sample
 * number and scale them by a divisor. Clock times, durations and the time steps of the integral go
 * through the whole-file time planes where these reach, with the split's own channels as the
 * fallback.
 */
#include "export/bookmark_tables.h"

#include <algorithm>
#include <cmath>

#include "export/save_choices.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

// Raw units per 1.0 for many of the channels: a stored 2048 is 0.5.
constexpr double k4096 = 4096.0;

// Each entry gives the name, the number of channels, their numbers, the raw units per 1.0 and
// whether the magnetometer offsets apply. BookmarkTableOptions::integral_item is an index into
// this table, so inserting or moving an entry changes what a given index selects. Names do not
// identify an entry: "Geomag vectorial sum" stands once for a sum worked out from three channels
// and once for channel 137.
const BookmarkIntegralItem kIntegralItems[] = {
    {"Accel vectorial sum", 3, {0, 1, 2}, k4096},
    {"Accel sm vectorial sum", 3, {14, 15, 16}, k4096},
    {"Geomag vectorial sum", 3, {3, 4, 5}, k4096, true},
    {"Geomag sm vectorial sum", 3, {108, 109, 110}, k4096},
    {"Accel X", 1, {0}, k4096},
    {"Accel X smoothed", 1, {14}, k4096},
    {"Accel Y", 1, {1}, k4096},
    {"Accel Y smoothed", 1, {15}, k4096},
    {"Accel Z", 1, {2}, k4096},
    {"Accel Z smoothed", 1, {16}, k4096},
    {"Geomag X", 1, {3}, k4096},
    {"Geomag X smoothed", 1, {108}, k4096},
    {"Geomag X Normalised", 1, {73}, k4096},
    {"Geomag X Median", 1, {53}, k4096},
    {"Geomag Y", 1, {4}, k4096},
    {"Geomag Y smoothed", 1, {109}, k4096},
    {"Geomag Y Normalised", 1, {74}, k4096},
    {"Geomag Y Median", 1, {54}, k4096},
    {"Geomag Z", 1, {5}, k4096},
    {"Geomag Z smoothed", 1, {110}, k4096},
    {"Geomag Z Normalised", 1, {75}, k4096},
    {"Geomag Z Median", 1, {55}, k4096},
    {"Temperature", 1, {6}, 100},
    {"Pressure", 1, {7}, 100000},
    {"Pressure smoothed", 1, {32}, 100000},
    {"VeDBA", 1, {9}, k4096},
    {"VeDBA smoothed", 1, {111}, k4096},
    {"ODBA", 1, {57}, k4096},
    {"ODBA smoothed", 1, {128}, k4096},
    {"VeSBA", 1, {28}, k4096},
    {"VeSBA smoothed", 1, {65}, k4096},
    {"VeSBA+", 1, {47}, k4096},
    {"VeSBA+ smoothed", 1, {66}, k4096},
    {"Angular velocity", 1, {119}, k4096},
    {"Analog", 1, {8}, 1},
    {"Analog smoothed", 1, {141}, 1},
    {"Geomag vectorial sum", 1, {137}, k4096},
    {"Geomag vectorial sum sm", 1, {138}, k4096},
    {"Pitch", 1, {140}, 500},
    {"Pitch smoothed", 1, {67}, 500},
    {"Roll", 1, {61}, 500},
    {"Roll smoothed", 1, {68}, 500},
    {"Heading", 1, {133}, k4096},
    {"Heading smoothed", 1, {69}, k4096},
    {"Longitude GPS", 1, {79}, 10000000},
    {"Latitude GPS", 1, {80}, 10000000},
    {"Altitude GPS", 1, {81}, k4096},
    {"Light level", 1, {39}, 1},
    {"AAV", 1, {114}, k4096},
    {"GPS m/s", 1, {154}, k4096},
    {"Dyn AccX", 1, {29}, k4096},
    {"Dyn AccY", 1, {30}, k4096},
    {"Dyn AccZ", 1, {31}, k4096},
    {"PPAM", 1, {162}, k4096},
    {"Activity", 1, {146}, k4096},
};

// MaxAt and MinAt give the moment of the extreme as text; the others give numbers.
enum class Stat { Max, Min, Mean, Median, StdDev, Variance, MaxAt, MinAt };

// A group counts as off when there are no mirrors or its name is not a known save choice;
// otherwise the choice's member pointer picks the flag to read.
bool group_on(const BookmarkTableOptions& o, ControlId choice) {
    if (o.mirrors == nullptr) return false;
    const SaveChoice* c = find_save_choice(choice.name());
    return c != nullptr && o.mirrors->*(c->mirror) != 0;
}

// The ticked statistics in table order; Std Dev brings its Variance.
std::vector<Stat> ticked_stats(const BookmarkStatChoices& c) {
    std::vector<Stat> v;
    if (c.max) v.push_back(Stat::Max);
    if (c.min) v.push_back(Stat::Min);
    if (c.mean) v.push_back(Stat::Mean);
    if (c.median) v.push_back(Stat::Median);
    if (c.stdev) {
        v.push_back(Stat::StdDev);
        v.push_back(Stat::Variance);
    }
    if (c.max_event) v.push_back(Stat::MaxAt);
    if (c.min_event) v.push_back(Stat::MinAt);
    return v;
}

const char* suffix(Stat s) {
    switch (s) {
        case Stat::Max: return " Max";
        case Stat::Min: return " Min";
        case Stat::Mean: return " Mean";
        case Stat::Median: return " Median";
        case Stat::StdDev: return " Std Dev";
        case Stat::Variance: return " Variance";
        case Stat::MaxAt: return " Max at time date event";
        case Stat::MinAt: return " Min at time date event";
    }
    return "";
}

// Title of statistic s of stem k of a group: the stems that depend on the sensor or differ
// between the maximum and the other statistics, and the lower-case suffixes of the smoothed
// acceleration sum.
std::string stat_title(const BookmarkStatGroup& g, std::size_t k, Stat s, const BookmarkTableOptions& o) {
    const int ch = g.channels[k];
    const std::string ps = o.pressure_string;
    std::string stem = g.stems[k];
    switch (ch) {
        case 7: stem = ps; break;
        case 32: stem = "Smoothed " + ps; break;
        case 52: stem = "Median " + ps; break;
        case 8: stem = s == Stat::Max ? "Analogue / HR" : "Analogue"; break;
        case 38: stem = s == Stat::Max ? "Battery Voltage / HR" : "Battery Voltage"; break;
        case 39: stem = s == Stat::Max ? "Light Level / HR" : "Light Level"; break;
        // Channel 143 returns its whole title from here. The first four statistics use `sum`, the
        // rest a third stem whatever vecsum_force_power says: "Accel smoothed vectorial sum max",
        // but "Acc vec-sum smoothed Std Dev".
        case 143: {
            const std::string sum = o.vecsum_force_power ? "Acc smoothed vec_sum work done" : "Accel smoothed vectorial sum";
            switch (s) {
                case Stat::Max: return sum + " max";
                case Stat::Min: return sum + " min";
                case Stat::Mean: return sum + " mean";
                case Stat::Median: return sum + " median";
                default: return std::string("Acc vec-sum smoothed") + suffix(s);
            }
        }
        default: break;
    }
    return stem + suffix(s);
}

// Row 0 is for the plain heading, row 1 for the smoothed one. The four titles stand in the order
// in which stat_cells writes its four circular mean cells.
const char* const kCircularMeanTitles[2][4] = {
    {"Magnetic Heading Mean", "Magnetic Heading mean r value", "Magnetic Heading bimodal Mean",
     "Magnetic Heading bimodal mean r value"},
    {"Magnetic Heading Smooth Mean", "Magnetic Heading Smooth Mean r value", "Magnetic Heading Smooth bimodal Mean",
     "Magnetic Heading Smooth bimoal Mean r value"},
};

// Clock of whole-file sample x from the time planes; false where the planes do not reach it.
struct PlaneClock {
    std::uint16_t day = 0;
    // The year counts from 2000; users of the clock add the 2000 themselves.
    std::uint8_t hour = 0, minute = 0, second = 0, month = 0, year = 0;
};
bool plane_clock(const ChannelStore& st, std::int64_t x, PlaneClock& c) {
    if (x < 0 || x >= st.time_plane_samples()) return false;
    st.copy_time_planes(x, 1, {&c.day, &c.hour, &c.minute, &c.second, &c.month, &c.year});
    return true;
}

// Days from 1 March of year 0 (proleptic Gregorian) of a day, month and year. A day counter larger
// than the month's length simply counts on, so a plane that holds a running day counter in place
// of the day of the month gives the right difference too.
std::int64_t civil_days(std::int64_t y, std::int64_t m, std::int64_t d) {
    // January and February count as months of the year before, which puts the leap day at the end
    // of the counted year.
    y -= m <= 2;
    // Rounds down for negative years too, so that yoe stays within 0 .. 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Days since 1 March. The day is not limited to the month's length: 32 January gives 306 + 31
    // = 337, the same as 1 February with 337 + 0.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

// "H:M:S.ms d/m/yyyy" of split sample i, without leading zeros; the date from the whole-file
// planes at the sample's whole-file number (the split's own date channels where they do not reach).
std::string time_date_of(const ChannelStore& st, std::int64_t o, std::int64_t i) {
    // Fallback date from the split's channels, whose year is written as stored, without adding
    // 2000. The time of day below comes from the split's channels in either case.
    std::string d = std::to_string(st.at(17, i)), m = std::to_string(st.at(58, i)), y = std::to_string(st.at(59, i));
    PlaneClock c;
    if (plane_clock(st, o + i, c)) {
        d = std::to_string(c.day);
        m = std::to_string(c.month);
        y = std::to_string(2000 + static_cast<int>(c.year));
    }
    return std::to_string(st.at(12, i)) + ":" + std::to_string(st.at(11, i)) + ":" + std::to_string(st.at(10, i)) +
           "." + std::to_string(st.at(40, i)) + " " + d + "/" + m + "/" + y;
}

void stat_cells(TableWriter& w, const ChannelStore& st, std::int64_t o, Stat s, const BookmarkStatValues& v, bool circular) {
    switch (s) {
        case Stat::Max: w.cell_real(v.max); break;
        case Stat::Min: w.cell_real(v.min); break;
        case Stat::Mean:
            // A circular mean fills four cells instead of one, and the title line has to allow for
            // that.
            w.cell_real(v.mean);
            if (circular) {
                w.cell_real(v.mean_r);
                w.cell_real(v.bimodal_mean);
                w.cell_real(v.bimodal_r);
            }
            break;
        case Stat::Median: w.cell_real(v.median); break;
        case Stat::StdDev: w.cell_real(v.stdev); break;
        case Stat::Variance: w.cell_real(v.stdev * v.stdev); break;
        // The index must be a sample number of the split, not an offset into the bookmark, since
        // time_date_of reads the split's channels with it.
        case Stat::MaxAt: w.cell_text(time_date_of(st, o, v.max_index)); break;
        case Stat::MinAt: w.cell_text(time_date_of(st, o, v.min_index)); break;
    }
}

double integrated_value(const ChannelStore& st, const BookmarkIntegralItem& it, const BookmarkTableOptions& o,
                        std::int64_t i) {
    if (it.channels == 1) return st.at(it.ch[0], i) / it.divisor;
    // The offsets are in raw units and are taken off before the division; they stay 0 for an item
    // that does not ask for them.
    const double off[3] = {it.mag_offsets ? o.magxoff : 0.0, it.mag_offsets ? o.magyoff : 0.0,
                           it.mag_offsets ? o.magzoff : 0.0};
    // Length of the three-axis vector: scaled axes of 3, 4 and 0 give 5.
    double s = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        const double x = (static_cast<double>(st.at(it.ch[k], i)) - off[k]) / it.divisor;
        s += x * x;
    }
    return std::sqrt(s);
}

// Also the bounds check for kIntegralItems: both bookmark_integral and the title line index the
// table only after this has returned true.
bool integral_on(const BookmarkTableOptions& o) {
    return !o.short_layout && o.integral_item >= 0 &&
           static_cast<std::size_t>(o.integral_item) < std::size(kIntegralItems);
}

}  // namespace

std::span<const BookmarkIntegralItem> bookmark_integral_items() { return kIntegralItems; }

double bookmark_duration_seconds(const ChannelStore& st, std::int64_t a, std::int64_t b) {
    // Channel 13 holds seconds of the day, so a negative difference means midnight was passed.
    // From 23:59:59.500 to 00:00:01.250 it is 1 - 86399 + 86400 = 2, and with the milliseconds
    // 1.75 s. Whole days do not show here: 25 hours come out as one.
    double t = static_cast<double>(st.at(13, b)) - static_cast<double>(st.at(13, a));
    if (t < 0) t += 86400.0;
    const double ma = st.at(40, a) / 1000.0, mb = st.at(40, b) / 1000.0;
    return t != 0.0 ? t - ma + mb : mb - ma;
}

double sample_span_seconds(const ChannelStore& st, std::int64_t o, std::int64_t a, std::int64_t b) {
    PlaneClock ca, cb;
    // Both ends must lie in the planes; mixing a plane clock with a channel clock would compare
    // two different sources.
    if (!plane_clock(st, o + a, ca) || !plane_clock(st, o + b, cb)) return bookmark_duration_seconds(st, a, b);
    const auto day_seconds = [](const PlaneClock& c) { return c.hour * 3600.0 + c.minute * 60.0 + c.second; };
    const std::int64_t days =
        civil_days(2000 + cb.year, cb.month, cb.day) - civil_days(2000 + ca.year, ca.month, ca.day);
    // The date difference carries the span over midnights and month ends: 31 January 23:59:59.500
    // to 1 February 00:00:00.250 is 86400 + 0 - 86399 + 0.25 - 0.5 = 0.75 s. The milliseconds come
    // from the split, as the planes hold whole seconds.
    return static_cast<double>(days) * 86400.0 + day_seconds(cb) - day_seconds(ca) + st.at(40, b) / 1000.0 -
           st.at(40, a) / 1000.0;
}

double bookmark_integral(const ChannelStore& st, const BookmarkTableOptions& o, std::int64_t first, std::int64_t last,
                         std::int64_t whole_file_first) {
    if (!integral_on(o)) return 0.0;
    const BookmarkIntegralItem& it = kIntegralItems[o.integral_item];
    double sum = 0;
    // Trapezoids between neighbouring samples, the last one ending on `last`; a bookmark of one
    // sample gives 0. Values below the baseline count negative. Steps of 0.025 s between 1 and 3
    // above the baseline add 0.025 * 4 / 2 = 0.05.
    for (std::int64_t i = first; i < last; ++i) {
        // The real time between the two samples: from 975 ms of one second to 0 ms of the next is
        // 25 ms, not 975.
        const double dt = std::abs(sample_span_seconds(st, whole_file_first, i, i + 1));
        const double v0 = integrated_value(st, it, o, i) - o.integral_baseline;
        const double v1 = integrated_value(st, it, o, i + 1) - o.integral_baseline;
        sum += dt * (v0 + v1) / 2.0;
    }
    return sum;
}

std::string bookmark_summary_titles(const BookmarkTableOptions& o) {
    std::string t;
    // Every title is followed by a tab, the last one included.
    auto add = [&t](const std::string& s) { t += s + "\t"; };
    for (const char* s : {"Split no.", "Bookmark number", "Category", "Pointer"}) add(s);
    if (o.short_layout) {
        add("Day#");
    } else {
        add("Filename");
        add("Date (d/m/y)");
    }
    for (const char* s : {"Time(hh:mm:ss)", "Decimal seconds", "Total Event start", "Event start", "Number events",
                          "Duration(s)"})
        add(s);
    if (!o.short_layout)
        for (const char* s : {"Activity", "Start smoothed pressure", "Stop smoothed pressure", "Longitude", "Latitude",
                              "Altitude", "Start smoothed heading", "Stop smoothed heading", "Start smoothed pitch",
                              "Stop smoothed pitch", "Start smoothed roll", "Stop smoothed roll"})
            add(s);
    // Marks are numbered from 1, so element 0 of marked_used is not read. The row applies the same
    // test, which keeps unused marks out of both.
    for (int k = 1; k <= 9; ++k) {
        if (!o.marked_used[static_cast<std::size_t>(k)]) continue;
        add("Marked Events " + std::to_string(k) + " total");
        add("Marked Events " + std::to_string(k) + " total VeDBA");
    }
    if (integral_on(o)) add(std::string("Integral of...") + kIntegralItems[o.integral_item].name);
    add(o.short_layout ? "Grd air press" : "Ground air press");
    for (const char* s : {"Altitude begin", "Altitude end", "Delta max/min altitude"}) add(s);
    if (o.range) add("Bookmark Range");
    const std::vector<Stat> stats = ticked_stats(o.stats);
    for (const BookmarkStatGroup& g : bookmark_stat_groups()) {
        if (!group_on(o, g.choice)) continue;
        for (Stat s : stats) {
            // The four titles are added once for the whole group, while the row writes four cells
            // per channel, so the columns agree for a circular group of one channel.
            if (g.circular && s == Stat::Mean) {
                const bool smooth = g.channels[0] == 69;
                for (const char* m : kCircularMeanTitles[smooth ? 1 : 0]) add(m);
                continue;
            }
            // The statistic is the outer loop: two channels with Max and Min ticked give both Max
            // columns first, then both Min columns.
            for (std::size_t k = 0; k < g.channels.size(); ++k) add(stat_title(g, k, s, o));
        }
    }
    // Here the nesting is the other way round: all statistics of one differential come before the
    // next differential.
    if (group_on(o, ctl::save_differentials))
        for (const std::string& d : o.differential_names)
            for (Stat s : stats) add(d + suffix(s));
    return t;
}

void write_bookmark_summary_row(TableWriter& w, const ChannelStore& st, const BookmarkTableOptions& o,
                                const BookmarkRowFacts& f) {
    // Both ends are samples of the split and belong to the bookmark. The first must not lie after
    // the last, or the altitude search below would have no element to point to.
    const std::int64_t a = f.first, b = f.last;
    w.cell_int(f.split);
    w.cell_int(f.bookmark_number);
    w.cell_text(f.category);
    w.cell_int(f.pointer);
    if (o.short_layout) {
        w.cell_int(st.at(17, a));
    } else {
        w.cell_text(f.file_name);
        w.cell_text(std::to_string(st.at(17, a)) + "/" + std::to_string(st.at(58, a)) + "/" + std::to_string(st.at(59, a)));
    }
    w.cell_text(std::to_string(st.at(12, a)) + ":" + std::to_string(st.at(11, a)) + ":" + std::to_string(st.at(10, a)));
    w.cell_real(st.at(40, a) / 1000.0);
    // Sample numbers are shown counting from 1: with the split starting at whole-file sample 1000,
    // a = 9 and b = 19 give 1010, 10 and 11 events.
    w.cell_int(f.o + a + 1);
    w.cell_int(a + 1);
    w.cell_int(b - a + 1);
    w.cell_real(sample_span_seconds(st, f.o, a, b));
    if (!o.short_layout) {
        w.cell_real(st.at(146, a) / k4096);
        w.cell_real(st.at(32, a) / 100000.0);
        w.cell_real(st.at(32, b) / 100000.0);
        // Positions need eight significant digits; the number state keeps them for later cells.
        w.set_precision(8);
        w.cell_real(st.at(79, a) / 10000000.0);
        w.cell_real(st.at(80, a) / 10000000.0);
        w.cell_real(st.at(81, a) / k4096);
        w.cell_real(st.at(69, a) / k4096);
        w.cell_real(st.at(69, b) / k4096);
        w.cell_real(st.at(67, a) / 500.0);
        w.cell_real(st.at(67, b) / 500.0);
        w.cell_real(st.at(68, a) / 500.0);
        w.cell_real(st.at(68, b) / 500.0);
    }
    // For each mark number in use, goes through the bookmark once, counting the samples whose
    // channel 87 holds it and adding up their VeDBA; the second cell is a sum, not a mean.
    for (int k = 1; k <= 9; ++k) {
        if (!o.marked_used[static_cast<std::size_t>(k)]) continue;
        std::int64_t n = 0;
        double vedba = 0;
        for (std::int64_t i = a; i <= b; ++i) {
            if (st.at(87, i) != k) continue;
            ++n;
            vedba += st.at(9, i) / k4096;
        }
        w.cell_int(n);
        w.cell_real(vedba);
    }
    if (integral_on(o)) w.cell_real(bookmark_integral(st, o, a, b, f.o));
    w.cell_real(o.ground_pressure);
    const std::int32_t* alt = st.channel(33);
    // The end pointer is one past b, so the last sample takes part in the search.
    const auto [mn, mx] = std::minmax_element(alt + a, alt + b + 1);
    w.cell_real(alt[a] / 100.0);
    // "Altitude end" is read one sample before the bookmark's last; a bookmark of one sample has
    // none before it and takes its own.
    w.cell_real(alt[std::max(a, b - 1)] / 100.0);
    // The conversion to double comes before the subtraction, so that two far-apart altitudes
    // cannot overflow 32 bits.
    w.cell_real((static_cast<double>(*mx) - static_cast<double>(*mn)) / 100.0);
    // The number of steps between the ends, one less than the number of events above.
    if (o.range) w.cell_int(b - a);
    const std::vector<Stat> stats = ticked_stats(o.stats);
    if (!stats.empty()) {
        for (const BookmarkStatGroup& g : bookmark_stat_groups()) {
            if (!group_on(o, g.choice)) continue;
            std::vector<BookmarkStatValues> values;
            // Each channel is evaluated once and kept, because the columns run by statistic first
            // and would otherwise need the same channel again for each of them.
            for (int ch : g.channels) values.push_back(bookmark_channel_statistics(st, ch, g.divisor, a, b, g.circular));
            for (Stat s : stats)
                for (const BookmarkStatValues& v : values) stat_cells(w, st, f.o, s, v, g.circular);
        }
        if (group_on(o, ctl::save_differentials)) {
            for (std::size_t d = 0; d < o.differential_names.size(); ++d) {
                // A name without a plane leaves v empty, yet its cells are still written, so later
                // columns keep their place.
                std::vector<double> v;
                if (d < o.differential_planes.size()) {
                    const std::span<const float> p = o.differential_planes[d];
                    // Samples past the end of a shorter plane count as 0, so v holds one value for
                    // each sample of the bookmark.
                    for (std::int64_t i = a; i <= b; ++i)
                        v.push_back(static_cast<std::uint64_t>(i) < p.size() ? p[static_cast<std::size_t>(i)] : 0.0);
                }
                // Element 0 of v is split sample a, which is passed along because the time cells
                // need extremes given as split samples.
                const BookmarkStatValues sv = bookmark_value_statistics(std::move(v), a, false);
                for (Stat s : stats) stat_cells(w, st, f.o, s, sv, false);
            }
        }
    }
    w.end_line();
}

}  // namespace vekt
