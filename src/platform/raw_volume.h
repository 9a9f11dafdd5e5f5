#pragma once
// A card read as a raw volume: a block device or a disk-image file, opened read-only and read in
// whole 512-byte sectors at 64-bit positions. Nothing here ever writes to the card.
#include <cstdint>
#include <string>
#include <vector>

namespace vekt {

inline constexpr std::int64_t volume_sector_bytes = 512;

// Sectors of a volume, read by position. A read that reaches the end gives the sectors there are.
class SectorReader {
public:
    virtual ~SectorReader() = default;
    virtual std::int64_t sector_count() const = 0;
    // Reads up to `count` sectors from sector `first` into `to` (count x 512 bytes). The number of
    // whole sectors read: fewer than `count` at the end of the volume, -1 on a read error.
    virtual std::int64_t read(std::int64_t first, std::int64_t count, char* to) = 0;
    // Why the last read failed, in words the user reads.
    virtual std::string read_error() const = 0;
    // An image file's descriptor, from which sectors read unchanged may be copied by the kernel;
    // -1 when there is none (a device or sectors in memory).
    virtual int image_descriptor() const { return -1; }
};

// A block device or an image file.
class RawVolume final : public SectorReader {
public:
    RawVolume() = default;
    ~RawVolume() override;
    RawVolume(const RawVolume&) = delete;
    RawVolume& operator=(const RawVolume&) = delete;

    // Opens `path` for reading only. False with `open_error()` set when it cannot be read: a
    // missing file, a folder, a device the user may not read (naming the permission missing), the
    // disk the running system lives on.
    bool open(const std::string& path);
    void close();
    bool is_open() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    const std::string& open_error() const { return open_error_; }
    bool is_block_device() const { return block_; }

    std::int64_t sector_count() const override { return size_ / volume_sector_bytes; }
    std::int64_t size_bytes() const { return size_; }
    std::int64_t read(std::int64_t first, std::int64_t count, char* to) override;
    std::string read_error() const override { return read_error_; }
    int image_descriptor() const override { return block_ ? -1 : fd_; }

private:
    std::string path_;
    int fd_ = -1;
    bool block_ = false;
    std::int64_t size_ = 0;
    std::string open_error_, read_error_;
};

// Sectors held in memory (a span of bytes; a last partial sector is not part of the volume).
class MemoryVolume final : public SectorReader {
public:
    MemoryVolume(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::int64_t sector_count() const override { return static_cast<std::int64_t>(size_) / volume_sector_bytes; }
    std::int64_t read(std::int64_t first, std::int64_t count, char* to) override;
    std::string read_error() const override { return {}; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// The message for a device or image that could not be opened for reading (`error_number` from
// errno). A block device refused for want of permission names the group that may read it.
std::string volume_open_message(const std::string& path, int error_number);

// True when the block device `path` (a whole disk or a partition) holds the file system the
// running system was started from.
bool is_system_disk(const std::string& path);

}  // namespace vekt
