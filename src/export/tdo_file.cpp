/*
 * Turns a TdoFile record into the text of a time/date/offsets file and back, and builds the label
 * of a time-correction point. format_tdo appends the lines in their fixed order through one
 * LineWriter, which picks separator and digits by line. parse_tdo splits the text and reads the
 * numeric lines in the same order, each through a Fields reader, so the two functions have to
 * change together, field by field. Reading stops at the first missing or malformed line and keeps
 * what the earlier lines gave, while the time-correction points are taken over as one block or not
 * at all.
 */
#include "export/tdo_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "export/table_writer.h"

namespace vekt {

namespace {

// Starting precision, not a limit: LineWriter::real adds digits when a value would otherwise
// change on reading.
constexpr int digits_date_time = 6, digits_calibration = 15, digits_rest = 8;

// Parses the text again and compares for exact equality. std::from_chars accepts no leading plus
// sign, so one is stepped over first.
bool reads_back(const std::string& s, double v) {
    double r = 0;
    const char* b = s.data();
    if (!s.empty() && *b == '+') ++b;
    const auto res = std::from_chars(b, s.data() + s.size(), r);
    return res.ec == std::errc() && r == v;
}

// Appends one line at a time to the caller's string: begin, then the fields, then end. The string
// is held by reference and has to outlive the writer. raw bypasses the separators, which suits a
// line that is plain text.
class LineWriter {
public:
    explicit LineWriter(std::string& out) : out_(out) {}
    // Lines 1 to 8 separate with ", ", the rest with ",".
    void begin(int line, int digits) {
        sep_ = line <= 8 ? ", " : ",";
        digits_ = digits;
        first_ = true;
    }
    // The line's significant digits, or as many more as the value needs to read back as itself.
    void real(double v) {
        std::string s = TableWriter::format_real(v, false, digits_);
        // Seventeen significant digits let any finite double read back, so the loop can end there.
        // With 6 digits 1234567 becomes 1.23457e+06, which reads back as 1234570; the pass with 7
        // digits gives 1234567 and stops. Infinities and NaN are left out, as more digits would
        // not help them.
        for (int d = digits_ + 1; d <= 17 && std::isfinite(v) && !reads_back(s, v); ++d)
            s = TableWriter::format_real(v, false, d);
        field(s);
    }
    void integer(std::int64_t v) { field(std::to_string(v)); }
    void flag(bool b) { field(b ? "1" : "0"); }
    void end() { out_ += "\r\n"; }
    void raw(const std::string& s) { out_ += s; }

private:
    void field(const std::string& s) {
        if (!first_) out_ += sep_;
        first_ = false;
        out_ += s;
    }
    std::string& out_;
    const char* sep_ = ",";
    int digits_ = 6;
    bool first_ = true;
};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The fields of one line, read in order; any field that is missing or not a number of the
// required kind makes the whole line unusable.
class Fields {
public:
    explicit Fields(std::string_view line) : rest_(line) {}
    bool ok() const { return ok_; }
    void invalid() { ok_ = false; }
    double real() {
        const std::string_view f = next();
        double v = 0;
        const char* b = f.data();
        if (!f.empty() && *b == '+') ++b;
        const auto r = std::from_chars(b, f.data() + f.size(), v);
        // The whole field has to be used up: "12a" stops at the letter and is refused, as are an
        // empty field, a value out of range, and the inf and nan that from_chars itself would
        // accept.
        if (f.empty() || r.ec != std::errc() || r.ptr != f.data() + f.size() || !std::isfinite(v)) ok_ = false;
        // After the first bad field each later call returns 0 as well, so a step can read its
        // whole line without checks and the caller tests ok() once.
        return ok_ ? v : 0.0;
    }
    std::int64_t integer() {
        const std::string_view f = next();
        std::int64_t v = 0;
        const char* b = f.data();
        if (!f.empty() && *b == '+') ++b;
        const auto r = std::from_chars(b, f.data() + f.size(), v);
        // A real such as 1.5 stops at the point and fails here instead of being cut to 1.
        if (f.empty() || r.ec != std::errc() || r.ptr != f.data() + f.size()) ok_ = false;
        return ok_ ? v : 0;
    }
    std::int32_t int32() {
        const std::int64_t v = integer();
        // A value such as 3000000000 fits 64 bits but is refused here rather than wrapped.
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) ok_ = false;
        return ok_ ? static_cast<std::int32_t>(v) : 0;
    }
    bool flag() {
        const std::int64_t v = integer();
        if (v != 0 && v != 1) ok_ = false;
        return ok_ && v == 1;
    }

private:
    // Cuts off the text up to the next comma. Blanks around it are trimmed, so one reader serves
    // both separators: "5, 7" gives 5 and then 7. Asking for more fields than the line has makes
    // it unusable; extra fields at the end are ignored.
    std::string_view next() {
        if (done_) {
            ok_ = false;
            return {};
        }
        const std::size_t c = rest_.find(',');
        std::string_view f = rest_.substr(0, c);
        if (c == std::string_view::npos) {
            done_ = true;
        } else {
            rest_.remove_prefix(c + 1);
        }
        return trim(f);
    }
    std::string_view rest_;
    bool ok_ = true;
    bool done_ = false;
};

// Pads to two digits and keeps longer numbers whole: 5 gives 05, 123 gives 123. Sixteen bytes hold
// any 32-bit value with its sign and terminator.
std::string two_digits(std::int32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(v));
    return buf;
}

}  // namespace

