/*
 * Builds each export as one complete string or byte vector in memory, from a GPS fix table or from
 * a dead-reckoned track. For raw-file tables the text listing, the raw file and the KML track work
 * from the fixed-position bytes of the stored records, while the comma file reads the table's
 * per-fix values. Numbers with a fraction go through gps_number, whose digit count is significant
 * digits, not decimal places. Bookmark labels are made first by dr_bookmark_labels and then handed
 * to the longer dr_kml_track, since a label holds an index into the track's points. Only
 * write_file_replacing touches the disk.
 */
#include "controls/number_text.h"
#include "export/gps_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "input/calendar.h"
#include "platform/fresh_file.h"

namespace vekt {

namespace {

const char* const crlf = "\r\n";

// Pads to at least two digits; a longer value keeps all its digits.
std::string two(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// Both ends are included, so chars(r, 0, 1) gives two characters. The bytes are copied as they
// stand, without a check that they are digits.
std::string chars(const std::uint8_t* r, int from, int to) {
    return std::string(reinterpret_cast<const char*>(r) + from, static_cast<std::size_t>(to - from + 1));
}

// Raw records the table holds; the text listing and the KML track never read past them.
std::int64_t records_held(const GpsTable& t) { return static_cast<std::int64_t>(t.gps_array.size()) / gps_raw_record_bytes; }

// Byte 17 holds the latitude's letter and byte 27 the longitude's; both must be valid before a
// record's position is used for the track.
bool hemispheres_known(const std::uint8_t* r) { return (r[17] == 'N' || r[17] == 'S') && (r[27] == 'E' || r[27] == 'W'); }

// A coordinate triple line of a KML LineString.
std::string coordinate_line(double lon, double lat, double h, int digits) {
    return gps_number(lon, digits) + "," + gps_number(lat, digits) + "," + gps_number(h, digits) + crlf;
}

}  // namespace

std::string gps_number(double v, int digits) { return number_text(v, digits); }

GpsExportNames gps_export_names(const std::string& name, const std::string& counter) {
    const std::string stem = "GPS_" + name + "_data_" + counter;
    return {stem + ".txt", stem + ".csv", "GPS_" + name + "_raw_" + counter + ".raw", stem + ".kml"};
}

// Rows are cut straight from the record characters rather than from decoded values, so a table of
// another kind ends after the header line. The row count is the smaller of the fix count and the
// records held.
std::string gps_text_listing(const GpsTable& t) {
    std::string s = "Day:Hr:Min:Sec\tHDOP\tLat Deg\tLat Min\tN/S\tLon Deg\tLon Min\tE/W\tValid?\tSats\tHght, m\t1=-ve\t"
                    "Dist A->B, m\tVel, m/s\tVel, mph";
    s += crlf;
    if (t.kind != GpsFileKind::Raw) return s;
    for (std::int64_t i = 0; i < std::min(t.GPS_coords, records_held(t)); ++i) {
        const std::uint8_t* r = t.gps_array.data() + i * gps_raw_record_bytes;
        const auto u = static_cast<std::size_t>(i);
        // The table's distances are in kilometres. With 0.05 km covered in 10 s the row shows 50
        // m, 5 m/s and about 11.2 mph.
        const double dist = t.gps_dist[u] * 1000.0;
        // Two fixes with the same time give a difference of 0; the speed is then written as 0
        // instead of dividing by it.
        const std::int32_t dt = t.gps_time_diff[u];
        // Metres per second; the miles per hour go through kilometres per hour (1.607 km a mile).
        const double speed = dt != 0 ? t.gps_dist[u] / dt * 1000.0 : 0.0;
        // The record stores the time as six digits without separators: "123456" becomes "12:34:56"
        // behind the table's day.
        s += std::to_string(t.day(i)) + ":" + chars(r, 0, 1) + ":" + chars(r, 2, 3) + ":" + chars(r, 4, 5) + "\t";
        // The record has no decimal points either, so they are put in between fixed positions:
        // minutes stored as "301234" are written "30.1234". Longitude degrees take three
        // characters where latitude degrees take two, which shifts every later position by one
        // against the latitude's layout.
        s += chars(r, 6, 7) + "." + chars(r, 8, 8) + "\t" + chars(r, 9, 10) + "\t" + chars(r, 11, 12) + "." + chars(r, 13, 16) +
             "\t" + chars(r, 17, 17) + "\t" + chars(r, 18, 20) + "\t" + chars(r, 21, 22) + "." + chars(r, 23, 26) + "\t" +
             chars(r, 27, 27) + "\t" + chars(r, 28, 28) + "\t" + chars(r, 29, 29) + "\t" + chars(r, 30, 33) + "." +
             chars(r, 34, 34) + "\t" + chars(r, 35, 35) + "\t";
        s += gps_number(dist, 6) + "\t" + gps_number(speed, 6) + "\t" + gps_number(speed * 3.6 / 1.607, 6) + crlf;
    }
    return s;
}

std::string gps_comma_file(const GpsTable& t, std::span<const std::int64_t> fix_days) {
    std::string s = std::string("Date,Day:Hr:Min:Sec,Latitude,Longitude,Height m") + crlf;
    // The supplied days are used only for an undated table and only when they cover every fix. A
    // shorter list is ignored as a whole, so one file never mixes supplied dates with the table's
    // own.
    const bool placed = !t.dated() && static_cast<std::int64_t>(fix_days.size()) >= t.GPS_coords;
    for (std::int64_t i = 0; i < t.GPS_coords; ++i) {
        // Seconds are split into clock fields below: 45296 gives 12, 34 and 56.
        const std::int32_t secs = t.gps_accum_time[static_cast<std::size_t>(i)];
        int day = t.day(i), month = t.month(i);
        std::int64_t y = t.year(i);
        if (placed) {
            const CivilDate d = civil_from_days(fix_days[static_cast<std::size_t>(i)]);
            day = d.day, month = d.month, y = d.year;
        }
        char year[24];
        std::snprintf(year, sizeof year, "%04lld", static_cast<long long>(y));
        // Day and clock fields are padded to two digits and the year to four, but the month is
        // not: 5 March 2021 is written 05/3/2021.
        s += two(day) + "/" + std::to_string(month) + "/" + year + "," + two(secs / 3600) + ":" +
             two(secs / 60 % 60) + ":" + two(secs % 60) + "," + gps_number(t.latitude(i), 8) + "," +
             gps_number(t.longitude(i), 8) + "," + gps_number(t.height(i), 8) + crlf;
    }
    return s;
}

std::vector<std::uint8_t> gps_raw_file(const GpsTable& t, std::int32_t count) {
    // Never more records than the table holds, whatever the count box says.
    const std::int64_t held = static_cast<std::int64_t>(t.gps_array.size()) / gps_raw_record_bytes;
    // The clamp runs in 64 bits before the narrowing. A negative count becomes 0 and gives a file
    // of just the six header bytes.
    const std::int32_t n = static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 0, held));
    std::vector<std::uint8_t> out = {'G', 'S'};
    // The count goes out lowest byte first whatever the machine's byte order: 300 is written as
    // the bytes 44, 1, 0, 0. It must be the clamped count, so that it matches the records that
    // follow.
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(n) >> (8 * k)));
    out.insert(out.end(), t.gps_array.begin(), t.gps_array.begin() + n * gps_raw_record_bytes);
    return out;
}

