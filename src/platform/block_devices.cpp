// Removable block devices from sysfs.
#include "platform/block_devices.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace vekt {

namespace {

// A file that cannot be opened gives an empty string, which the callers treat as a missing
// attribute. Trailing blanks go because the text is compared and shown as it stands.
std::string first_line(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::string s;
    std::getline(in, s);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t')) s.pop_back();
    return s;
}

}  // namespace

std::vector<BlockDevice> SysBlockDevices::removable() {
    std::vector<BlockDevice> v;
    std::error_code ec;
    // With ec passed, a folder that cannot be opened gives an empty list instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator(sys_block_, ec)) {
        const std::filesystem::path dir = e.path();
        if (first_line(dir / "removable") != "1") continue;
        const std::string size = first_line(dir / "size");
        long long units = 0;
        // Skips a reader with no card in it, which reports size 0.
        if (size.empty() || std::sscanf(size.c_str(), "%lld", &units) != 1 || units <= 0) continue;
        BlockDevice d;
        d.path = (std::filesystem::path(dev_) / dir.filename()).string();
        d.model = first_line(dir / "device" / "model");
        // sysfs counts in 512-byte units whatever the device's own sector size: 62333952 units are
        // 31914983424 bytes, captioned as 31.9 GB.
        d.bytes = static_cast<std::int64_t>(units) * 512;
        v.push_back(std::move(d));
    }
    // Directory order is unspecified, so sorting keeps the list stable between calls.
    std::sort(v.begin(), v.end(), [](const BlockDevice& a, const BlockDevice& b) { return a.path < b.path; });
    return v;
}

std::string block_device_caption(const BlockDevice& d) {
    char size[32];
    std::snprintf(size, sizeof size, "%.1f GB", static_cast<double>(d.bytes) / 1e9);
    return d.path + (d.model.empty() ? std::string() : "  " + d.model) + "  (" + size + ")";
}

}  // namespace vekt
