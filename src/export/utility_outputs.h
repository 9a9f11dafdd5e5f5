#pragma once
// The outputs of a file tool's run, written under temporary names beside their final ones and
// renamed into place together at the end, so a failed or stopped run leaves no partial output.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_errors.h"
#include "platform/fresh_file.h"

namespace vekt {

// Suffix of an output not yet complete.
inline constexpr const char* utility_part_suffix = ".vekt-part";

// The outputs of one run: each written under a temporary name in its own folder; `commit` renames
// them all into place, and whatever is not committed is removed when the run ends.
class UtilityOutputs {
public:
    ~UtilityOutputs() { discard(); }

    // Opens a new output; -1 (and `message` set) when it cannot be created. Whatever stood at the
    // temporary name is replaced, never written through.
    int create(const std::string& final_path) {
        const std::string part = final_path + utility_part_suffix;
        const int fd = create_fresh_file(part);
        if (fd < 0) {
            message = write_failure_message(final_path, errno);
            return -1;
        }
        files_.push_back({fd, part, final_path});
        return fd;
    }
    // Writes all of `n` bytes to the output `fd`. False (and `message` set) on failure.
    bool write(int fd, const char* from, std::size_t n) {
        std::size_t done = 0;
        while (done < n) {
            const ssize_t w = ::write(fd, from + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                message = write_failure_message(final_of(fd), w < 0 ? errno : ENOSPC);
                return false;
            }
            done += static_cast<std::size_t>(w);
        }
        return true;
    }
    bool write(int fd, const std::string& s) { return write(fd, s.data(), s.size()); }
    // Closes every output and renames it into place. False (and `message` set) when one fails;
    // the outputs not yet renamed are then removed.
    bool commit(std::vector<std::string>& written) {
        for (File& f : files_) {
            if (f.fd >= 0 && ::close(f.fd) != 0) {
                f.fd = -1;
                message = write_failure_message(f.final_path, errno);
                return false;
            }
            f.fd = -1;
        }
        for (File& f : files_) {
            if (::rename(f.part.c_str(), f.final_path.c_str()) != 0) {
                message = write_failure_message(f.final_path, errno);
                return false;
            }
            f.part.clear();
            written.push_back(f.final_path);
        }
        files_.clear();
        return true;
    }
    void discard() {
        for (File& f : files_) {
            if (f.fd >= 0) ::close(f.fd);
            if (!f.part.empty()) ::unlink(f.part.c_str());
        }
        files_.clear();
    }

    std::string message;

private:
    struct File {
        int fd;
        std::string part, final_path;
    };
    std::string final_of(int fd) const {
        for (const File& f : files_)
            if (f.fd == fd) return f.final_path;
        return {};
    }
    std::vector<File> files_;
};

}  // namespace vekt
