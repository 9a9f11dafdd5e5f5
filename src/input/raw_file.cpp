/*
 * Reads and writes converted data files: 'R', a variant letter, a header that depends on the
 * letter, then little-endian 32-bit samples, one channel after another. Reading first checks the
 * header and the body size against the file length, and only then reopens the file to load the
 * samples. The bookmark variants 'M' and 'F' cut the body into one section per bookmark, each with
 * its own count. Writer and reader spell out the same field order separately, so a change to one
 * needs the same change in the other.
 */
#include "input/raw_file.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

#include "input/binary_file.h"

namespace vekt {

namespace {
// The order of these lists is the order of the blocks in the body, so changing a list changes the
// file format.
constexpr int kPlain[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 58, 59, 38, 39};
constexpr int kFly[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 90, 91, 92, 93, 94, 95, 17, 58, 59, 38, 39};
// Channel 9 is listed twice and takes two blocks, so the body size follows the 26 entries and not
// the distinct channels.
constexpr int kUnder[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,   10, 11, 12,
                          13, 14, 15, 16, 17, 58, 59, 38, 39, 9,  111, 28, 32};

// Returns false so that callers can set the message and leave in one statement.
bool fail(std::string& error, const std::string& path, const std::string& what) {
    error = path + ": " + what;
    return false;
}

bool is_bookmark_variant(char l) { return l == 'M' || l == 'F'; }

// Reads the header fields after "R" and the letter.
bool read_header_fields(LeReader& in, const std::string& path, RawFileHeader& h, std::string& error) {
    const char l = h.letter;
    std::int32_t b = 0;
    if (is_bookmark_variant(l) && !in.i32(b)) return fail(error, path, "damaged converted data file (bookmark count)");
    // For letters without bookmarks b is still 0 and passes.
    if (b < 0) return fail(error, path, "damaged converted data file (negative bookmark count)");
    if (!in.i32(h.count)) return fail(error, path, "damaged converted data file (sample count)");
    if (h.count < 0) return fail(error, path, "damaged converted data file (negative sample count)");
    if (l == 'V') {
        std::int32_t len = 0;
        if (!in.i32(len) || !in.text(h.source_name, len, raw_max_name_length))
            return fail(error, path, "damaged converted data file (source name)");
    } else if (l == 'W') {
        std::int32_t k = 0;
        // Each source takes at least 8 bytes, a name length and a sample count, so the list is
        // checked against the rest of the file before memory is set aside for it.
        if (!in.i32(k) || k < 0 || k > raw_max_sources || static_cast<std::uint64_t>(k) * 8 > in.remaining())
            return fail(error, path, "damaged converted data file (source count)");
        // 64 bits, because several valid 32-bit counts can add up to more than 32 bits hold.
        std::int64_t sum = 0;
        h.sources.resize(static_cast<std::size_t>(k));
        for (RawSource& s : h.sources) {
            std::int32_t len = 0;
            if (!in.i32(len) || !in.text(s.name, len, raw_max_name_length) || !in.i32(s.samples) || s.samples < 0)
                return fail(error, path, "damaged converted data file (source list)");
            sum += s.samples;
        }
        if (sum != h.count) return fail(error, path, "damaged converted data file (source counts do not add up)");
    } else if (is_bookmark_variant(l)) {
        // 14 category names, each ended by ",".
        for (std::string& name : h.category_names) {
            name.clear();
            for (;;) {
                char ch = 0;
                if (!in.read(&ch, 1)) return fail(error, path, "damaged converted data file (category names)");
                // The comma is the only end mark, so a category name cannot contain one.
                if (ch == ',') break;
                // Keeps a file without commas from being read into one endless name.
                if (name.size() >= static_cast<std::size_t>(raw_max_name_length))
                    return fail(error, path, "damaged converted data file (category names)");
                name.push_back(ch);
            }
        }
        // 12 + 32 bytes per bookmark, 42 colour bytes, and at least 4 bytes of count each.
        if (static_cast<std::uint64_t>(b) * 48 + 42 > in.remaining())
            return fail(error, path, "damaged converted data file (bookmark count too large)");
        // The resize comes after the size check above, so a false bookmark count cannot cause a
        // huge allocation.
        h.bookmarks.resize(static_cast<std::size_t>(b));
        for (RawBookmark& bm : h.bookmarks)
            if (!in.i32(bm.enabled) || !in.i32(bm.category) || !in.i32(bm.order))
                return fail(error, path, "damaged converted data file (bookmarks)");
        // A separate loop, because the file stores the three integers of every bookmark before the
        // first colour.
        for (RawBookmark& bm : h.bookmarks)
            for (double& c : bm.colour)
                if (!in.f64(c)) return fail(error, path, "damaged converted data file (bookmark colours)");
        if (!in.read(h.category_colours.data(), h.category_colours.size()))
            return fail(error, path, "damaged converted data file (category colours)");
        // An unknown category does not reject the file; it falls back to category 0 of the 14.
        for (RawBookmark& bm : h.bookmarks)
            if (bm.category < 0 || bm.category > 13) bm.category = 0;
    }
    return true;
}

// For "M"/"F": walks the bookmark bodies, reading each n and checking the sizes.
bool scan_bookmark_bodies(LeReader& in, const std::string& path, RawFileHeader& h, std::string& error) {
    // Four bytes per listed channel: 72 for 'M' with 18 channels, 96 for 'F' with 24.
    const std::uint64_t per_sample = 4 * raw_body_channels(h.letter).size();
    std::int64_t sum = 0;
    for (RawBookmark& bm : h.bookmarks) {
        if (!in.i32(bm.samples) || bm.samples < 0)
            return fail(error, path, "damaged converted data file (bookmark sample count)");
        sum += bm.samples;
        // Tested before skipping, so an excessive section is reported as such and not as a short
        // body.
        if (sum > h.count) return fail(error, path, "damaged converted data file (bookmark samples exceed the count)");
        if (!in.skip(per_sample * static_cast<std::uint64_t>(bm.samples)))
            return fail(error, path, "damaged converted data file (short body)");
    }
    // Too few samples are damage as well, since the loader sizes its blocks by the header's count.
    if (sum != h.count) return fail(error, path, "damaged converted data file (bookmark samples do not add up)");
    return true;
}

// On success the open file and its size go back to the caller for the rest of the header.
bool open_and_check_magic(const std::string& path, File& f, std::uint64_t& size, RawFileHeader& h, std::string& error) {
    f.reset(std::fopen(path.c_str(), "rb"));
    if (!f) return fail(error, path, "cannot be opened");
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return fail(error, path, "cannot be read");
    const long end = std::ftell(f.get());
    if (end < 0) return fail(error, path, "cannot be read");
    size = static_cast<std::uint64_t>(end);
    // The size was found by seeking to the end, so the position has to return to the start before
    // the magic is read.
    std::rewind(f.get());
    unsigned char magic[2] = {0, 0};
    if (size < 2 || std::fread(magic, 1, 2, f.get()) != 2 || magic[0] != 'R' ||
        raw_type_of(static_cast<char>(magic[1])) < 0)
        return fail(error, path, "is not a converted data file");
    // Stored only after raw_type_of has accepted it, so the header fields are never read for an
    // unknown letter.
    h.letter = static_cast<char>(magic[1]);
    return true;
}
}  // namespace

int raw_type_of(char letter) {
    switch (letter) {
        case 'S': return 0;
        case 'M': return 1;
        case 'F': return 2;
        case 'G': return 3;
        case 'U': return 4;
        case 'V': return 5;
        case 'W': return 6;
        default: return -1;
    }
}

// Inverse of raw_type_of: the position in the array is the type number, so 'U' at index 4 must
// match its case there. Other numbers give a null character.
char raw_letter_of(int raw_type) {
    static constexpr char letters[] = {'S', 'M', 'F', 'G', 'U', 'V', 'W'};
    return raw_type >= 0 && raw_type < 7 ? letters[raw_type] : '\0';
}

// 'S', 'M', 'V' and 'W' share the plain list, as does any unknown letter. The spans point at
// constants and stay valid.
std::span<const int> raw_body_channels(char letter) {
    switch (letter) {
        case 'G':
        case 'F': return kFly;
        case 'U': return kUnder;
        default: return kPlain;
    }
}

void LeWriter::f64(double v) {
    // Shifting the bit pattern writes the low byte first whatever the machine's byte order: 1.0
    // becomes six zero bytes, then F0 and 3F.
    const auto u = std::bit_cast<std::uint64_t>(v);
    for (int k = 0; k < 8; ++k) out_.push_back(static_cast<char>((u >> (8 * k)) & 0xffu));
}

// The bookmark, source and name counts come from the containers, while the sample count is written
// as the header gives it.
std::vector<char> raw_file_head(const RawFileHeader& h) {
    std::vector<char> out;
    LeWriter w(out);
    w.u8('R');
    w.u8(static_cast<std::uint8_t>(h.letter));
    if (is_bookmark_variant(h.letter)) w.i32(static_cast<std::int32_t>(h.bookmarks.size()));
    w.i32(h.count);
    if (h.letter == 'V') {
        w.i32(static_cast<std::int32_t>(h.source_name.size()));
        w.bytes(h.source_name);
    } else if (h.letter == 'W') {
        w.i32(static_cast<std::int32_t>(h.sources.size()));
        for (const RawSource& s : h.sources) {
            w.i32(static_cast<std::int32_t>(s.name.size()));
            w.bytes(s.name);
            w.i32(s.samples);
        }
    } else if (is_bookmark_variant(h.letter)) {
        for (const std::string& n : h.category_names) {
            w.bytes(n);
            w.u8(',');
        }
        for (const RawBookmark& b : h.bookmarks) {
            w.i32(b.enabled);
            w.i32(b.category);
            w.i32(b.order);
        }
        for (const RawBookmark& b : h.bookmarks)
            for (double c : b.colour) w.f64(c);
        for (std::uint8_t c : h.category_colours) w.u8(c);
    }
    return out;
}

bool write_raw_file(const std::string& path, const RawFileContent& content) {
    const RawFileHeader& h = content.header;
    const auto channels = raw_body_channels(h.letter);
    // Checked before anything is opened, so a wrong number of blocks leaves an existing file
    // untouched.
    if (content.blocks.size() != channels.size()) return false;
    std::vector<char> out = raw_file_head(h);
    LeWriter w(out);
    if (is_bookmark_variant(h.letter)) {
        std::int64_t first = 0;
        // Each section holds its count, then the same slice of every channel. With bookmarks of
        // 100 and 50 samples the second section takes samples 100 to 149.
        for (const RawBookmark& b : h.bookmarks) {
            w.i32(b.samples);
            for (const auto& block : content.blocks)
                for (std::int64_t k = first; k < first + b.samples && k < static_cast<std::int64_t>(block.size()); ++k)
                    w.i32(block[static_cast<std::size_t>(k)]);
            first += b.samples;
        }
    } else {
        for (const auto& block : content.blocks)
            for (std::int32_t v : block) w.i32(v);
    }
    // Opening empties an existing file, so it happens only once the whole content stands ready in
    // memory.
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    if (!out.empty() && std::fwrite(out.data(), 1, out.size(), f.get()) != out.size()) return false;
    // Closing writes out what is still buffered, so its result counts as a write result. The
    // release keeps the handle from being closed twice.
    return std::fclose(f.release()) == 0;
}

bool read_raw_header(const std::string& path, RawFileHeader& header, std::uint64_t& body_offset, std::string& error) {
    File f;
    std::uint64_t size = 0;
    header = RawFileHeader{};
    if (!open_and_check_magic(path, f, size, header, error)) return false;
    LeReader in(f.get(), size);
    in.skip(2);
    if (!read_header_fields(in, path, header, error)) return false;
    // Taken before the section scan moves the reader on. For 'M' and 'F' it points at the first
    // section's count.
    body_offset = in.pos();
    if (is_bookmark_variant(header.letter)) return scan_bookmark_bodies(in, path, header, error);
    // For 'S' with 1000 samples this is 4 x 18 x 1000 = 72000 bytes. Extra bytes after the body
    // are accepted.
    const std::uint64_t need = 4ull * raw_body_channels(header.letter).size() * static_cast<std::uint64_t>(header.count);
    if (need > in.remaining()) return fail(error, path, "damaged converted data file (short body)");
    return true;
}

// When reading fails part way, the content may already hold the header and some filled blocks.
bool read_raw_file(const std::string& path, RawFileContent& content, std::string& error) {
    std::uint64_t body = 0;
    content = RawFileContent{};
    if (!read_raw_header(path, content.header, body, error)) return false;
    File f(std::fopen(path.c_str(), "rb"));
    if (!f || std::fseek(f.get(), static_cast<long>(body), SEEK_SET) != 0) return fail(error, path, "cannot be read");
    const RawFileHeader& h = content.header;
    const auto channels = raw_body_channels(h.letter);
    // The header pass has matched the count against the file length, so the allocation stays in
    // proportion to the file.
    content.blocks.assign(channels.size(), std::vector<std::int32_t>(static_cast<std::size_t>(h.count)));
    std::vector<unsigned char> buf;
    // Loads n samples of one channel to position first; the buffer is shared by all calls to save
    // allocations.
    auto read_block = [&](std::vector<std::int32_t>& dst, std::int64_t first, std::int32_t n) {
        buf.resize(static_cast<std::size_t>(n) * 4);
        if (n > 0 && std::fread(buf.data(), 1, buf.size(), f.get()) != buf.size()) return false;
        for (std::int32_t k = 0; k < n; ++k) {
            const unsigned char* b = buf.data() + 4 * k;
            // Built from unsigned bytes, low byte first, so the top byte can set the sign without
            // shifting a signed value.
            dst[static_cast<std::size_t>(first + k)] = static_cast<std::int32_t>(
                std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
        }
        return true;
    };
    if (is_bookmark_variant(h.letter)) {
        std::int64_t first = 0;
        for (const RawBookmark& bm : h.bookmarks) {
            // The section count is read only to pass over it; the value used comes from the
            // earlier scan.
            unsigned char nb[4];
            if (std::fread(nb, 1, 4, f.get()) != 4) return fail(error, path, "damaged converted data file (short body)");
            for (auto& block : content.blocks)
                if (!read_block(block, first, bm.samples))
                    return fail(error, path, "damaged converted data file (short body)");
            first += bm.samples;
        }
    } else {
        for (auto& block : content.blocks)
            if (!read_block(block, 0, h.count)) return fail(error, path, "damaged converted data file (short body)");
    }
    return true;
}

}  // namespace vekt
