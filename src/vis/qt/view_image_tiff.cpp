#include "vis/qt/view_image_tiff.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

namespace vekt {

bool write_view_image_tiff(const std::string& path, const std::vector<std::uint8_t>& bgr, int W, int H) {
    if (W <= 0 || H <= 0 || bgr.size() != static_cast<std::size_t>(W) * static_cast<std::size_t>(H) * 3) return false;
    // The Mat only views the buffer: step = 3 W bytes, no row padding.
    const cv::Mat image(H, W, CV_8UC3, const_cast<std::uint8_t*>(bgr.data()), static_cast<std::size_t>(W) * 3);
    try {
        return cv::imwrite(path, image);
    } catch (const cv::Exception&) {
        return false;
    }
}

}  // namespace vekt
