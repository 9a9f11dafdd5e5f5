/*
 * Reads and writes rotation definitions, with optional per-sample assignments, as little-endian
 * 32-bit integers and raw name bytes. The order is fixed: sample count, definition count, all
 * angles, all names with their lengths, then two integers a sample. read_grm moves a single Reader
 * cursor through these blocks and checks each announced size against the bytes left before making
 * room for it. write_grm produces the same order through put.
 */
#include "channels/grm_file.h"

#include <cmath>

namespace vekt {

namespace {

// Cursor over the bytes. pos must not pass the end, or the unsigned subtraction in left() would
// wrap to a huge number.
struct Reader {
    std::span<const std::uint8_t> b;
    std::size_t pos = 0;
    std::size_t left() const { return b.size() - pos; }
    bool i32(std::int32_t& v) {
        // On failure neither v nor pos changes.
        if (left() < 4) return false;
        // Built by shifts, so the result does not depend on the host's byte order. The casts come
        // first because a byte promoted to int could be shifted into the sign bit.
        const std::uint32_t u = static_cast<std::uint32_t>(b[pos]) | static_cast<std::uint32_t>(b[pos + 1]) << 8 |
                                static_cast<std::uint32_t>(b[pos + 2]) << 16 | static_cast<std::uint32_t>(b[pos + 3]) << 24;
        v = static_cast<std::int32_t>(u);
        pos += 4;
        return true;
    }
};

void put(std::vector<std::uint8_t>& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    // Lowest byte first: 258 is written as 2, 1, 0, 0.
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(u >> (8 * k)));
}

}  // namespace

GrmContents read_grm(std::span<const std::uint8_t> bytes, std::int64_t expected_samples) {
    GrmContents g;
    Reader r{bytes};
    std::int32_t D = 0;
    if (!r.i32(g.samples) || !r.i32(D)) {
        g.error = "the file is shorter than its two counts";
        return g;
    }
    if (D <= 0) {  // the caller reports "No rotation were stored..."
        // Counts as success: samples is already set, definitions stays empty and the rest of the
        // file is not read.
        g.ok = true;
        return g;
    }
    if (static_cast<std::uint64_t>(D) > max_rotation_definitions) {
        g.error = "it holds " + std::to_string(D) + " rotations, more than the " +
                  std::to_string(max_rotation_definitions) + " the program keeps";
        return g;
    }
    // Three 4-byte angles make 12 bytes a definition. Dividing the bytes left avoids a product
    // that could overflow.
    if (r.left() / 12 < static_cast<std::size_t>(D)) {
        g.error = "it announces " + std::to_string(D) + " rotations but is too short for their angles";
        return g;
    }
    g.definitions.resize(static_cast<std::size_t>(D));
    for (RotationDefinition& d : g.definitions) {
        std::int32_t x = 0, y = 0, z = 0;
        // The results can be ignored, since the check above has proved that all the angles are
        // there.
        r.i32(x);
        r.i32(y);
        r.i32(z);
        // Angles are stored in millionths: 1500000 becomes 1.5.
        d.x = x / 1000000.0;
        d.y = y / 1000000.0;
        d.z = z / 1000000.0;
    }
    for (RotationDefinition& d : g.definitions) {
        std::int32_t len = 0;
        // The negative test must precede the cast, which would turn -1 into a huge size. The
        // definitions read so far are cleared, so a failed read does not leave a partial list.
        if (!r.i32(len) || len < 0 || static_cast<std::size_t>(len) > r.left()) {
            g.error = "a rotation name runs past the end of the file";
            g.definitions.clear();
            return g;
        }
        d.name.assign(reinterpret_cast<const char*>(bytes.data() + r.pos), static_cast<std::size_t>(len));
        r.pos += static_cast<std::size_t>(len);
    }
    // Assignments belong to individual samples, so they are read only if the file's count matches
    // the expected one. Otherwise the definitions alone are returned, still as a success.
    if (g.samples == expected_samples && g.samples > 0) {
        if (r.left() / 8 < static_cast<std::size_t>(g.samples)) {
            g.error = "it announces " + std::to_string(g.samples) + " samples but is too short for their assignments";
            g.definitions.clear();
            return g;
        }
        g.has_assignments = true;
        g.assignment.resize(static_cast<std::size_t>(g.samples));
        g.marked_event_value.resize(static_cast<std::size_t>(g.samples));
        for (std::size_t i = 0; i < g.assignment.size(); ++i) {
            std::int32_t k = 0, v = 0;
            r.i32(k);
            r.i32(v);
            // An assignment naming no definition would rotate by nothing: it is dropped.
            g.assignment[i] = k >= 1 && k <= D ? static_cast<float>(k) : 0.0f;
            // Values outside a byte become 0 instead of wrapping, where 300 would turn into 44.
            g.marked_event_value[i] = static_cast<std::uint8_t>(v >= 0 && v <= 255 ? v : 0);
        }
    }
    g.ok = true;
    return g;
}

std::vector<std::uint8_t> write_grm(const std::vector<RotationDefinition>& defs, std::span<const float> assignment,
                                    std::span<const std::uint8_t> marked_event_value) {
    std::vector<std::uint8_t> out;
    // The sample count is the assignment's length; with an empty one, read_grm gets 0 and looks
    // for no assignments.
    put(out, static_cast<std::int32_t>(assignment.size()));
    put(out, static_cast<std::int32_t>(defs.size()));
    for (const RotationDefinition& d : defs) {
        // Rounding, not truncation, lets an angle read from such a file go back as the same
        // integer.
        put(out, static_cast<std::int32_t>(std::lround(d.x * 1000000.0)));
        put(out, static_cast<std::int32_t>(std::lround(d.y * 1000000.0)));
        put(out, static_cast<std::int32_t>(std::lround(d.z * 1000000.0)));
    }
    for (const RotationDefinition& d : defs) {
        put(out, static_cast<std::int32_t>(d.name.size()));
        out.insert(out.end(), d.name.begin(), d.name.end());
    }
    for (std::size_t i = 0; i < assignment.size(); ++i) {
        put(out, static_cast<std::int32_t>(assignment[i]));
        // Missing event values are padded with 0, because the reader expects 8 bytes for each
        // sample.
        put(out, i < marked_event_value.size() ? marked_event_value[i] : 0);
    }
    return out;
}

}  // namespace vekt
