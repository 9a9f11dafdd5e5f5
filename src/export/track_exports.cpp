#include "export/track_exports.h"

#include <algorithm>

#include "export/gps_export.h"

namespace vekt {

namespace {
const char* const crlf = "\r\n";
}

std::string centripetal_export_name(const std::string& name, const std::string& counter) {
    return "centripetal_track_" + name + "_data_" + counter + ".csv";
}

std::string centripetal_export_text(const CentripetalTrack& t) {
    std::string s;
    const auto row = [&](const std::string& label, const std::string& value) { s += label + "," + value + ",,,,," + crlf; };
    const auto num = [](double v) { return gps_number(v, 8); };
    const std::string start = t.centripetal_labels.size() > 0 ? t.centripetal_labels[0] : "";
    const std::string stop = t.centripetal_labels.size() > 1 ? t.centripetal_labels[1] : "";
    const float v2 = t.centripetal_values.size() > 0 ? t.centripetal_values[0] : 0.0f;
    const float f = t.centripetal_values.size() > 1 ? t.centripetal_values[1] : 0.0f;
    row("Buffer,", "");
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
    const std::size_t points = t.centripetal_values.size() >= 2 ? (t.centripetal_values.size() - 2) / 5 : 0;
    for (std::size_t k = 0; k < points; ++k) {
        const float* p = t.centripetal_values.data() + 2 + 5 * k;
        for (int j = 0; j < 5; ++j) s += num(p[j]) + ",";
        s += crlf;
    }
    s += "Maximum curve length = " + num(t.total_length) + crlf;
    return s;
}

}  // namespace vekt
