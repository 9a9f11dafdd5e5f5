#pragma once
// Shared by the fuzz targets: each input becomes a file in a private temporary folder, as a user's
// chosen file would be, and is read through the reader's own entry point.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "support/test_support.h"

namespace vekt::fuzz {

// One folder for the whole run; the file is overwritten by every input.
inline const vekt::testing::TempDir& folder() {
    static const vekt::testing::TempDir dir;
    return dir;
}

inline std::string write_input(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string path = folder().file(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

}  // namespace vekt::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
