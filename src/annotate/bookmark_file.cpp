/*
 * Turns a bookmark table into the bytes of a binary file and into a text listing, and turns such
 * bytes back into bookmarks. Encoding tests the whole table before it writes anything; decoding
 * tests counts and lengths before it allocates rows or reads past the header. Both sides go
 * through the same byte helpers, so a change of layout has to be made in the encoder and the
 * decoder together. The functions share no state; each reports failure through an error string.
 */
#include "annotate/bookmark_file.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace vekt {

namespace {

// The value goes through unsigned and is shifted out low byte first, so the file is the same on a
// host of either byte order: 258 becomes 2, 1, 0, 0.
void put_i32(std::vector<std::uint8_t>& o, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k) o.push_back(static_cast<std::uint8_t>((u >> (8 * k)) & 0xffu));
}

void put_f64(std::vector<std::uint8_t>& o, double v) {
    const auto u = std::bit_cast<std::uint64_t>(v);
    for (int k = 0; k < 8; ++k) o.push_back(static_cast<std::uint8_t>((u >> (8 * k)) & 0xffu));
}

// Each byte is widened to 32 unsigned bits before its shift, so a top byte of 0x80 or more never
// shifts into the sign of an int.
std::int32_t get_i32(const std::uint8_t* p) {
    std::uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(p[k]) << (8 * k);
    return static_cast<std::int32_t>(u);
}

double get_f64(const std::uint8_t* p) {
    std::uint64_t u = 0;
    for (int k = 0; k < 8; ++k) u |= static_cast<std::uint64_t>(p[k]) << (8 * k);
    return std::bit_cast<double>(u);
}

bool fits_i32(std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// The length byte and the name bytes are both taken from this cut, which keeps them in agreement.
std::string stored_name(const std::string& n) { return n.substr(0, std::min(n.size(), bookmark_name_max_bytes)); }

}  // namespace

std::vector<std::uint8_t> encode_bookmark_file(const BookmarkTable& t, std::int64_t split_size, std::string& error) {
    std::vector<std::uint8_t> o;
    if (t.size() > static_cast<std::size_t>(INT32_MAX)) {
        error = "too many bookmarks for a bookmark file";
        return {};
    }
    // This pass runs before the first byte is written, so a refused table never yields half a
    // file.
    for (const Bookmark& b : t) {
        if (!fits_i32(b.start) || !fits_i32(b.stop)) {
            error = "bookmark at sample " + std::to_string(b.start) + " lies beyond what a bookmark file can hold";
            return {};
        }
    }
    // Capacity only: 16 bytes per name is an estimate, and longer names just make the vector grow.
    o.reserve(8 + t.size() * 52 + 14 + 14 * 16 + 42);
    put_i32(o, static_cast<std::int32_t>(t.size()));
    // The split size is clamped where a sample number would be refused: 3,000,000,000 is stored as
    // 2,147,483,647.
    put_i32(o, static_cast<std::int32_t>(std::clamp<std::int64_t>(split_size, 0, INT32_MAX)));
    for (const Bookmark& b : t) {
        put_i32(o, static_cast<std::int32_t>(b.start));
        put_i32(o, static_cast<std::int32_t>(b.stop));
    }
    for (const Bookmark& b : t) {
        put_i32(o, b.enabled);
        put_i32(o, b.category);
        put_i32(o, b.order);
    }
    for (const Bookmark& b : t)
        for (double c : b.colour) put_f64(o, c);
    for (const BookmarkCategory& c : t.categories) o.push_back(static_cast<std::uint8_t>(stored_name(c.name).size()));
    for (const BookmarkCategory& c : t.categories) {
        const std::string n = stored_name(c.name);
        o.insert(o.end(), n.begin(), n.end());
    }
    for (const BookmarkCategory& c : t.categories)
        for (int v : c.rgb) o.push_back(static_cast<std::uint8_t>(std::clamp(v, 0, 255)));
    return o;
}

// Samples are written as stored, counted from 0, while the row number counts from 1.
std::string bookmark_listing_text(const BookmarkTable& t) {
    std::string s = "BM number\tBM start\tBM stop\tCategory\r\n";
    for (std::size_t k = 0; k < t.size(); ++k) {
        const Bookmark& b = t[k];
        // Clamping keeps the lookup inside the category array: category 14 is listed under the
        // name of category 13.
        const int c = std::clamp(b.category, 0, bookmark_category_total - 1);
        s += std::to_string(k + 1) + "\t" + std::to_string(b.start) + "\t" + std::to_string(b.stop) + "\t" +
             t.categories[static_cast<std::size_t>(c)].name + "\r\n";
    }
    return s;
}