// The fields carry no names in the file, so the order and kind of the fields written for a line
// must match the step that reads the same line in parse_tdo.
std::string format_tdo(const TdoFile& f) {
    std::string out;
    LineWriter w(out);
    w.begin(1, digits_date_time);
    for (double v : f.date) w.real(v);
    w.end();
    w.begin(2, digits_date_time);
    w.integer(f.mode);
    for (double v : f.time) w.real(v);
    w.integer(f.white_line);
    w.integer(f.white_line_day);
    w.integer(f.white_line_month);
    w.integer(f.white_line_year);
    w.end();
    w.begin(3, digits_date_time);
    for (double v : f.acc_offset) w.real(v);
    for (const auto* set : {&f.mag_offset, &f.speed_mag_offset, &f.fly1_offset, &f.fly2_offset})
        for (std::int32_t v : *set) w.integer(v);
    w.end();
    w.begin(4, digits_calibration);
    for (double v : f.ellipsoid_max) w.real(v);
    w.end();
    w.begin(5, digits_calibration);
    for (double v : f.max_ellipse) w.real(v);
    w.end();
    w.begin(6, digits_calibration);
    w.real(f.ellipsoid_ratio_xy);
    w.real(f.ellipsoid_ratio_yz);
    w.flag(f.ellipsoid_ratio_xy_bool);
    w.flag(f.ellipsoid_ratio_yz_bool);
    w.end();
    w.begin(7, digits_calibration);
    w.integer(f.time_difference_in_seconds);
    w.end();
    w.begin(8, digits_calibration);
    // The cast cuts the fraction toward zero: 1.5 degrees is stored as 6144, and 1.0001 as 4096,
    // which reads back as 1.
    for (double v : f.rotate) w.integer(static_cast<std::int64_t>(v * 4096.0));
    w.flag(f.rotate_whole);
    w.end();
    w.begin(9, digits_rest);
    w.real(f.heading_correction);
    w.end();
    w.begin(10, digits_rest);
    for (std::int32_t v : f.compass_neg) w.integer(v);
    for (std::int32_t v : f.axis_choice) w.integer(v);
    w.flag(f.pitch_invert);
    w.real(f.compass_offset);
    w.flag(f.roll_invert);
    w.end();
    w.begin(11, digits_rest);
    for (double v : f.acc_scale) w.real(v);
    w.end();
    w.begin(12, digits_rest);
    w.real(f.ellipsoid_squash_ratio);
    w.real(f.ellipsoid_correction_angle);
    w.end();
    w.begin(13, digits_rest);
    w.integer(f.keller_sensor_range);
    w.end();
    w.begin(14, digits_rest);
    // A list is written as 1, the count, four fields per entry and a closing 0; without a list
    // that 0 stands alone and is read as the flag. An empty list takes the second form even with
    // the flag set, because the parser refuses a count of 0.
    if (f.has_mag_offsets && !f.mag_offsets.empty()) {
        w.integer(1);
        w.integer(static_cast<std::int64_t>(f.mag_offsets.size()));
        for (const TdoMagOffset& m : f.mag_offsets) {
            w.integer(m.sample);
            w.real(m.x);
            w.real(m.y);
            w.real(m.z);
        }
    }
    w.integer(0);
    w.end();
    // A line break inside the text would shift the number of each line after it. Each break
    // character becomes one point, so the length is unchanged: "a", CR, LF, "b" is written as
    // "a..b" with length 4.
    std::string info = f.info;
    for (char& c : info)
        if (c == '\r' || c == '\n') c = '.';
    w.begin(15, digits_rest);
    w.integer(static_cast<std::int64_t>(info.size()));
    w.end();
    w.raw(info);
    w.end();
    w.begin(17, digits_rest);
    w.integer(f.device_orientation);
    w.integer(f.device_24_orientation);
    w.end();
    w.begin(18, digits_rest);
    w.real(f.pressure_subtract);
    w.end();
    w.begin(19, digits_rest);
    w.real(f.magnetic_vec_sum_mean);
    w.end();
    w.begin(20, digits_rest);
    w.flag(f.time_date_offsets_applied);
    w.end();
    w.begin(21, digits_rest);
    w.flag(f.full_timing_correction);
    w.end();
    if (!f.full_timing_correction) return out;
    w.begin(22, digits_rest);
    w.integer(static_cast<std::int64_t>(f.points.size()));
    w.end();
    for (const TdoTimePoint& p : f.points) {
        // The number passed here just selects separator and digits, so 23 serves for each point
        // and for the closing flags, whichever line they land on.
        w.begin(23, digits_rest);
        for (std::int64_t v : {p.sample, std::int64_t{p.day}, std::int64_t{p.month}, std::int64_t{p.year},
                               std::int64_t{p.hour}, std::int64_t{p.minute}, std::int64_t{p.second}})
            w.integer(v);
        w.end();
    }
    w.begin(23, digits_rest);
    w.flag(f.extrapolate_back);
    w.flag(f.extrapolate_forward);
    w.end();
    return out;
}

