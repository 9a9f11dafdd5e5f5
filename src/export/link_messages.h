#pragma once
// Messages a copy of the program sends to its peers, packed little-endian: the samples of the
// visible window (a 16-byte header of four int32 and 80-byte records of ten doubles), the
// handshake words, the limits of the visible window, and the marked event under the animated
// white line on the TCP stream.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vekt {

inline constexpr std::int32_t link_wait_word = 65;  // sent until the peer answers `link_ack_word`
inline constexpr std::int32_t link_ack_word = 67;
inline constexpr std::size_t link_header_bytes = 16;
inline constexpr std::size_t link_record_bytes = 80;
// A visible window of this many samples or fewer sends nothing.
inline constexpr std::int32_t link_min_window = 10;

struct LinkHeader {
    std::int32_t count = 0;              // samples in the visible window
    std::int32_t white_line_offset = 0;  // `values_slider_value`
    std::int32_t has_differentials = 0;  // 1 when the differential-channel list holds entries
    std::int32_t white_line_only = 0;    // `values_slider_change`: one record follows
};

// One sample: longitude, latitude, altitude (999 without a track point), pitch, roll, heading,
// VeDBA, temperature, pressure, and the second differential channel or the marked event.
using LinkRecord = std::array<double, 10>;

void put_int32(std::vector<std::uint8_t>& out, std::int32_t v);
std::int32_t get_int32(const std::uint8_t* p);

std::vector<std::uint8_t> pack_link_header(const LinkHeader& h);
void pack_link_records(std::vector<std::uint8_t>& out, std::span<const LinkRecord> records);

// The header at the start of `bytes`, or nothing when fewer than 16 bytes are there or its
// count is negative.
std::optional<LinkHeader> parse_link_header(std::span<const std::uint8_t> bytes);
// `n` records from `bytes`, or nothing when fewer than n x 80 bytes are there.
std::optional<std::vector<LinkRecord>> parse_link_records(std::span<const std::uint8_t> bytes, std::int64_t n);

// The limits message: the count, then count int32 limits.
std::vector<std::uint8_t> pack_link_limits(std::span<const std::int32_t> limits);
// The limits of a whole message, or nothing when it is short, its count negative or above
// `max_count`.
std::optional<std::vector<std::int32_t>> parse_link_limits(std::span<const std::uint8_t> bytes, std::int32_t max_count = 1024);

// The two bytes of the marked-events stream: '0' + the event, then 0.
std::array<std::uint8_t, 2> marked_event_bytes(int event);

}  // namespace vekt
