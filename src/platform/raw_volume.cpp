// Read-only raw volumes on Linux: open(2) with O_RDONLY and pread(2) at 64-bit offsets; the size
// of a block device comes from the BLKGETSIZE64 request, that of an image from its length.
#include "platform/raw_volume.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/file_errors.h"

namespace vekt {

namespace {

// The sysfs folder of a block device number ("/sys/dev/block/M:m" resolved), "" when unknown.
std::string sysfs_of(dev_t d) {
    // The error_code overload makes a device number without a sysfs entry yield an empty string
    // instead of an exception.
    std::error_code ec;
    const std::filesystem::path link =
        "/sys/dev/block/" + std::to_string(major(d)) + ":" + std::to_string(minor(d));
    const std::filesystem::path p = std::filesystem::canonical(link, ec);
    return ec ? std::string() : p.string();
}

}  // namespace

std::string volume_open_message(const std::string& path, int error_number) {
    struct stat st {};
    // The caller's errno arrives by value, so this stat may overwrite errno without changing the
    // reason reported.
    const bool block = ::stat(path.c_str(), &st) == 0 && S_ISBLK(st.st_mode);
    if ((error_number == EACCES || error_number == EPERM) && block) {
        std::string group;
        // A group id with no entry gives null; the name then stays empty and the message leaves
        // out the group advice.
        if (const struct group* g = ::getgrgid(st.st_gid)) group = g->gr_name;
        return "Unable to read the SD card " + path + " (" + system_reason(error_number) +
               "): reading a card needs read permission on the device" +
               (group.empty() ? std::string(".") : ", given to members of the group \"" + group + "\" (add your user to it, then log in again).");
    }
    if (error_number == EISDIR) return "Unable to read " + path + ": it is a folder, not an SD card or a disk-image file.";
    return "Unable to read the SD card " + path + " (" + system_reason(error_number) + ").";
}

bool is_system_disk(const std::string& path) {
    struct stat dev {}, root {};
    if (::stat(path.c_str(), &dev) != 0 || !S_ISBLK(dev.st_mode) || ::stat("/", &root) != 0) return false;
    // st_rdev is the device the node stands for, st_dev the one holding "/"; they match when the
    // path is the root partition itself.
    if (dev.st_rdev == root.st_dev) return true;
    // With "/" on sda1 and the path naming sda, the folders end in block/sda and block/sda/sda1,
    // so the prefix matches; the added slash keeps sda from matching sdaa.
    const std::string disk = sysfs_of(dev.st_rdev), system = sysfs_of(root.st_dev);
    if (disk.empty() || system.empty()) return false;
    // A partition's folder lies inside its disk's folder.
    return system == disk || system.rfind(disk + "/", 0) == 0;
}

RawVolume::~RawVolume() { close(); }

void RawVolume::close() {
    // Resetting fd_ to -1 lets close run repeatedly, as open and the destructor both call it.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
    block_ = false;
}

bool RawVolume::open(const std::string& path) {
    // A failed reopen leaves the volume closed, because fd_ is assigned only after every check has
    // passed.
    close();
    path_ = path;
    open_error_.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        open_error_ = volume_open_message(path, errno);
        return false;
    }
    // Opening a folder with O_RDONLY would succeed, so it is refused here under EISDIR, which
    // selects the folder message.
    if (S_ISDIR(st.st_mode)) {
        open_error_ = volume_open_message(path, EISDIR);
        return false;
    }
    if (S_ISBLK(st.st_mode) && is_system_disk(path)) {
        open_error_ = "That's your system disk (" + path + ") - no Quilmar data will be found there";
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        open_error_ = volume_open_message(path, errno);
        return false;
    }
    // Type and size are taken from the descriptor, since the path may name something else by now.
    if (::fstat(fd, &st) != 0) {
        // The message is built before the descriptor is closed, as close may change errno.
        open_error_ = volume_open_message(path, errno);
        ::close(fd);
        return false;
    }
    block_ = S_ISBLK(st.st_mode);
    if (block_) {
        // stat reports no usable length for a block device, so the driver is asked for its bytes.
        std::uint64_t bytes = 0;
        if (::ioctl(fd, BLKGETSIZE64, &bytes) != 0) {
            open_error_ = volume_open_message(path, errno);
            ::close(fd);
            return false;
        }
        size_ = static_cast<std::int64_t>(bytes);
    } else if (S_ISREG(st.st_mode)) {
        size_ = static_cast<std::int64_t>(st.st_size);
    } else {
        open_error_ = "Unable to read " + path + ": it is neither a block device nor a disk-image file.";
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

std::int64_t RawVolume::read(std::int64_t first, std::int64_t count, char* to) {
    read_error_.clear();
    if (fd_ < 0) {
        read_error_ = "the card is not open";
        return -1;
    }
    const std::int64_t total = sector_count();
    if (first < 0 || count <= 0 || first >= total) return 0;
    // With 1000 sectors, a request for 20 from 990 is cut to 10, or 5120 bytes.
    count = std::min(count, total - first);
    const std::int64_t want = count * volume_sector_bytes;
    std::int64_t done = 0;
    while (done < want) {
        // pread may return less than asked, so each pass resumes at byte done.
        const ssize_t r = ::pread(fd_, to + done, static_cast<std::size_t>(want - done),
                                  static_cast<off_t>(first * volume_sector_bytes + done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            read_error_ = system_reason(errno);
            return -1;
        }
        if (r == 0) break;  // the image was shortened while it was read
        done += r;
    }
    // Only whole sectors count: 1300 bytes read give 2, and the remaining 276 bytes in the buffer
    // are not reported.
    return done / volume_sector_bytes;
}

std::int64_t MemoryVolume::read(std::int64_t first, std::int64_t count, char* to) {
    const std::int64_t total = sector_count();
    if (first < 0 || count <= 0 || first >= total) return 0;
    // This limit keeps memcpy inside the span, whose trailing partial sector sector_count has
    // already left out.
    count = std::min(count, total - first);
    std::memcpy(to, data_ + first * volume_sector_bytes, static_cast<std::size_t>(count * volume_sector_bytes));
    return count;
}

}  // namespace vekt
