#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace vekt::testing {

inline void put_int32_le(std::vector<std::uint8_t>& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(u >> (8 * k)));
}

// A marked-events file as the workbench reads it: int32 samples, int32 labels (9), each label as
// int32 length and its bytes ("ME-1" .. "ME-9"), then one byte per sample.
inline void write_gme(const std::string& path, const std::vector<std::uint8_t>& values) {
    std::vector<std::uint8_t> b;
    put_int32_le(b, static_cast<std::int32_t>(values.size()));
    put_int32_le(b, 9);
    for (int k = 1; k <= 9; ++k) {
        const std::string l = "ME-" + std::to_string(k);
        put_int32_le(b, static_cast<std::int32_t>(l.size()));
        b.insert(b.end(), l.begin(), l.end());
    }
    b.insert(b.end(), values.begin(), values.end());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

}  // namespace vekt::testing
