// The record-alignment diagnostic, the ethogram merge and the text-to-CAP conversion. Inputs are
// read as streams; every field is checked before it is used, and a line that does not parse is
// named with its file and line number.
#include "export/file_tools_extra.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "export/utility_outputs.h"
#include "platform/file_errors.h"

namespace vekt {

namespace {

constexpr std::int64_t kSector = 512;

// Sets only the message; the other fields keep their defaults, so callers set ok themselves on
// success.
UtilityResult failed(std::string message) {
    UtilityResult r;
    r.message = std::move(message);
    return r;
}

// The message promises that nothing was written, so this result may be returned only before the
// outputs are committed.
UtilityResult stopped_result() {
    UtilityResult r;
    r.stopped = true;
    r.message = "Stopped: no file was written.";
    return r;
}

// An empty progress function means nobody can stop the run; otherwise a false return asks for the
// stop.
bool go_on(const UtilityProgress& progress, int piece, int whole) { return !progress || progress(piece, whole); }

// A total of 0 counts as finished, which avoids a division by zero. The clamp matters because the
// text conversion counts a newline for each line, so a file without a final one ends one byte past
// its size.
int percent_of(std::int64_t done, std::int64_t total) {
    if (total <= 0) return 100;
    return static_cast<int>(std::clamp<std::int64_t>(done * 100 / total, 0, 100));
}

// Opens `path` for reading; false with `error` naming it and the reason.
bool open_input(const std::string& path, std::ifstream& in, std::int64_t& size, std::string& error) {
    // Directories are turned away first because on some platforms opening one as a stream succeeds
    // and only the reading fails.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = read_failure_message(path, EISDIR);
        return false;
    }
    // errno is cleared so that a value left by an earlier call is not reported as the reason;
    // ENOENT stands in when the stream sets none.
    errno = 0;
    in.open(path, std::ios::binary);
    if (!in) {
        error = read_failure_message(path, errno != 0 ? errno : ENOENT);
        return false;
    }
    // An unknown size is passed on as 0 and is not an error here: the text conversion needs it for
    // its percentages alone, while the alignment pass then reports the file as too short.
    const auto n = std::filesystem::file_size(path, ec);
    size = ec ? 0 : static_cast<std::int64_t>(n);
    return true;
}

// The result points into the caller's line, so it is valid only until that string is changed or
// read into again.
std::string_view without_cr(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

}  // namespace

// ---- Record-alignment diagnostic ---------------------------------------------------------------

RecordAlignment record_alignment(const std::string& path, int byte_length) {
    RecordAlignment out;
    // At least 2 bytes keep the first and last byte distinct, and at most one sector keeps the
    // records per sector at 1 or more, which the divisions below need.
    if (byte_length < 2 || byte_length > kSector) {
        out.message = "The file " + path + " does not hold records of a known length (" + std::to_string(byte_length) +
                      " bytes): it cannot be checked.";
        return out;
    }
    std::ifstream in;
    std::int64_t size = 0;
    if (!open_input(path, in, size, out.message)) return out;
    if (size < 2 * kSector) {
        out.message = "The file " + path + " is shorter than the two header sectors of a logger file.";
        return out;
    }
    // Records do not cross sectors. With 28-byte records a sector holds 18 of them (504 bytes) and
    // 8 bytes of padding; 50000 records then need 2778 sectors, rounded up.
    const std::int64_t per_sector = kSector / byte_length;
    const std::int64_t sectors_needed = (record_alignment_max_records + per_sector - 1) / per_sector;
    // Short files limit the read to what follows the header. With exactly two sectors this is 0
    // bytes, and the pass ends with the message about missing records.
    const std::int64_t bytes = std::min(size - 2 * kSector, sectors_needed * kSector);
    std::vector<unsigned char> data(static_cast<std::size_t>(bytes));
    in.seekg(2 * kSector);
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(bytes))) {
        out.message = "Unable to read file " + path + ".";
        return out;
    }
    std::int64_t sector = 2, position = 0;
    for (std::int64_t n = 0; n < record_alignment_max_records; ++n) {
        // The buffer begins at sector 2 of the file, hence the subtraction; `sector` itself stays
        // a file-based number for the report.
        const std::int64_t at = (sector - 2) * kSector + position * byte_length;
        // A record cut off by the end of the data is not looked at.
        if (at + byte_length > bytes) break;
        const int first = data[static_cast<std::size_t>(at)];
        const int last = data[static_cast<std::size_t>(at + byte_length - 1)];
        if (out.groups.empty()) {
            out.groups.push_back({first, last, 0, 0, sector});
        } else {
            RecordGroup& g = out.groups.back();
            // A differing record at position 0 or 8 is counted in the open group, whose bytes stay
            // as they were. For a group 5/9, a record 7/9 at position 8 joins it, but the same
            // record at position 9 ends it with end_position 9 and starts group 7/9.
            if ((first != g.first_byte || last != g.last_byte) && position != 0 && position != 8) {
                g.end_position = static_cast<int>(position);
                out.groups.push_back({first, last, 0, 0, sector});
            }
        }
        // Counts the record in the group it has just opened or continued.
        ++out.groups.back().records;
        // Moving on by whole sectors is what skips the padding after the last record.
        if (++position == per_sector) {
            position = 0;
            ++sector;
        }
    }
    if (out.groups.empty()) {
        out.message = "The file " + path + " holds no records after its header.";
        return out;
    }
    out.ok = true;
    return out;
}

