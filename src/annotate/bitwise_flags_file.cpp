/*
 * Turns per-sample 16-bit flags into a count followed by two byte planes, and back. Writing runs
 * encode, then the plain byte writer; reading runs the byte reader, then decode, so the format
 * logic works on memory alone and the disk helpers know nothing of it. Failures come back as text:
 * through an error argument from the byte helpers, and inside the result, with ok left false, when
 * parsing.
 */
#include "annotate/bitwise_flags_file.h"

#include <cstdio>
#include <filesystem>
#include <limits>

namespace vekt {

namespace {

GlobalBitwiseFile refuse(std::string why) {
    GlobalBitwiseFile f;
    f.error = std::move(why);
    return f;
}

}  // namespace

std::vector<std::uint8_t> encode_global_bitwise(std::span<const std::uint16_t> flags) {
    // An empty result can only mean too many samples, because even zero flags encode to the four
    // count bytes.
    if (flags.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return {};
    const std::size_t n = flags.size();
    std::vector<std::uint8_t> b(4 + 2 * n);
    const auto u = static_cast<std::uint32_t>(n);
    // Shifting the bytes out fixes the order whatever the host's own: 300 samples give 2C 01 00
    // 00.
    for (int k = 0; k < 4; ++k) b[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>((u >> (8 * k)) & 0xFF);
    std::uint8_t* low = b.data() + 4;
    std::uint8_t* high = low + n;
    for (std::size_t i = 0; i < n; ++i) {
        low[i] = static_cast<std::uint8_t>(flags[i] & 0xFF);
        high[i] = static_cast<std::uint8_t>(flags[i] >> 8);
    }
    return b;
}

bool write_file_bytes(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        error = "Unable to create " + path;
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close runs even after a short write, and its result counts, since buffered bytes may
    // reach the disk only here.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        error = "Unable to write " + path;
        return false;
    }
    return true;
}

bool read_file_bytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "Unable to open " + path;
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = "Unable to open " + path;
        return false;
    }
    // The size was taken before opening, so a file that has shrunk since then gives a short read
    // and is refused.
    bytes.assign(static_cast<std::size_t>(size), 0);
    const bool read = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    if (!read) {
        error = "Unable to read " + path;
        return false;
    }
    return true;
}

bool write_global_bitwise(const std::string& path, std::span<const std::uint16_t> flags, std::string& error) {
    const std::vector<std::uint8_t> b = encode_global_bitwise(flags);
    if (b.empty()) {
        error = "The file holds too many samples for a bitwise file (" + std::to_string(flags.size()) + ").";
        return false;
    }
    return write_file_bytes(path, b, error);
}

GlobalBitwiseFile decode_global_bitwise(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4) return refuse("the file is shorter than its sample count");
    std::uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(bytes[static_cast<std::size_t>(k)]) << (8 * k);
    const auto n = static_cast<std::int32_t>(u);
    if (n < 0) return refuse("the sample count is negative (" + std::to_string(n) + ")");
    const std::size_t count = static_cast<std::size_t>(n);
    const std::size_t left = bytes.size() - 4;
    GlobalBitwiseFile f;
    // With a count of 3, 3 bytes mean one plane, 6 or more mean two, and 4 or 5 are refused. A
    // count of 0 with nothing after it lands here, so high_layers is false. Halving what is left
    // avoids doubling the count.
    if (left == count) {
        f.high_layers = false;
    } else if (left / 2 >= count) {
        f.high_layers = true;
    } else {
        return refuse("the file holds " + std::to_string(left) + " bytes of flags, which is neither one nor two planes of " +
                      std::to_string(count) + " samples");
    }
    f.flags.resize(count);
    const std::uint8_t* low = bytes.data() + 4;
    for (std::size_t i = 0; i < count; ++i) f.flags[i] = low[i];
    if (f.high_layers) {
        const std::uint8_t* high = low + count;
        for (std::size_t i = 0; i < count; ++i) f.flags[i] = static_cast<std::uint16_t>(f.flags[i] | (high[i] << 8));
    }
    f.ok = true;
    return f;
}

GlobalBitwiseFile read_global_bitwise(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!read_file_bytes(path, bytes, error)) return refuse(error);
    GlobalBitwiseFile r = decode_global_bitwise(bytes);
    // Only parse errors need the path put in front; a failed read has already named it.
    if (!r.ok) r.error = path + ": " + r.error;
    return r;
}

}  // namespace vekt