std::string gps_kml_track(const GpsTable& t) {
    std::string s;
    for (const char* line :
         {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<kml xmlns=\"http://earth.google.com/kml/2.1\">", "<Document>",
          "<name>xxxxxxxxxxxxx</name>", "<Placemark id=\"plot\">", "<name>ge_plot</name>", "<visibility>1</visibility>",
          "<description><![CDATA[]]></description>", "<Style>", "<LineStyle>", "<color>ffffffff</color>",
          "<width>1.00</width>", "</LineStyle>", "</Style>", "<LineString id=\"poly_plot\">", "<extrude>0</extrude>",
          "<tessellate>1</tessellate>", "<altitudeMode>absolute</altitudeMode>", "<coordinates>"})
        s += std::string(line) + crlf;
    // Raw fixes are decoded again from their record and written with 9 digits; fixes of other
    // kinds, and those past the records held, come from the table's values with 12.
    for (std::int64_t i = 0; i < t.GPS_coords; ++i) {
        if (t.kind == GpsFileKind::Raw && i < records_held(t)) {
            const std::uint8_t* r = t.gps_array.data() + i * gps_raw_record_bytes;
            // A record without both hemisphere letters adds no point, so the line joins its
            // neighbours directly and can have fewer points than the table has fixes.
            if (!hemispheres_known(r)) continue;
            const GpsRawFix f = decode_gps_raw_record(r);
            s += coordinate_line(f.longitude, f.latitude, f.height, 9);
        } else {
            s += coordinate_line(t.longitude(i), t.latitude(i), t.height(i), 12);
        }
    }
    for (const char* line : {"</coordinates>", "</LineString>", "</Placemark>", "</Document>", "</kml>"})
        s += std::string(line) + crlf;
    return s;
}

std::string dr_kml_name(const std::string& name, const std::string& counter) {
    return "dead_reckoned_" + name + "_data_" + counter + ".kml";
}
std::string dr_comma_name(const std::string& name, const std::string& counter) {
    return "dead_reckoned_" + name + "_data_" + counter + ".csv";
}
std::string dr_correction_name(const std::string& name, const std::string& counter) {
    return "dead_reckoning_bearing_range_correction_data_" + name + "_data_" + counter + ".csv";
}