std::string record_group_text(const RecordGroup& g) {
    return std::to_string(g.first_byte) + " " + std::to_string(g.last_byte) + " " + std::to_string(g.records) + " " +
           std::to_string(g.end_position) + " " + std::to_string(g.sector);
}

// ---- Ethogram merge ----------------------------------------------------------------------------

namespace {

// One row "a?start?stop?category" (single separating characters); false when it is not one.
bool ethogram_row(std::string_view line, EthogramRow& row) {
    std::int64_t v[4] = {};
    const char* p = line.data();
    const char* end = line.data() + line.size();
    for (int k = 0; k < 4; ++k) {
        // from_chars takes no leading blank or plus sign and reports overflow, so such fields
        // reject the row.
        const auto r = std::from_chars(p, end, v[k]);
        if (r.ec != std::errc() || r.ptr == p) return false;
        p = r.ptr;
        if (k < 3) {
            if (p == end) return false;
            ++p;
        }
    }
    // Anything after the fourth number rejects the line. `row` is written only after this check,
    // so a failed parse leaves it untouched.
    if (p != end) return false;
    row = {v[1], v[2], v[3]};
    return true;
}

}  // namespace

// Rows are appended to `rows`, which lets the merge collect several files in one vector. After a
// failure the rows parsed so far remain in it.
bool read_ethogram_rows(const std::string& path, std::vector<EthogramRow>& rows, std::string& error) {
    std::ifstream in;
    std::int64_t size = 0;
    if (!open_input(path, in, size, error)) return false;
    std::string line;
    std::int64_t n = 0;
    while (std::getline(in, line)) {
        ++n;
        // The header is passed over by line count alone, blank lines included, so reported line
        // numbers match the file's own, starting at 1.
        if (n <= ethogram_header_lines) continue;
        const std::string_view s = without_cr(line);
        if (s.empty()) continue;
        EthogramRow row;
        if (!ethogram_row(s, row)) {
            error = "The file " + path + " is not an ethogram: line " + std::to_string(n) +
                    " does not hold four whole numbers (\"" + std::string(s.substr(0, 60)) + "\").";
            return false;
        }
        rows.push_back(row);
    }
    // A read error also ends the loop, so it is told apart from the normal end of file before the
    // line count is judged.
    if (in.bad()) {
        error = "Unable to read file " + path + ".";
        return false;
    }
    if (n < ethogram_header_lines) {
        error = "The file " + path + " is not an ethogram: it has fewer than " + std::to_string(ethogram_header_lines) +
                " header lines.";
        return false;
    }
    return true;
}

std::vector<EthogramRow> merged_ethogram_rows(std::vector<EthogramRow> rows) {
    // The sort must be stable, because the last row of equal starts wins: in a merge that is the
    // one from the later file. Starts 10 (a), 5 (b), 10 (c) become b, a, c, and b and c are kept.
    std::stable_sort(rows.begin(), rows.end(), [](const EthogramRow& a, const EthogramRow& b) { return a.start < b.start; });
    std::vector<EthogramRow> kept;
    kept.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (i + 1 == rows.size() || rows[i + 1].start != rows[i].start) kept.push_back(rows[i]);
    return kept;
}

std::string merged_ethogram_path(const std::string& first) {
    // "run1.csv" gives "run1_merged_ethogram.csv"; a name shorter than four characters gives the
    // ending alone.
    return (first.size() >= 4 ? first.substr(0, first.size() - 4) : std::string()) + "_merged_ethogram.csv";
}

