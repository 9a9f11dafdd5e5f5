/*
 * Turns per-sample byte values and their labels into one binary block and back, and prints them as
 * a comma listing. Writing encodes the whole block in memory before the file is opened, so values
 * that cannot be encoded never touch the path. Reading loads the whole file and walks it with one
 * cursor; a step that fails returns a result with `ok` false and the reason in `error`. The
 * listing joins a head, which needs the whole array for its shares, to sample lines that can also
 * be appended a stretch at a time.
 */
#include "annotate/global_marked_events.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "platform/fresh_file.h"

namespace vekt {

namespace {

// Shifts the unsigned bit pattern out low byte first, so the result does not depend on the
// machine's byte order: 258 becomes the bytes 2, 1, 0, 0.
void put_i32(std::vector<std::uint8_t>& b, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>((u >> (8 * k)) & 0xFF));
}

// Little-endian reader over a byte span that never reads past its end.
struct Cursor {
    // A view only: the caller's bytes must outlive the cursor.
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;

    // Relies on `at` never passing the end, or the unsigned subtraction would wrap to a huge
    // count. Code that moves `at` by hand has to compare with left() first, as the label loop of
    // the decoder does.
    std::size_t left() const { return bytes.size() - at; }
    // On failure neither `v` nor `at` changes.
    bool i32(std::int32_t& v) {
        if (left() < 4) return false;
        std::uint32_t u = 0;
        for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(bytes[at + static_cast<std::size_t>(k)]) << (8 * k);
        at += 4;
        v = static_cast<std::int32_t>(u);
        return true;
    }
};

// Starts from a fresh result, so `ok` stays false and labels parsed before the failure are not
// handed out.
GlobalMarkedEventsFile refuse(std::string why) {
    GlobalMarkedEventsFile f;
    f.error = std::move(why);
    return f;
}

}  // namespace

std::array<std::string, marked_event_label_count> default_marked_event_labels() {
    std::array<std::string, marked_event_label_count> l;
    for (int k = 0; k < marked_event_label_count; ++k) l[static_cast<std::size_t>(k)] = "ME-" + std::to_string(k + 1);
    return l;
}

std::vector<std::uint8_t> encode_global_marked_events(std::span<const std::uint8_t> values,
                                                      std::span<const std::string> labels) {
    // The count field is a signed 32-bit number. An empty vector can serve as the refusal because
    // a finished block has at least its two 4-byte counts; write_global_marked_events relies on
    // that.
    if (values.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return {};
    const auto defaults = default_marked_event_labels();
    std::vector<std::uint8_t> b;
    std::size_t label_bytes = 0;
    for (const auto& l : labels) label_bytes += l.size() + 4;
    b.reserve(8 + label_bytes + 4 * marked_event_label_count + values.size());
    put_i32(b, static_cast<std::int32_t>(values.size()));
    put_i32(b, marked_event_label_count);
    for (std::size_t k = 0; k < static_cast<std::size_t>(marked_event_label_count); ++k) {
        // Defaults go by position: with two labels given, the third is "ME-3". A label that is
        // given but empty stays empty.
        const std::string& l = k < labels.size() ? labels[k] : defaults[k];
        const std::size_t n = std::min(l.size(), static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()));
        put_i32(b, static_cast<std::int32_t>(n));
        b.insert(b.end(), l.begin(), l.begin() + static_cast<std::ptrdiff_t>(n));
    }
    b.insert(b.end(), values.begin(), values.end());
    return b;
}

bool write_global_marked_events(const std::string& path, std::span<const std::uint8_t> values,
                                std::span<const std::string> labels, std::string& error) {
    const std::vector<std::uint8_t> b = encode_global_marked_events(values, labels);
    if (b.empty()) {
        error = "The file holds too many samples for a marked events file (" + std::to_string(values.size()) + ").";
        return false;
    }
    std::FILE* f = fopen_fresh_file(path);
    if (f == nullptr) {
        error = "Unable to create " + path;
        return false;
    }
    const bool written = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // Closing flushes buffered bytes, so a write error may show up only here. The file is closed
    // before either result is tested, so a short write does not leak the handle.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        error = "Unable to write " + path;
        return false;
    }
    return true;
}

