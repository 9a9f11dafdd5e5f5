#pragma once
// Reading the binary files of the program (converted files, vekt containers): an owned FILE and
// sequential little-endian reads that never pass the end the caller gives.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vekt {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f != nullptr) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

inline File open_file(const std::string& path, const char* mode) { return File(std::fopen(path.c_str(), mode)); }

class LeReader {
public:
    // Reads from the current position of f; `size` is the byte count the reads may consume.
    LeReader(std::FILE* f, std::uint64_t size) : f_(f), size_(size) {}
    std::uint64_t remaining() const { return size_ - pos_; }
    std::uint64_t pos() const { return pos_; }
    bool read(void* dst, std::uint64_t n) {
        if (n > remaining()) return false;
        if (n != 0 && std::fread(dst, 1, static_cast<std::size_t>(n), f_) != n) return false;
        pos_ += n;
        return true;
    }
    bool i32(std::int32_t& v) {
        unsigned char b[4];
        if (!read(b, 4)) return false;
        v = static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                                      std::uint32_t(b[3]) << 24);
        return true;
    }
    bool f64(double& v) {
        unsigned char b[8];
        if (!read(b, 8)) return false;
        std::uint64_t u = 0;
        for (int k = 7; k >= 0; --k) u = (u << 8) | b[k];
        v = std::bit_cast<double>(u);
        return true;
    }
    // `len` bytes of text, refused when negative or longer than `max_len`.
    bool text(std::string& s, std::int32_t len, std::int32_t max_len) {
        if (len < 0 || len > max_len) return false;
        s.assign(static_cast<std::size_t>(len), '\0');
        return read(s.data(), static_cast<std::uint64_t>(len));
    }
    // A text preceded by its int32 length.
    bool counted_text(std::string& s, std::int32_t max_len) {
        std::int32_t len = 0;
        return i32(len) && text(s, len, max_len);
    }
    // n doubles into dst.
    bool doubles(double* dst, std::int64_t n) {
        std::vector<unsigned char> buf;
        constexpr std::int64_t chunk = 1 << 15;
        for (std::int64_t done = 0; done < n;) {
            const std::int64_t k = std::min(chunk, n - done);
            buf.resize(static_cast<std::size_t>(k) * 8);
            if (!read(buf.data(), buf.size())) return false;
            for (std::int64_t j = 0; j < k; ++j) {
                std::uint64_t u = 0;
                for (int b = 7; b >= 0; --b) u = (u << 8) | buf[static_cast<std::size_t>(8 * j + b)];
                dst[done + j] = std::bit_cast<double>(u);
            }
            done += k;
        }
        return true;
    }
    bool skip(std::uint64_t n) {
        if (n > remaining()) return false;
        if (std::fseek(f_, static_cast<long>(pos_ + n), SEEK_SET) != 0) return false;
        pos_ += n;
        return true;
    }

private:
    std::FILE* f_;
    std::uint64_t size_;
    std::uint64_t pos_ = 0;
};

}  // namespace vekt
