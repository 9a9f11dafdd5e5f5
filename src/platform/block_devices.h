#pragma once
// The removable block devices of a Linux machine, read from sysfs: each folder of /sys/block whose
// "removable" file says 1 and whose "size" (in 512-byte units) is not zero, with the model the
// device reports.
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace vekt {

class SysBlockDevices final : public BlockDevices {
public:
    // `sys_block` and `dev` are the folders to read and to name the devices in.
    explicit SysBlockDevices(std::string sys_block = "/sys/block", std::string dev = "/dev")
        : sys_block_(std::move(sys_block)), dev_(std::move(dev)) {}
    std::vector<BlockDevice> removable() override;

private:
    std::string sys_block_, dev_;
};

// "/dev/sdb  Card Reader  (31.9 GB)": a device as the card choice offers it.
std::string block_device_caption(const BlockDevice& d);

}  // namespace vekt