std::string dr_correction_table(std::span<const DrSegment> segments, const GpsTable& fixes) {
    // fmod keeps the sign of its argument, hence the extra turn for negative results: 725 becomes
    // 5 and -30 becomes 330.
    auto wrap360 = [](double a) {
        a = std::fmod(a, 360.0);
        return a < 0 ? a + 360.0 : a;
    };
    // Gives the date or the clock time of a fix, without padding (3661 s reads 1:1:1). An index
    // outside the table gives empty text, which keeps the row's column count unchanged.
    auto when = [&](std::int32_t fix, bool date) -> std::string {
        if (fix < 0 || fix >= fixes.GPS_coords) return "";
        if (date) return std::to_string(fixes.day(fix)) + "/" + std::to_string(fixes.month(fix)) + "/" + std::to_string(fixes.year(fix));
        const std::int32_t s = fixes.gps_accum_time[static_cast<std::size_t>(fix)];
        return std::to_string(s / 3600) + ":" + std::to_string(s / 60 % 60) + ":" + std::to_string(s % 60);
    };
    std::string out = "Dead reckoning bearing and range correction data - number of segments: " + std::to_string(segments.size()) + crlf;
    out += "Number,DR Bearing,GPS Bearing,Bearing correction,DR length,GPS length,Length ratio (DR/GPS),Range correction "
           "(normalised / adjusted),GPS segment start time,GPS segment start date,GPS segment stop time,GPS segment stop date";
    out += crlf;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const DrSegment& g = segments[k];
        const double dr = wrap360(g.dr_bearing), gps = wrap360(g.gps_bearing);
        // A GPS length of 0 would divide by zero, so the ratio is set to 0 and the row takes the
        // branch for a track that is not too long.
        const double ratio = g.gps_length != 0 ? g.dr_length / g.gps_length : 0.0;
        // A track that ran too far is turned round: its correction points back along the GPS
        // bearing and its range entry is the overshoot.
        const double bearing = wrap360(ratio > 1 ? gps - dr - 180.0 : gps - dr);
        // With bearings 30 (track) and 50 (GPS) and lengths 120 and 100, the ratio is 1.2, the
        // bearing 50 - 30 - 180 = -160, wrapped to 200, and the range 20. With a track length of
        // 80 the bearing is 20 and the range again 20.
        const double range = ratio > 1 ? g.dr_length - g.gps_length : g.gps_length - g.dr_length;
        out += std::to_string(k + 1) + "," + gps_number(dr, 10) + "," + gps_number(gps, 10) + "," + gps_number(bearing, 10) + "," +
               gps_number(g.dr_length, 10) + "," + gps_number(g.gps_length, 10) + "," + gps_number(ratio, 10) + "," +
               gps_number(range, 10) + "," + when(g.start_fix, false) + "," + when(g.start_fix, true) + "," +
               when(g.stop_fix, false) + "," + when(g.stop_fix, true) + crlf;
    }
    return out;
}

namespace {
// A name as XML character data: the five reserved characters escaped.
std::string xml_text(const std::string& s) {
    std::string out;
    // One pass over the input, so the ampersands of the replacements are not escaped a second
    // time.
    for (char ch : s) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += ch;
        }
    }
    return out;
}
// Altitude with at least one decimal place: 12.5 stays 12.5, 12 becomes 12.0.
std::string altitude_text(double v) {
    std::string s = gps_number(v, 12);
    // An exponent, "nan" or "inf" also counts as complete, the last two through their "n";
    // appending ".0" there would spoil the number.
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}
// The lift changes only the altitude; the comma file leaves it at 0 and so keeps the track's own
// heights.
std::string dr_coordinate(const DrTrackView& t, std::size_t i, double lift = 0.0) {
    return gps_number(t.longitude[i], 12) + "," + gps_number(t.latitude[i], 12) + "," + altitude_text(t.altitude[i] + lift);
}
}  // namespace

std::string dr_kml_track(const DrTrackView& t, int every, bool absolute) { return dr_kml_track(t, every, absolute, {}, 0.0); }

