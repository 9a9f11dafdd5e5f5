/*
 * Gives read access to one regular file through a memory mapping or, for a small one, a private
 * buffer, with the same data pointer and size either way. The descriptor stays open as long as the
 * file does, because positioned reads use it. Opening again or closing ends the validity of a
 * pointer handed out before.
 */
#include "input/mapped_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vekt {

MappedFile::~MappedFile() { close(); }

bool MappedFile::open(const std::string& path) {
    close();
    error_ = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    struct stat st {};
    const bool stated = ::fstat(fd, &st) == 0;
    if (!stated || !S_ISREG(st.st_mode)) {
        // Only plain files are read: a folder chosen as a file says so.
        error_ = !stated ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return false;
    }
    size_ = static_cast<std::int64_t>(st.st_size);
    // From here the object owns the descriptor, so the failure paths below call close() rather
    // than ::close(fd).
    fd_ = fd;
    if (size_ > 0 && size_ <= small_file_bytes) {
        small_.resize(static_cast<std::size_t>(size_));
        // A pread that returns 0 because the file has shrunk leaves errno alone; clearing it first
        // lets that case be reported as EIO instead of a stale number.
        errno = 0;
        if (!read(0, size_, small_.data())) {
            error_ = errno != 0 ? errno : EIO;
            close();
            return false;
        }
        data_ = small_.data();
    } else if (size_ > 0) {
        void* p = ::mmap(nullptr, static_cast<std::size_t>(size_), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            error_ = errno;
            close();
            return false;
        }
        ::madvise(p, static_cast<std::size_t>(size_), MADV_SEQUENTIAL);
        data_ = static_cast<const std::uint8_t*>(p);
        mapped_ = true;
    }
    open_ = true;
    return true;
}

bool MappedFile::read(std::int64_t offset, std::int64_t length, std::uint8_t* out) const {
    if (!has(offset, length)) return false;
    while (length > 0) {
        const ssize_t got = ::pread(fd_, out, static_cast<std::size_t>(length), static_cast<off_t>(offset));
        if (got <= 0) return false;
        out += got;
        offset += got;
        length -= got;
    }
    return true;
}

void MappedFile::release_pages(std::int64_t offset, std::int64_t length) const {
    if (!mapped_ || !has(offset, length) || length <= 0) return;
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0) return;
    // Rounds the start up and the end down to whole pages: with 4096-byte pages, offset 1000 and
    // length 10000 release only bytes 4096 to 8191.
    const std::int64_t from = (offset + page - 1) / page * page;
    const std::int64_t to = (offset + length) / page * page;
    if (to <= from) return;
    ::madvise(const_cast<std::uint8_t*>(data_) + from, static_cast<std::size_t>(to - from), MADV_DONTNEED);
}

// Can be called repeatedly, and leaves error_ alone so that a failed open can still be explained.
void MappedFile::close() {
    if (mapped_) ::munmap(const_cast<std::uint8_t*>(data_), static_cast<std::size_t>(size_));
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    data_ = nullptr;
    size_ = 0;
    open_ = false;
    mapped_ = false;
    small_ = {};
}

}  // namespace vekt
