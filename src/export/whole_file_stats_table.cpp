// Text of the whole-file statistics table.
#include "export/whole_file_stats_table.h"

#include <charconv>
#include <cmath>

namespace vekt {

namespace {

// The order matches the order of a channel's numbers in `StatsRecord::cells`. " r_value" has to
// stay last, since the differential columns take the same names and stop one short of the end.
constexpr const char* kStatNames[stats_per_column] = {" Mean", " Median", " Min", " Max", " SD",
                                                       " r_value (Heading only)"};

void cell(std::string& out, const std::string& text) {
    out += text;
    out += ',';
}

}  // namespace

const char* whole_file_stats_name_part(bool per_minute) {
    return per_minute ? "_all_file_per_minute_stats_" : "_all_file_hourly_stats_";
}

void append_stats_number(std::string& out, double v) {
    // A -0 from rounding reads as 0.
    if (v == 0) v = 0;
    char buf[48];
    // Infinities and NaN are written as 0, so a cell holds a plain number. Six significant digits
    // turn 1234567 into "1.23457e+06" and 0.5 into "0.5", which fits the buffer with room to
    // spare.
    const auto r = std::isfinite(v) ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6)
                                    : std::to_chars(buf, buf + sizeof buf, 0.0, std::chars_format::general, 6);
    out.append(buf, r.ptr);
}

std::string whole_file_stats_header(bool per_minute, const std::vector<std::string>& differentials) {
    std::string out = per_minute ? "Minute,Hour,Day,Month,Year," : "Hour,Day,Month,Year,";
    for (const StatsChannel& c : whole_file_stats_channels())
        for (const char* s : kStatNames) cell(out, std::string(c.title) + s);
    // The differentials follow the fixed channels here as they do in a row; changing the order in
    // one place puts values under the wrong titles.
    for (const std::string& d : differentials)
        for (int k = 0; k < stats_per_column - 1; ++k) cell(out, "Diff " + d + kStatNames[k]);
    out += "\r\n";
    return out;
}

void append_whole_file_stats_row(std::string& out, const StatsRecord& rec, bool per_minute, int differentials) {
    const auto whole = [&](int v) {
        out += std::to_string(v);
        out += ',';
    };
    if (per_minute) whole(rec.minute);
    whole(rec.hour);
    whole(rec.day);
    whole(rec.month);
    whole(rec.year);
    const auto number = [&](double v) {
        append_stats_number(out, v);
        out += ',';
    };
    const std::size_t fixed = static_cast<std::size_t>(stats_fixed_channels) * stats_per_column;
    for (std::size_t k = 0; k < fixed && k < rec.cells.size(); ++k) number(rec.cells[k]);
    for (int d = 0; d < differentials; ++d) {
        // A differential takes six places in `cells` although five are written: the second one
        // starts at fixed + 6, and the place at fixed + 5 is passed over.
        const std::size_t base = fixed + static_cast<std::size_t>(d) * stats_per_column;
        // Places beyond the end of a short record are written as 0, which keeps the differential
        // columns lined up with the header.
        for (std::size_t k = 0; k + 1 < static_cast<std::size_t>(stats_per_column); ++k)
            number(base + k < rec.cells.size() ? rec.cells[base + k] : 0.0);
    }
    out += "\r\n";
}

std::string whole_file_stats_table(const std::vector<StatsRecord>& records, bool per_minute,
                                   const std::vector<std::string>& differentials) {
    std::string out = whole_file_stats_header(per_minute, differentials);
    for (const StatsRecord& r : records)
        append_whole_file_stats_row(out, r, per_minute, static_cast<int>(differentials.size()));
    return out;
}

}  // namespace vekt
