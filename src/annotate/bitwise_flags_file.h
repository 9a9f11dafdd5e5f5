#pragma once
// The whole-file bitwise flags file (".gbw"): the 16 flag layers of every sample. Binary,
// little-endian:
//     int32 N        samples of the file
//     N bytes        layers 1..8 of each sample (bits 0..7)
//     N bytes        layers 9..16 of each sample (bits 8..15)
// Files that end after the first N bytes hold layers 1..8 only (layers 9..16 read as 0); a
// reader that knows only that form reads the first plane of a full file the same way.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vekt {

// The bytes of a ".gbw" file; empty when the flags do not fit a 32-bit count.
std::vector<std::uint8_t> encode_global_bitwise(std::span<const std::uint16_t> flags);
// Writes the file (replacing it). False with `error` set when it cannot be written.
bool write_global_bitwise(const std::string& path, std::span<const std::uint16_t> flags, std::string& error);

struct GlobalBitwiseFile {
    bool ok = false;
    std::string error;        // why the file was refused
    bool high_layers = false;  // the file holds layers 9..16 too
    std::vector<std::uint16_t> flags;
};

// Parses the bytes of a file. The count is checked against the bytes there before anything is
// allocated; bytes after the second plane are ignored.
GlobalBitwiseFile decode_global_bitwise(std::span<const std::uint8_t> bytes);
GlobalBitwiseFile read_global_bitwise(const std::string& path);

// The whole file as bytes; false with `error` naming the file when it cannot be read.
bool read_file_bytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);
// Writes `bytes` as the whole file; false with `error` naming the file.
bool write_file_bytes(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace vekt
