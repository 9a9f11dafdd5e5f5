#pragma once
// Writes a captured view image (BGR, top row first, rows packed) as a TIFF picture.
#include <cstdint>
#include <string>
#include <vector>

namespace vekt {

// False when the buffer does not hold W x H pixels or the file cannot be written.
bool write_view_image_tiff(const std::string& path, const std::vector<std::uint8_t>& bgr, int W, int H);

}  // namespace vekt
