// Little-endian packing of the messages between copies of the program and to TCP peers.
#include "export/link_messages.h"

#include <bit>
#include <cstring>

namespace vekt {

// The value goes through unsigned so that the shifts are plain bit moves for negative numbers too.
// The low byte goes first: 258 is appended as 2, 1, 0, 0.
void put_int32(std::vector<std::uint8_t>& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<std::uint8_t>((u >> s) & 0xFFu));
}

// Reads exactly four bytes without a length check, so the caller must have made sure they are
// there.
std::int32_t get_int32(const std::uint8_t* p) {
    const std::uint32_t u = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
    return static_cast<std::int32_t>(u);
}

// The order of the list is the order on the wire; `parse_link_header` reads the same fields back
// at offsets 0, 4, 8 and 12.
std::vector<std::uint8_t> pack_link_header(const LinkHeader& h) {
    std::vector<std::uint8_t> out;
    out.reserve(link_header_bytes);
    for (std::int32_t v : {h.count, h.white_line_offset, h.has_differentials, h.white_line_only}) put_int32(out, v);
    return out;
}

void pack_link_records(std::vector<std::uint8_t>& out, std::span<const LinkRecord> records) {
    out.reserve(out.size() + records.size() * link_record_bytes);
    for (const LinkRecord& r : records)
        for (double d : r) {
            // The bit pattern is sent, not a converted number, so every value comes back exactly,
            // fractions included.
            const auto u = std::bit_cast<std::uint64_t>(d);
            for (int s = 0; s < 64; s += 8) out.push_back(static_cast<std::uint8_t>((u >> s) & 0xFFu));
        }
}

// Bytes beyond the first 16 are ignored, so a longer buffer that starts with a header can be
// passed whole.
std::optional<LinkHeader> parse_link_header(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < link_header_bytes) return std::nullopt;
    LinkHeader h{get_int32(bytes.data()), get_int32(bytes.data() + 4), get_int32(bytes.data() + 8), get_int32(bytes.data() + 12)};
    if (h.count < 0) return std::nullopt;
    return h;
}

std::optional<std::vector<LinkRecord>> parse_link_records(std::span<const std::uint8_t> bytes, std::int64_t n) {
    // The size is divided rather than `n` multiplied, so a huge `n` cannot overflow the test. With
    // 170 bytes, 170 / 80 gives 2, so `n` = 3 is refused.
    if (n < 0 || static_cast<std::uint64_t>(n) > bytes.size() / link_record_bytes) return std::nullopt;
    std::vector<LinkRecord> out(static_cast<std::size_t>(n));
    const std::uint8_t* p = bytes.data();
    for (LinkRecord& r : out)
        for (double& d : r) {
            std::uint64_t u = 0;
            for (int s = 0; s < 8; ++s) u |= std::uint64_t{p[s]} << (8 * s);
            d = std::bit_cast<double>(u);
            p += 8;
        }
    return out;
}

std::vector<std::uint8_t> pack_link_limits(std::span<const std::int32_t> limits) {
    std::vector<std::uint8_t> out;
    put_int32(out, static_cast<std::int32_t>(limits.size()));
    for (std::int32_t v : limits) put_int32(out, v);
    return out;
}

std::optional<std::vector<std::int32_t>> parse_link_limits(std::span<const std::uint8_t> bytes, std::int32_t max_count) {
    if (bytes.size() < 4) return std::nullopt;
    const std::int32_t n = get_int32(bytes.data());
    // A negative count must be refused before the cast to `size_t` would make it huge, and the
    // subtraction cannot wrap because shorter input has already returned. A count of 2 needs 12
    // bytes in all.
    if (n < 0 || n > max_count || bytes.size() - 4 < static_cast<std::size_t>(n) * 4) return std::nullopt;
    std::vector<std::int32_t> out(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = get_int32(bytes.data() + 4 + 4 * i);
    return out;
}

std::array<std::uint8_t, 2> marked_event_bytes(int event) {
    // Only events 0 to 9 give a digit: event 3 becomes the character '3' and then the zero byte.
    return {static_cast<std::uint8_t>('0' + event), 0};
}

}  // namespace vekt