UtilityResult merge_ethograms(const std::vector<std::string>& inputs, const std::string& output,
                              std::vector<std::int64_t>* rows_read, const UtilityProgress& progress) {
    if (inputs.empty()) return failed("Please select the ethograms to merge first.");
    std::string header, error;
    {
        std::ifstream in;
        std::int64_t size = 0;
        if (!open_input(inputs.front(), in, size, error)) return failed(error);
        std::string line;
        // getline removes the newline but not a carriage return, so the header keeps its own line
        // endings. A header that is too short is caught when the first file is read again for its
        // rows.
        for (int k = 0; k < ethogram_header_lines && std::getline(in, line); ++k) header += line + "\n";
    }
    std::vector<EthogramRow> rows;
    const auto files = static_cast<std::int64_t>(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::size_t before = rows.size();
        if (!read_ethogram_rows(inputs[i], rows, error)) return failed(error);
        // One entry is appended per file read; the vector is not cleared first, and it keeps its
        // entries if a later file fails.
        if (rows_read != nullptr) rows_read->push_back(static_cast<std::int64_t>(rows.size() - before));
        // Writing counts as one more step than the files: three inputs report 25, 50 and 75
        // percent.
        if (!go_on(progress, 100, percent_of(static_cast<std::int64_t>(i + 1), files + 1))) return stopped_result();
    }
    const std::vector<EthogramRow> kept = merged_ethogram_rows(std::move(rows));
    UtilityOutputs out;
    const int fd = out.create(output);
    if (fd < 0) return failed(out.message);
    std::string text = header;
    for (const EthogramRow& r : kept) {
        text += "999," + std::to_string(r.start) + "," + std::to_string(r.stop) + "," + std::to_string(r.category) + "\n";
        // Text goes out in pieces of about 1 MiB to bound the memory; the write after the loop
        // takes the rest, including the header when there are no rows.
        if (text.size() >= (std::size_t{1} << 20)) {
            if (!out.write(fd, text)) return failed(out.message);
            text.clear();
        }
    }
    if (!out.write(fd, text)) return failed(out.message);
    // The last point at which a stop can still be honoured, since the commit follows.
    if (!go_on(progress, 100, 100)) return stopped_result();
    UtilityResult r;
    if (!out.commit(r.written)) return failed(out.message);
    r.ok = true;
    return r;
}

// ---- Text to CAP -------------------------------------------------------------------------------

std::int32_t cap_count(double v, double scale) {
    const double c = std::trunc(v * scale);
    // The limits are tested before the cast, as converting an out-of-range double is undefined.
    // The negated comparison also sends NaN to the lower limit. With scale 32768, 0.5 gives 16384
    // and 300 is held at 8388607.
    if (!(c > -8388608.0)) return -8388608;
    if (c > 8388607.0) return 8388607;
    return static_cast<std::int32_t>(c);
}

namespace {

// Text and numbers are both kept: the rows file repeats the digits as read, while the CAP file
// needs the values.
struct CapRow {
    std::string text;  // "X\tY\tZ" as read
    double x = 0, y = 0, z = 0;
};

bool number(std::string_view s, double& v) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // from_chars rejects a plus sign, so it is dropped first. It does accept "inf" and "nan",
    // which the isfinite test below refuses.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const char* end = s.data() + s.size();
    const auto r = std::from_chars(s.data(), end, v);
    return r.ec == std::errc() && r.ptr == end && !s.empty() && std::isfinite(v);
}

void put24(unsigned char* at, std::int32_t v) {
    // Going through unsigned gives the two's complement bytes, low byte first: -1 becomes ff ff ff
    // and 16384 becomes 00 40 00. The value must already fit 24 bits, as cap_count ensures.
    const auto u = static_cast<std::uint32_t>(v);
    at[0] = static_cast<unsigned char>(u & 0xff);
    at[1] = static_cast<unsigned char>((u >> 8) & 0xff);
    at[2] = static_cast<unsigned char>((u >> 16) & 0xff);
}

}  // namespace