// The lines are views into `text`, which must stay alive during the call; the result holds copies.
// A text that ends early is no error: fields of missing lines keep their defaults and `problem`
// stays empty. A malformed line does set `problem`.
TdoRead parse_tdo(std::string_view text) {
    TdoRead r;
    TdoFile& f = r.file;
    // Splits the text into lines (CR LF or LF), keeping a last line without an ending.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t e = text.find('\n');
        std::string_view l = text.substr(0, e);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        lines.push_back(l);
        if (e == std::string_view::npos) break;
        text.remove_prefix(e + 1);
    }
    const int n = static_cast<int>(lines.size());
    // Names the line after the last one counted, so r.lines must already be right when this is
    // called.
    auto fail = [&](const std::string& why) {
        r.problem = "line " + std::to_string(r.lines + 1) + ": " + why;
        return r;
    };
    // Reads line k (1-based) with `read`, which fills a copy; the copy is taken over only when the
    // whole line was well formed.
    auto line = [&](int k, auto&& read) -> int {
        // The result is 0 when the text ends before line k, -1 when the line is malformed and 1
        // when it was taken over.
        if (k > n) return 0;
        Fields fl(lines[static_cast<std::size_t>(k - 1)]);
        TdoFile copy = f;
        read(fl, copy);
        if (!fl.ok()) return -1;
        f = std::move(copy);
        r.lines = k;
        return 1;
    };
    // The position in the list is the line number, counted from 1, so moving or dropping a step
    // shifts those after it. The plus sign turns each lambda into a plain function pointer, which
    // gives the list one element type.
    const auto steps = {
        +[](Fields& x, TdoFile& t) {
            for (double& v : t.date) v = x.real();
        },
        +[](Fields& x, TdoFile& t) {
            t.mode = x.int32();
            if (t.mode < 0 || t.mode > 3) x.invalid();
            for (double& v : t.time) v = x.real();
            t.white_line = x.integer();
            t.white_line_day = x.int32();
            t.white_line_month = x.int32();
            t.white_line_year = x.int32();
        },
        +[](Fields& x, TdoFile& t) {
            for (double& v : t.acc_offset) v = x.real();
            for (auto* set : {&t.mag_offset, &t.speed_mag_offset, &t.fly1_offset, &t.fly2_offset})
                for (std::int32_t& v : *set) v = x.int32();
        },
        +[](Fields& x, TdoFile& t) {
            for (double& v : t.ellipsoid_max) v = x.real();
        },
        +[](Fields& x, TdoFile& t) {
            for (double& v : t.max_ellipse) v = x.real();
        },
        +[](Fields& x, TdoFile& t) {
            t.ellipsoid_ratio_xy = x.real();
            t.ellipsoid_ratio_yz = x.real();
            t.ellipsoid_ratio_xy_bool = x.flag();
            t.ellipsoid_ratio_yz_bool = x.flag();
        },
        +[](Fields& x, TdoFile& t) { t.time_difference_in_seconds = x.integer(); },
        +[](Fields& x, TdoFile& t) {
            for (double& v : t.rotate) v = static_cast<double>(x.int32()) / 4096.0;
            t.rotate_whole = x.flag();
        },
        +[](Fields& x, TdoFile& t) { t.heading_correction = x.real(); },
        +[](Fields& x, TdoFile& t) {
            for (std::int32_t& v : t.compass_neg) v = x.int32();
            for (std::int32_t& v : t.axis_choice) v = x.int32();
            t.pitch_invert = x.flag();
            t.compass_offset = x.real();
            t.roll_invert = x.flag();
        },
        +[](Fields& x, TdoFile& t) {
            for (double& v : t.acc_scale) v = x.real();
        },
        +[](Fields& x, TdoFile& t) {
            t.ellipsoid_squash_ratio = x.real();
            t.ellipsoid_correction_angle = x.real();
        },
        +[](Fields& x, TdoFile& t) { t.keller_sensor_range = x.int32(); },
        +[](Fields& x, TdoFile& t) {
            t.mag_offsets.clear();
            t.has_mag_offsets = x.flag();
            if (!t.has_mag_offsets) return;
            const std::int64_t k = x.integer();
            if (k < 1 || k > 10'000'000) return x.invalid();
            // The loop also stops at the first bad field, so a large count on a short line does
            // not produce that many entries.
            for (std::int64_t i = 0; i < k && x.ok(); ++i) {
                TdoMagOffset m;
                m.sample = x.integer();
                m.x = x.real();
                m.y = x.real();
                m.z = x.real();
                t.mag_offsets.push_back(m);
            }
            if (x.integer() != 0) x.invalid();
        },
    };
    int k = 0;
    for (const auto& step : steps) {
        ++k;
        const int got = line(k, step);
        if (got == 0) return r;
        if (got < 0) return fail("not the numbers this line holds");
    }
    // 15 and 16: the text and its length.
    std::int64_t info_length = 0;
    if (n < tdo_line::info_length) return r;
    {
        Fields fl(lines[tdo_line::info_length - 1]);
        info_length = fl.integer();
        if (!fl.ok() || info_length < 0) return fail("not the length of the file information");
        r.lines = tdo_line::info_length;
    }
    if (n < tdo_line::info) return r;
    // Taken as it stands and not through Fields, since commas and blanks belong to the text.
    f.info = std::string(lines[tdo_line::info - 1]);
    r.lines = tdo_line::info;
    const auto late = {
        +[](Fields& x, TdoFile& t) {
            t.device_orientation = x.int32();
            t.device_24_orientation = x.int32();
        },
        +[](Fields& x, TdoFile& t) { t.pressure_subtract = x.real(); },
        +[](Fields& x, TdoFile& t) { t.magnetic_vec_sum_mean = x.real(); },
        +[](Fields& x, TdoFile& t) { t.time_date_offsets_applied = x.flag(); },
        +[](Fields& x, TdoFile& t) { t.full_timing_correction = x.flag(); },
    };
    k = tdo_line::info;
    for (const auto& step : late) {
        ++k;
        const int got = line(k, step);
        if (got == 0) return r;
        if (got < 0) return fail("not the numbers this line holds");
    }
    if (!f.full_timing_correction) {
        r.points_complete = true;
        return r;
    }
    // The points: all of them and the closing flags, or none.
    if (n < tdo_line::point_count) return r;
    Fields count_line(lines[tdo_line::point_count - 1]);
    const std::int64_t P = count_line.integer();
    if (!count_line.ok() || P < 0 || P > 100) return fail("not a number of time-correction points (0 to 100)");
    if (n < tdo_line::first_point + P) return r;
    std::vector<TdoTimePoint> points;
    for (std::int64_t i = 0; i < P; ++i) {
        Fields x(lines[static_cast<std::size_t>(tdo_line::first_point - 1 + i)]);
        TdoTimePoint p;
        p.sample = x.integer();
        for (std::int32_t* v : {&p.day, &p.month, &p.year, &p.hour, &p.minute, &p.second}) *v = x.int32();
        if (!x.ok()) {
            r.lines = static_cast<int>(tdo_line::first_point - 1 + i);
            return fail("not a time-correction point");
        }
        points.push_back(p);
    }
    Fields last(lines[static_cast<std::size_t>(tdo_line::first_point - 1 + P)]);
    const bool back = last.flag(), forward = last.flag();
    if (!last.ok()) {
        r.lines = static_cast<int>(tdo_line::first_point - 1 + P);
        return fail("not the two extrapolation flags");
    }
    // Assigned after the last check, so a bad point or flag leaves f.points as it was.
    f.points = std::move(points);
    f.extrapolate_back = back;
    f.extrapolate_forward = forward;
    r.lines = static_cast<int>(tdo_line::first_point + P);
    r.points_complete = true;
    return r;
}

std::string time_point_label(const TdoTimePoint& p) {
    return std::to_string(p.sample) + " " + two_digits(p.day) + "/" + two_digits(p.month) + "/" + std::to_string(p.year) +
           " " + two_digits(p.hour) + ":" + two_digits(p.minute) + ":" + two_digits(p.second);
}

}  // namespace vekt