// Walks the categories run by run. With categories 0,2,2,2,2,0 the run covers samples 1 to 4 and
// its middle is 2; on track samples 0,3,6 the label takes names[1] and point 1. The track samples
// must be in ascending order, because the ends are taken as the range and the point is found by
// binary search.
std::vector<DrKmlLabel> dr_bookmark_labels(std::span<const std::int32_t> categories, std::span<const std::int64_t> track_samples,
                                           std::span<const std::string> names, std::span<const std::uint8_t> shown) {
    std::vector<DrKmlLabel> out;
    if (track_samples.empty()) return out;
    const std::size_t n = categories.size();
    for (std::size_t i = 0; i < n;) {
        const std::int32_t c = categories[i];
        std::size_t j = i + 1;
        while (j < n && categories[j] == c) ++j;
        const auto mid = static_cast<std::int64_t>(i + (j - 1 - i) / 2);
        // For category value 0 this wraps to a huge index; the c > 0 test below rejects it before
        // any lookup.
        const auto k = static_cast<std::size_t>(c - 1);
        if (c > 0 && k < names.size() && k < shown.size() && shown[k] != 0 && mid >= track_samples.front() &&
            mid <= track_samples.back()) {
            // The middle is no later than the last track sample, so the search always finds a
            // point.
            const auto at = std::lower_bound(track_samples.begin(), track_samples.end(), mid);
            out.push_back({names[k], static_cast<std::size_t>(at - track_samples.begin())});
        }
        i = j;
    }
    return out;
}

std::string dr_kml_track(const DrTrackView& t, int every, bool absolute, std::span<const DrKmlLabel> labels,
                         double pseudo_altitude) {
    // Spans of unequal length are cut to the shortest, so that each index is valid in all three.
    const std::size_t n = std::min({t.longitude.size(), t.latitude.size(), t.altitude.size()});
    // A step of 0 would keep the coordinate loop from ever advancing.
    every = std::max(every, 1);
    std::string s;
    auto line = [&](const std::string& l) { s += l + crlf; };
    line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    line("<kml xmlns=\"http://earth.google.com/kml/2.1\">");
    line("<Document>");
    line("<name>~Dead reckoned data</name>");
    line("<Folder>");
    line("<name>Placemarks</name>");
    // An empty track gets an empty folder; without this test n - 1 would wrap.
    if (n > 0) {
        std::vector<std::pair<std::string, std::size_t>> marks = {{"Start of dead-reckoning", 0}, {"End of dead-reckoning", n - 1}};
        for (const DrKmlLabel& l : labels)
            if (l.point < n) marks.emplace_back(xml_text(l.name), l.point);
        for (const auto& [name, k] : marks) {
            line("<Placemark>");
            line("<name>" + name + "</name>");
            line("<LookAt>");
            line("<longitude>" + gps_number(t.longitude[k], 12) + "</longitude>");
            line("<latitude>" + gps_number(t.latitude[k], 12) + "</latitude>");
            line("<tilt>0.5575073395506</tilt>");
            line("</LookAt>");
            line("<Point>");
            line("<altitudeMode>absolute</altitudeMode>");
            // Placemarks stand at their lifted altitude even when the line itself is clamped to
            // the ground.
            line("<coordinates>" + dr_coordinate(t, k, pseudo_altitude) + "</coordinates>");
            line("</Point>");
            line("</Placemark>");
        }
    }
    line("</Folder>");
    line("<Placemark id=\"plot\">");
    line("<name>ge_plot</name>");
    line("<visibility>1</visibility>");
    line("<description><![CDATA[]]></description>");
    line("<Style>");
    line("<LineStyle>");
    line("<color>ffffffff</color>");
    line("<width>2.00</width>");
    line("</LineStyle>");
    line("</Style>");
    line("<LineString id=\"poly_plot\">");
    line("<extrude>0</extrude>");
    line("<tessellate>1</tessellate>");
    line(std::string("<altitudeMode>") + (absolute ? "absolute" : "clampToGround") + "</altitudeMode>");
    line("<coordinates>");
    // Thinning counts from the first point: 25 points with a step of 10 give points 0, 10 and 20.
    // The last point may be missing from the line, yet its end placemark is still written.
    for (std::size_t i = 0; i < n; i += static_cast<std::size_t>(every)) line(dr_coordinate(t, i, pseudo_altitude));
    line("</coordinates>");
    line("</LineString>");
    line("</Placemark>");
    line("</Document>");
    line("</kml>");
    return s;
}

std::string dr_comma_track(const DrTrackView& t) {
    const std::size_t n = std::min({t.longitude.size(), t.latitude.size(), t.altitude.size()});
    std::string s = std::string("Longitude,Latitude,Altitude") + crlf;
    for (std::size_t i = 0; i < n; ++i) s += dr_coordinate(t, i) + crlf;
    return s;
}

bool write_file_replacing(const std::string& path, std::string_view bytes, std::string& error) {
    // The result is an errno-style code, 0 for success; `error` is left untouched in that case.
    const int e = replace_file_contents(path, bytes);
    if (e != 0) error = "Could not write " + path + ": " + std::generic_category().message(e);
    return e == 0;
}

}  // namespace vekt