GlobalMarkedEventsFile decode_global_marked_events(std::span<const std::uint8_t> bytes) {
    Cursor c{bytes};
    std::int32_t n = 0;
    if (!c.i32(n)) return refuse("the file is shorter than its sample count");
    GlobalMarkedEventsFile f;
    // The first count doubles as the layout marker, and `n` is then read again. The bytes 0 0 0 0,
    // 2 0 0 0, 1, 3 give the values 1 and 3 with has_labels false.
    if (n <= 0) {
        // No labels: the sample count follows.
        if (!c.i32(n)) return refuse("the file ends before its sample count");
        if (n < 0) return refuse("the sample count is negative (" + std::to_string(n) + ")");
    } else {
        std::int32_t l = 0;
        if (!c.i32(l)) return refuse("the file ends before its label count");
        // Every label takes at least its 4-byte length.
        if (l < 0 || static_cast<std::size_t>(l) > c.left() / 4)
            return refuse("the label count (" + std::to_string(l) + ") does not fit the file");
        f.has_labels = true;
        // The check above keeps this reservation in proportion to the file: 40 bytes left allow at
        // most 10 labels.
        f.labels.reserve(static_cast<std::size_t>(l));
        for (std::int32_t k = 0; k < l; ++k) {
            std::int32_t len = 0;
            if (!c.i32(len)) return refuse("the file ends inside label " + std::to_string(k + 1));
            // A length of 0 passes and gives an empty label. The text is taken straight from
            // `bytes`, so this check is what keeps the pointer range inside the span.
            if (len < 0 || static_cast<std::size_t>(len) > c.left())
                return refuse("label " + std::to_string(k + 1) + " is longer than the file");
            const auto* p = reinterpret_cast<const char*>(bytes.data() + c.at);
            f.labels.emplace_back(p, static_cast<std::size_t>(len));
            c.at += static_cast<std::size_t>(len);
        }
    }
    // `n` is 0 or more on both paths by now, so the cast to unsigned keeps its value.
    if (static_cast<std::size_t>(n) > c.left())
        return refuse("the file holds fewer values (" + std::to_string(c.left()) + ") than its sample count (" +
                      std::to_string(n) + ")");
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(c.at);
    f.values.assign(first, first + n);
    f.ok = true;
    return f;
}

// The size is taken first so that one read fills the buffer; a file that shrinks in between fails
// the length comparison. An empty file passes the read and is refused by the decoder for lacking a
// count.
GlobalMarkedEventsFile read_global_marked_events(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return refuse("Unable to open " + path);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return refuse("Unable to open " + path);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    const bool read = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    if (!read) return refuse("Unable to read " + path);
    GlobalMarkedEventsFile r = decode_global_marked_events(bytes);
    if (!r.ok) r.error = path + ": " + r.error;
    return r;
}

namespace {

// A label as one field of the comma listing: a comma becomes ";" as in the category names of the
// bookmark ".raw" files, and a line end (a label read from a ".gme" file may hold one) a blank,
// so every label line keeps its three fields.
std::string listing_field(const std::string& label) {
    // Each replacement is one character for one, so a CR LF pair becomes two blanks.
    std::string s = label;
    for (char& ch : s) {
        if (ch == ',') ch = ';';
        else if (ch == '\r' || ch == '\n') ch = ' ';
    }
    return s;
}

}  // namespace

std::string marked_events_listing_head(std::span<const std::uint8_t> values, std::span<const std::string> labels,
                                       std::int64_t total_events) {
    const auto defaults = default_marked_event_labels();
    std::array<std::int64_t, 256> counts{};
    // With 256 counters every byte value has a slot. Values 0 and above 9 are counted too, but get
    // no line.
    for (std::uint8_t v : values) ++counts[v];
    std::string out;
    out += "Number of data points:," + std::to_string(total_events) + "\r\n";
    out += "Marked Event labels\r\n";
    for (int k = 1; k <= marked_event_label_count; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        const std::string& l = i < labels.size() ? labels[i] : defaults[i];
        // The divisor is `total_events`, not the number of values passed: 25 samples of 200 give
        // 12.5. A total of 0 or less gives 0 instead of a division by zero.
        const float share = total_events > 0
                                ? static_cast<float>(static_cast<double>(counts[static_cast<std::size_t>(k)]) /
                                                     static_cast<double>(total_events) * 100.0)
                                : 0.0f;
        char pct[32];
        // to_chars ignores the locale, so the decimal sign is always a point and cannot add a
        // field to the comma line. One third prints as 33.3333.
        char* end = std::to_chars(pct, pct + sizeof pct, share, std::chars_format::general, 6).ptr;
        out += std::to_string(k) + "," + listing_field(l) + "," + std::string(pct, static_cast<std::size_t>(end - pct)) + " %\r\n";
    }
    out += "Marked events below\r\n";
    return out;
}

void append_marked_events_lines(std::string& out, std::span<const std::uint8_t> values, std::size_t from, std::size_t to) {
    to = std::min(to, values.size());
    char buf[24];
    for (std::size_t n = from; n < to; ++n) {
        out.append(buf, std::to_chars(buf, buf + sizeof buf, n + 1).ptr);
        out.push_back(',');
        out.append(buf, std::to_chars(buf, buf + sizeof buf, static_cast<unsigned>(values[n])).ptr);
        out.append("\r\n");
    }
}

std::string marked_events_listing(std::span<const std::uint8_t> values, std::span<const std::string> labels,
                                  std::int64_t total_events) {
    std::string out = marked_events_listing_head(values, labels, total_events);
    // Room for about 14 characters a line, such as nine digits, a comma, a two-digit value and CR
    // LF; longer lines only make the string grow.
    out.reserve(out.size() + values.size() * 14);
    append_marked_events_lines(out, values, 0, values.size());
    return out;
}

}  // namespace vekt
