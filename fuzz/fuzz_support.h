#pragma once
// Shared by the fuzz targets: each input becomes a file in a private temporary folder, as a user's
// chosen file would be, and is read through the reader's own entry point.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_support.h"

namespace vekt::fuzz {

// One folder for the whole run; the file is overwritten by every input. Unless TMPDIR says
// otherwise it lies in memory where the system has a memory file system: truncating and writing
// a file on disk costs more than loading a tiny input.
inline const vekt::testing::TempDir& folder() {
    static const vekt::testing::TempDir dir = [] {
        std::error_code ec;
        if (std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm", ec)) {
            ::setenv("TMPDIR", "/dev/shm", 0);
        }
        return vekt::testing::TempDir();
    }();
    return dir;
}

// Written with one system call and no stream buffer: a tiny input costs what its bytes cost.
inline std::string write_input(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string path = folder().file(name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) __builtin_trap();
    for (std::size_t at = 0; at < size;) {
        const ssize_t n = ::write(fd, data + at, size - at);
        if (n <= 0) __builtin_trap();
        at += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return path;
}

// The input as the lines a user types into a column of boxes: split at '\n', at most `count`.
inline std::vector<std::string> typed_lines(const std::uint8_t* data, std::size_t size, std::size_t count) {
    std::vector<std::string> lines(count);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    for (std::size_t k = 0; k < count && at <= text.size(); ++k) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines[k] = std::string(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

}  // namespace vekt::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
