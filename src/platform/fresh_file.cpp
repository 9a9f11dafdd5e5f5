// Fresh output files on Linux: open(2) with O_EXCL | O_NOFOLLOW after unlinking whatever stands
// at the name (unlink removes a link itself, never what it points at).
#include "platform/fresh_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vekt {

// Tries an exclusive create first and removes an existing entry only when that fails with EEXIST,
// up to eight times. Any other error goes straight back to the caller with errno intact.
int create_fresh_file(const std::string& path) {
    // Someone who keeps putting an entry back between our unlink and our open wins only a
    // refusal, never a write through their entry.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
        struct stat st {};
        // lstat looks at the entry itself, so a link to a folder counts as a link and is unlinked
        // below.
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return -1;
        }
        // ENOENT means the entry has vanished meanwhile, which is as good as removing it.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
    }
    errno = EEXIST;
    return -1;
}

std::FILE* fopen_fresh_file(const std::string& path) {
    const int fd = create_fresh_file(path);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "wb");
    if (f == nullptr) {
        // close and unlink may overwrite errno, so the reason fdopen failed is kept across them.
        const int e = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = e;
    }
    return f;
}

int commit_part(const std::string& path, const char* suffix) {
    const std::string part = part_path(path, suffix);
    // The part file lies in the same folder, so rename swaps it in as one step and readers see
    // either the old file or the whole new one.
    if (::rename(part.c_str(), path.c_str()) == 0) return 0;
    const int error = errno;
    ::unlink(part.c_str());
    return error;
}

void discard_part(const std::string& path, const char* suffix) { ::unlink(part_path(path, suffix).c_str()); }

int replace_file_contents(const std::string& path, std::string_view bytes, const char* suffix) {
    // All writing goes to the part file, so a failure at any step before the rename leaves the
    // contents at path as they were.
    const std::string part = part_path(path, suffix);
    const int fd = create_fresh_file(part);
    if (fd < 0) return errno;
    int error = 0;
    // write may take fewer bytes than offered, so the loop goes on from done; an interrupted call
    // is repeated.
    for (std::size_t done = 0; done < bytes.size() && error == 0;) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        // A write of zero bytes sets no errno, so it is reported as a full disk rather than
        // looping forever.
        if (w <= 0) error = w < 0 ? errno : ENOSPC;
        else done += static_cast<std::size_t>(w);
    }
    // close can report a late write error; an earlier error takes precedence.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(part.c_str());
        return error;
    }
    return commit_part(path, suffix);
}

// A write buffer of 64 kB over a descriptor.
class FreshFileStream::Buffer final : public std::streambuf {
public:
    Buffer() : space_(std::size_t{1} << 16) { setp(space_.data(), space_.data() + space_.size()); }
    ~Buffer() override { close(); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    bool open(const std::string& path) {
        close();
        fd_ = create_fresh_file(path);
        return fd_ >= 0;
    }
    bool is_open() const { return fd_ >= 0; }
    bool close() {
        // Closing twice is harmless, which lets close, open and the destructor all call this.
        if (fd_ < 0) return true;
        bool ok = drain();
        if (::close(fd_) != 0) ok = false;
        fd_ = -1;
        return ok;
    }

protected:
    // Called when the buffer is full: empties it, then stores the character that did not fit. An
    // eof argument only flushes.
    int_type overflow(int_type c) override {
        if (!drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain() {
        const char* p = pbase();
        const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
        // Resets the write position before writing; p and n still describe the pending bytes,
        // which stay in space_. After a failed write the rest is dropped, and the false result is
        // what tells the stream.
        setp(space_.data(), space_.data() + space_.size());
        if (fd_ < 0) return n == 0;
        for (std::size_t done = 0; done < n;) {
            const ssize_t w = ::write(fd_, p + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += static_cast<std::size_t>(w);
        }
        return true;
    }

    std::vector<char> space_;
    int fd_ = -1;
};

// The ostream base is built before buf_ exists, so it starts with no buffer; rdbuf then attaches
// the real one and clears the error state.
FreshFileStream::FreshFileStream() : std::ostream(nullptr), buf_(std::make_unique<Buffer>()) { rdbuf(buf_.get()); }

// Flushes what is left, but the result is lost here; a writer that needs it calls close and checks
// the stream first.
FreshFileStream::~FreshFileStream() { buf_->close(); }

bool FreshFileStream::open(const std::string& path) {
    // Clears the state left by an earlier file, so a failure there must be read before reopening.
    clear();
    if (!buf_->open(path)) setstate(std::ios::failbit);
    return buf_->is_open();
}

bool FreshFileStream::is_open() const { return buf_->is_open(); }

void FreshFileStream::close() {
    if (!buf_->close()) setstate(std::ios::failbit);
}

}  // namespace vekt