BookmarkFileContent decode_bookmark_file(std::span<const std::uint8_t> bytes, std::int64_t max_bookmarks) {
    BookmarkFileContent r;
    const std::uint64_t size = bytes.size();
    // The smallest valid file has no bookmarks and 14 empty names: 64 bytes. Anything shorter
    // could not supply the header read below.
    if (size < 8 + 14 + 42) {
        r.error = "too short for a bookmark file";
        return r;
    }
    const std::int32_t n = get_i32(bytes.data());
    r.stored_split_size = get_i32(bytes.data() + 4);
    // A negative count has to go before the cast to unsigned below, which would turn it into a
    // huge number.
    if (n < 0) {
        r.error = "negative bookmark count";
        return r;
    }
    if (n > max_bookmarks) {
        r.error = std::to_string(n) + " bookmarks are more than the table can hold";
        return r;
    }
    // The 52 bytes per bookmark are 8 for the range, 12 for the attributes and 32 for the colour.
    // With 3 bookmarks the name lengths begin at byte 164.
    const std::uint64_t fixed = 8 + 52ull * static_cast<std::uint64_t>(n);
    // This must pass before the length bytes are summed, because they are read at offset `fixed`.
    if (fixed + 14 + 42 > size) {
        r.error = "the file is shorter than its " + std::to_string(n) + " bookmarks need";
        return r;
    }
    std::uint64_t names_bytes = 0;
    for (int k = 0; k < bookmark_category_total; ++k) names_bytes += bytes[fixed + static_cast<std::uint64_t>(k)];
    // The size must match exactly, so trailing bytes refuse the file too. With 3 bookmarks and 14
    // names of 10 bytes it is 164 + 14 + 140 + 42 = 360.
    if (fixed + 14 + names_bytes + 42 != size) {
        r.error = "the file's length does not match its counts (" + std::to_string(size) + " bytes, " +
                  std::to_string(fixed + 14 + names_bytes + 42) + " expected)";
        return r;
    }
    const std::uint8_t* p = bytes.data() + 8;
    const std::uint8_t* attrs = p + 8ull * static_cast<std::uint64_t>(n);
    const std::uint8_t* cols = attrs + 12ull * static_cast<std::uint64_t>(n);
    r.bookmarks.resize(static_cast<std::size_t>(n));
    for (std::size_t k = 0; k < r.bookmarks.size(); ++k) {
        Bookmark& b = r.bookmarks[k];
        b.start = get_i32(p + 8 * k);
        b.stop = get_i32(p + 8 * k + 4);
        // Any nonzero value counts as enabled and is normalised to 1.
        b.enabled = get_i32(attrs + 12 * k) != 0 ? 1 : 0;
        b.category = get_i32(attrs + 12 * k + 4);
        b.order = get_i32(attrs + 12 * k + 8);
        for (std::size_t c = 0; c < 4; ++c) b.colour[c] = get_f64(cols + 32 * k + 8 * c);
        if (b.category < 0 || b.category >= bookmark_category_total) {
            r.error = "bookmark " + std::to_string(k + 1) + " has category " + std::to_string(b.category) +
                      " (categories are 0 to 13)";
            // Rows already decoded are dropped, so a refused file hands back no partial list.
            r.bookmarks.clear();
            return r;
        }
        // A stop equal to the start is accepted, as the range is inclusive and then holds one
        // sample.
        if (b.start < 0 || b.stop < b.start) {
            r.error = "bookmark " + std::to_string(k + 1) + " has the range " + std::to_string(b.start) + " to " +
                      std::to_string(b.stop);
            r.bookmarks.clear();
            return r;
        }
        // Colours are repaired, not refused: 1.5 becomes 1 and -0.2 becomes 0. The negated test
        // also catches NaN, which fails both comparisons and ends as 0.
        for (double& c : b.colour)
            if (!(c >= 0.0 && c <= 1.0)) c = c > 1.0 ? 1.0 : 0.0;
    }
    const std::uint8_t* lens = bytes.data() + fixed;
    const std::uint8_t* text = lens + 14;
    for (std::size_t k = 0; k < bookmark_category_total; ++k) {
        r.names[k].assign(reinterpret_cast<const char*>(text), lens[k]);
        text += lens[k];
    }
    // `text` has moved past the last name by now and points at the colour bytes; green of category
    // 2 is text[7].
    for (std::size_t k = 0; k < bookmark_category_total; ++k)
        for (std::size_t c = 0; c < 3; ++c) r.colours[k][c] = text[3 * k + c];
    r.ok = true;
    return r;
}

// The size is compared with the limit before the buffer is resized, so an oversized file costs no
// memory. An empty file succeeds with `out` empty. If fewer bytes arrive than the size announced,
// the read fails and `out` must not be used.
bool read_small_file(const std::string& path, std::uint64_t limit, std::vector<std::uint8_t>& out, std::string& error) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "Unable to open file " + path;
        return false;
    }
    if (size > limit) {
        error = path + " is too large (" + std::to_string(size) + " bytes)";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    out.resize(static_cast<std::size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size))) {
        error = "Unable to read file " + path;
        return false;
    }
    return true;
}

}  // namespace vekt
