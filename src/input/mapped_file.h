#pragma once
// A read-only view of a whole file, mapped into memory. The header pass walks files of several
// gigabytes; mapping lets it read them at memory speed without one read call per record, and
// every access is checked against size() by the callers. Small files are read into a buffer of
// exactly their size instead: mapping and unmapping cost more than copying a few kilobytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vekt {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Files of at most this many bytes are read, not mapped.
    static constexpr std::int64_t small_file_bytes = 64 * 1024;

    // False when the file cannot be opened, mapped or read. An empty file opens with size 0.
    bool open(const std::string& path);
    void close();
    bool is_open() const { return open_; }
    // The system's error number of the last failed open (0 after a successful one).
    int error() const { return error_; }
    const std::uint8_t* data() const { return data_; }
    std::int64_t size() const { return size_; }
    // Copies [offset, offset + length) into `out` with positioned reads; false on a read error.
    // Long sequential passes use this: the kernel's copy streams through the page cache faster
    // than touching scattered mapped pages one by one.
    bool read(std::int64_t offset, std::int64_t length, std::uint8_t* out) const;
    // Lets go of the mapped pages that lie wholly inside [offset, offset + length): the process no
    // longer holds them (the file's bytes stay in the system's cache, and reading them again maps
    // them again). Nothing for a file read into memory.
    void release_pages(std::int64_t offset, std::int64_t length) const;
    // True when [offset, offset + length) lies inside the file.
    bool has(std::int64_t offset, std::int64_t length) const {
        return offset >= 0 && length >= 0 && offset <= size_ && length <= size_ - offset;
    }

private:
    const std::uint8_t* data_ = nullptr;
    std::int64_t size_ = 0;
    bool open_ = false;
    bool mapped_ = false;
    int fd_ = -1;
    int error_ = 0;
    std::vector<std::uint8_t> small_;  // the whole of a small file

};

}  // namespace vekt
