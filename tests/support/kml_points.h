#pragma once
// The points of the LINESTRING Z lines of a KML file as GDAL's ogrinfo reads them, so the tests
// check our KML with a reader that is not ours.
#include <array>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vekt::testing {

// std::nullopt when ogrinfo (gdal-bin) is not installed; an empty list when it cannot read the file.
inline std::optional<std::vector<std::array<double, 3>>> kml_line_points(const std::string& kml) {
    if (std::system("command -v ogrinfo > /dev/null 2>&1") != 0) return std::nullopt;
    const std::string out = kml + ".txt";
    std::vector<std::array<double, 3>> line;
    if (std::system(("ogrinfo -ro -al -geom=ISO_WKT '" + kml + "' > '" + out + "' 2>&1").c_str()) != 0) return line;
    std::ifstream info(out);
    for (std::string l; std::getline(info, l);) {
        const auto at = l.find("LINESTRING Z (");
        if (at == std::string::npos) continue;
        const std::string body = l.substr(at + 14);
        std::stringstream points(body.substr(0, body.find(')')));
        for (std::string p; std::getline(points, p, ',');) {
            std::array<double, 3> q{};
            std::istringstream(p) >> q[0] >> q[1] >> q[2];
            line.push_back(q);
        }
    }
    return line;
}

}  // namespace vekt::testing