CapConversion convert_text_to_cap(const std::string& input, const std::string& rows_output, const std::string& cap_output,
                                  const UtilityProgress& progress) {
    CapConversion c;
    std::ifstream in;
    std::int64_t size = 0;
    std::string error;
    if (!open_input(input, in, size, error)) {
        c.result = failed(error);
        return c;
    }
    // Created after the input has opened, so an unreadable input starts no output.
    UtilityOutputs out;
    const int rows_fd = out.create(rows_output);
    if (rows_fd < 0) {
        c.result = failed(out.message);
        return c;
    }
    const int cap_fd = out.create(cap_output);
    if (cap_fd < 0) {
        c.result = failed(out.message);
        return c;
    }
    std::vector<CapRow> group;
    // Text and number of the same pressure, to be changed together: one goes to the rows file, the
    // other to the CAP file.
    std::string group_pressure = "999";
    double group_value = 999;
    std::string text;
    unsigned char sector[kSector] = {};
    int in_sector = 0;
    std::int64_t line_no = 0, read = 0;
    // Writes the waiting rows with the pressure in force before the new one. False means a write
    // failed and `out.message` holds the reason.
    const auto flush = [&]() -> bool {
        for (const CapRow& r : group) {
            text += r.text + "\t" + group_pressure + "\n";
            unsigned char* at = sector + in_sector * cap_row_bytes;
            put24(at, cap_count(r.x, 32768));
            put24(at + 3, cap_count(r.y, 32768));
            put24(at + 6, cap_count(r.z, 32768));
            put24(at + 9, cap_count(group_value, 1000));
            // A sector is written only when its 40 rows are complete, 480 bytes with the last 32
            // left at 0. Rows in an unfilled last sector therefore reach the rows file but not the
            // CAP file.
            if (++in_sector == cap_rows_per_sector) {
                if (!out.write(cap_fd, reinterpret_cast<const char*>(sector), sizeof sector)) return false;
                std::fill(std::begin(sector), std::end(sector), 0);
                in_sector = 0;
                ++c.sectors;
            }
            ++c.rows;
        }
        group.clear();
        if (text.size() >= (std::size_t{1} << 20)) {
            if (!out.write(rows_fd, text)) return false;
            text.clear();
        }
        return true;
    };
    std::string line;
    while (std::getline(in, line)) {
        ++line_no;
        read += static_cast<std::int64_t>(line.size()) + 1;
        const std::string_view s = without_cr(line);
        if (s.empty()) continue;
        std::string_view field[4];
        int fields = 0;
        std::size_t from = 0;
        // Columns after the fourth are ignored.
        while (fields < 4) {
            const std::size_t tab = s.find('\t', from);
            field[fields++] = s.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from);
            if (tab == std::string_view::npos) break;
            from = tab + 1;
        }
        CapRow row;
        if (fields < 3 || !number(field[0], row.x) || !number(field[1], row.y) || !number(field[2], row.z)) {
            c.result = failed("The file " + input + " is not a tab-separated text of X, Y, Z and pressure: line " +
                              std::to_string(line_no) + " (\"" + std::string(s.substr(0, 60)) + "\").");
            return c;
        }
        // Keeps the line up to the end of Z; the pressure is added by flush, as it may come from
        // an earlier row.
        row.text = std::string(s.substr(0, static_cast<std::size_t>(field[2].data() + field[2].size() - s.data())));
        double p = 0;
        const bool has_pressure = fields == 4 && !field[3].empty() && field[3].front() != 'n';
        if (has_pressure && !number(field[3], p)) {
            c.result = failed("The file " + input + " holds a pressure that is not a number at line " +
                              std::to_string(line_no) + " (\"" + std::string(field[3].substr(0, 30)) + "\").");
            return c;
        }
        // Flush must come before the new pressure is stored, or the waiting rows would take the
        // wrong one. For rows A, B (5), C, D (7): B flushes A with 999, D flushes B and C with 5,
        // and D waits for a further pressure.
        if (has_pressure) {
            if (!flush()) {
                c.result = failed(out.message);
                return c;
            }
            group_pressure = std::string(field[3]);
            group_value = p;
        }
        group.push_back(std::move(row));
        // Progress is considered once per 65536 lines to keep its cost low.
        if ((line_no & 0xffff) == 0 && !go_on(progress, percent_of(read, size), percent_of(read, size))) {
            c.result = stopped_result();
            return c;
        }
    }
    if (in.bad()) {
        c.result = failed("Unable to read file " + input + ".");
        return c;
    }
    // Writes the rows already flushed; those still in `group` are dropped here.
    if (!out.write(rows_fd, text)) {
        c.result = failed(out.message);
        return c;
    }
    if (c.sectors == 0) {
        c.result = failed("The file " + input + " holds fewer than " + std::to_string(cap_rows_per_sector) +
                          " rows followed by a pressure value: no CAP sector can be made.");
        return c;
    }
    if (!go_on(progress, 100, 100)) {
        c.result = stopped_result();
        return c;
    }
    // Both files belong to the same `out`, so one commit covers the pair.
    if (!out.commit(c.result.written)) {
        c.result = failed(out.message);
        return c;
    }
    c.result.ok = true;
    return c;
}

}  // namespace vekt
