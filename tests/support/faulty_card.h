#pragma once
// A card image whose chosen sectors cannot be read: the image made on disk is served through a
// small FUSE file system run by the test itself (the kernel's FUSE protocol spoken directly over
// /dev/fuse, no library), as one file "card.img" opened for direct I/O. A read that touches a
// chosen sector fails with EIO, as a worn card's does; every other byte is the image's own. The
// program reads that file through its ordinary raw-volume code (open, pread).
//
// Mounting needs /dev/fuse and the right to mount (root); where either is missing `error()` says
// why and the test skips.
#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace vekt::testing {

class FaultyCard {
public:
    // Serves `image` as mount/card.img with the sectors of `bad` unreadable.
    FaultyCard(const std::string& image, std::set<std::int64_t> bad) : bad_(std::move(bad)) {
        mount_ = dir_.file("mount");
        ::mkdir(mount_.c_str(), 0755);
        backing_ = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (backing_ < 0 || ::fstat(backing_, &st) != 0) {
            error_ = "the image cannot be opened";
            return;
        }
        size_ = static_cast<std::uint64_t>(st.st_size);
        fuse_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fuse_ < 0) {
            error_ = std::string("/dev/fuse cannot be opened (") + std::strerror(errno) + ")";
            return;
        }
        const std::string options = "fd=" + std::to_string(fuse_) + ",rootmode=40000,user_id=" + std::to_string(::getuid()) +
                                    ",group_id=" + std::to_string(::getgid());
        if (::mount("vekt-faulty-card", mount_.c_str(), "fuse.vekt_faulty_card", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            error_ = std::string("a FUSE file system cannot be mounted here (") + std::strerror(errno) + ")";
            ::close(fuse_);
            fuse_ = -1;
            return;
        }
        mounted_ = true;
        server_ = std::thread([this] { serve(); });
    }
    ~FaultyCard() {
        if (mounted_ && ::umount2(mount_.c_str(), 0) != 0) ::umount2(mount_.c_str(), MNT_DETACH);
        // A detached mount still open somewhere keeps its connection: the server is told to end,
        // and closing /dev/fuse then ends the connection.
        stop_ = true;
        if (server_.joinable()) server_.join();
        if (fuse_ >= 0) ::close(fuse_);
        if (backing_ >= 0) ::close(backing_);
    }
    FaultyCard(const FaultyCard&) = delete;
    FaultyCard& operator=(const FaultyCard&) = delete;

    // Empty when the card is served; else why not.
    const std::string& error() const { return error_; }
    std::string path() const { return mount_ + "/card.img"; }
    // Reads the server refused.
    int refused() const { return refused_.load(); }

private:
    static constexpr std::uint64_t kRoot = FUSE_ROOT_ID, kFile = 2;

    void attr_of(std::uint64_t node, fuse_attr& a) const {
        std::memset(&a, 0, sizeof a);
        a.ino = node;
        a.nlink = 1;
        a.uid = ::getuid();
        a.gid = ::getgid();
        a.blksize = 512;
        if (node == kRoot) {
            a.mode = S_IFDIR | 0755;
            a.nlink = 2;
        } else {
            a.mode = S_IFREG | 0444;
            a.size = size_;
            a.blocks = (size_ + 511) / 512;
        }
    }

    void reply(std::uint64_t unique, int error, const void* data = nullptr, std::size_t n = 0) {
        std::vector<char> out(sizeof(fuse_out_header) + n);
        fuse_out_header h{};
        h.len = static_cast<std::uint32_t>(out.size());
        h.error = -error;
        h.unique = unique;
        std::memcpy(out.data(), &h, sizeof h);
        if (n > 0) std::memcpy(out.data() + sizeof h, data, n);
        [[maybe_unused]] const ssize_t w = ::write(fuse_, out.data(), out.size());
    }

    void serve() {
        std::vector<char> buf(std::size_t{1} << 21);
        for (;;) {
            pollfd p{fuse_, POLLIN, 0};
            const int ready = ::poll(&p, 1, 100);
            if (ready <= 0) {
                if (stop_) return;
                continue;
            }
            const ssize_t got = ::read(fuse_, buf.data(), buf.size());
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got < static_cast<ssize_t>(sizeof(fuse_in_header))) return;  // unmounted
            fuse_in_header in{};
            std::memcpy(&in, buf.data(), sizeof in);
            const char* arg = buf.data() + sizeof in;
            switch (in.opcode) {
                case FUSE_INIT: {
                    fuse_init_out o{};
                    o.major = FUSE_KERNEL_VERSION;
                    o.minor = FUSE_KERNEL_MINOR_VERSION;
                    o.max_readahead = 0;
                    o.max_write = 4096;
                    o.max_background = 1;
                    o.congestion_threshold = 1;
                    reply(in.unique, 0, &o, sizeof o);
                    break;
                }
                case FUSE_LOOKUP: {
                    if (in.nodeid != kRoot || std::string(arg) != "card.img") {
                        reply(in.unique, ENOENT);
                        break;
                    }
                    fuse_entry_out o{};
                    o.nodeid = kFile;
                    attr_of(kFile, o.attr);
                    reply(in.unique, 0, &o, sizeof o);
                    break;
                }
                case FUSE_GETATTR: {
                    fuse_attr_out o{};
                    attr_of(in.nodeid, o.attr);
                    reply(in.unique, 0, &o, sizeof o);
                    break;
                }
                case FUSE_OPEN: {
                    fuse_open_out o{};
                    o.fh = 1;
                    // Every read reaches the server with its own offset and size, past the cache.
                    o.open_flags = FOPEN_DIRECT_IO;
                    reply(in.unique, 0, &o, sizeof o);
                    break;
                }
                case FUSE_READ: {
                    fuse_read_in r{};
                    std::memcpy(&r, arg, sizeof r);
                    const std::uint64_t end = std::min<std::uint64_t>(r.offset + r.size, size_);
                    if (r.offset >= end) {
                        reply(in.unique, 0);
                        break;
                    }
                    const std::int64_t first = static_cast<std::int64_t>(r.offset / 512);
                    const std::int64_t last = static_cast<std::int64_t>((end - 1) / 512);
                    const auto hit = bad_.lower_bound(first);
                    if (hit != bad_.end() && *hit <= last) {
                        ++refused_;
                        reply(in.unique, EIO);
                        break;
                    }
                    std::vector<char> data(end - r.offset);
                    const ssize_t n = ::pread(backing_, data.data(), data.size(), static_cast<off_t>(r.offset));
                    if (n < 0) reply(in.unique, EIO);
                    else reply(in.unique, 0, data.data(), static_cast<std::size_t>(n));
                    break;
                }
                case FUSE_FLUSH:
                case FUSE_RELEASE:
                case FUSE_RELEASEDIR: reply(in.unique, 0); break;
                case FUSE_FORGET:
                case FUSE_BATCH_FORGET:
                case FUSE_INTERRUPT: break;  // no answer is awaited
                case FUSE_DESTROY: reply(in.unique, 0); return;
                default: reply(in.unique, ENOSYS); break;
            }
        }
    }

    TempDir dir_;
    std::string mount_;
    std::set<std::int64_t> bad_;
    int backing_ = -1, fuse_ = -1;
    std::uint64_t size_ = 0;
    bool mounted_ = false;
    std::string error_;
    std::thread server_;
    std::atomic<int> refused_{0};
    std::atomic<bool> stop_{false};
};

}  // namespace vekt::testing
