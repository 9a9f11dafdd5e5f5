/*
 * Builds the names and full text of two comma-separated exports in memory and returns them as
 * strings; nothing here opens or writes a file. The centripetal text is assembled block by block,
 * each appended to one shared string, and closed by a line with the greatest track length. The
 * turning-point text is a header and one row per summary. No state is kept between calls.
 */
#include "export/track_exports.h"

#include <algorithm>

#include "export/gps_export.h"

namespace vekt {

namespace {
// Line ends are already complete, so the text must be written in binary mode: text mode on Windows
// would turn each into CR CR LF.
const char* const crlf = "\r\n";
}

std::string centripetal_export_name(const std::string& name, const std::string& counter) {
    return "centripetal_track_" + name + "_data_" + counter + ".csv";
}

namespace {

// One track's block of the centripetal file; `buffer` is its number in the buffer ("" for the
// track as it is now).
void centripetal_block(const CentripetalTrack& t, const std::string& buffer, std::string& s) {
    // The labels passed in end with their own comma, so the value lands in the third column:
    // buffer 1 gives "Buffer,,1,,,,,".
    const auto row = [&](const std::string& label, const std::string& value) { s += label + "," + value + ",,,,," + crlf; };
    const auto num = [](double v) { return gps_number(v, 8); };
    // Missing labels or values become an empty cell or 0, so a track without data still yields
    // every figure row.
    const std::string start = t.centripetal_labels.size() > 0 ? t.centripetal_labels[0] : "";
    const std::string stop = t.centripetal_labels.size() > 1 ? t.centripetal_labels[1] : "";
    const float v2 = t.centripetal_values.size() > 0 ? t.centripetal_values[0] : 0.0f;
    const float f = t.centripetal_values.size() > 1 ? t.centripetal_values[1] : 0.0f;
    row("Buffer,", buffer);
    row("Track start time,", start);
    row("Track stop time,", stop);
    row("Num data points,", std::to_string(t.point_count));
    row("Velocity Sqd,", num(v2));
    row("Data sampling frequency,", num(f));
    row("Seconds to max VeSBA value,", num(t.seconds_to_max));
    row("Total manoeuvre duration (s),", num(t.duration));
    row("Track length to max VeSBA,", num(t.length_to_max));
    row("Total track length,", num(t.total_length));
    row("Mean angular velocity,", num(t.mean_angular));
    row("SD angular velocity,", num(t.sd_angular));
    row("Max angular velocity,", num(t.max_angular));
    s += std::string("X,Y,Radius,Roll,VeSBA,") + crlf;
    // The first two values are the figures above, then come five per point: 12 values give 2
    // points, and an incomplete last group is dropped. The size test keeps the unsigned
    // subtraction from wrapping round.
    const std::size_t points = t.centripetal_values.size() >= 2 ? (t.centripetal_values.size() - 2) / 5 : 0;
    for (std::size_t k = 0; k < points; ++k) {
        const float* p = t.centripetal_values.data() + 2 + 5 * k;
        for (int j = 0; j < 5; ++j) s += num(p[j]) + ",";
        s += crlf;
    }
}

}  // namespace

std::string centripetal_export_text(const CentripetalTrack& t) {
    std::string s;
    double longest = t.total_length;
    if (t.buffered.empty()) {
        centripetal_block(t, "", s);
    } else {
        // The buffered tracks, one block each, and the longest of them.
        longest = 0;
        // Once anything is buffered, the current track itself is neither written nor counted in
        // the maximum.
        for (std::size_t k = 0; k < t.buffered.size(); ++k) {
            centripetal_block(t.buffered[k], std::to_string(k + 1), s);
            longest = std::max(longest, t.buffered[k].total_length);
        }
    }
    s += "Maximum curve length = " + gps_number(longest, 8) + crlf;
    return s;
}

std::string turning_point_summaries_name(const std::string& name) { return "turning_point_summaries_" + name + ".csv"; }

std::string turning_point_summaries_text(std::span<const TurningPointSummary> rows) {
    std::string s = "Count,Time point,Date point,Global event number,No. points before,mean VeDBA before,No. points after, mean "
                    "VeDBA after,Heading sm,Turn angle,r value,Longitude,Latitude";
    s += crlf;
    const auto num = [](double v) { return gps_number(v, 8); };
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const TurningPointSummary& r = rows[k];
        // Clock and date parts are not zero-padded: 9:05:03 is written as 9:5:3. The cell order
        // must match the header's 13 columns.
        s += std::to_string(k + 1) + "," + std::to_string(r.hour) + ":" + std::to_string(r.minute) + ":" +
             std::to_string(r.second) + "," + std::to_string(r.day) + "/" + std::to_string(r.month) + "/" + std::to_string(r.year) + "," +
             std::to_string(r.global_sample) + "," + std::to_string(r.points_before) + "," + num(r.vedba_before) + "," +
             std::to_string(r.points_after) + "," + num(r.vedba_after) + "," + num(r.heading) + "," + num(r.turn_angle) + "," +
             num(r.r_value) + "," + gps_number(r.longitude, 12) + "," + gps_number(r.latitude, 12) + crlf;
    }
    return s;
}

}  // namespace vekt
