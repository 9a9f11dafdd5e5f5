#pragma once
// SD-card images made the way a card is: an MBR partition table written by sfdisk, a small FAT16
// file system made by mkfs.fat holding the logger's text file (copied in by mcopy), and the
// logger's sectors written past the file system by the test. Nothing here touches a real disk.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/logger_writer.h"
#include "support/test_support.h"

namespace vekt::testing {

// The partition made by `make_fat16_card`: sectors 2048 .. 2048 + 4400 - 1.
inline constexpr std::int64_t card_partition_start = 2048;
inline constexpr std::int64_t card_partition_sectors = 4400;

inline int run_shell(const std::string& command) { return std::system(command.c_str()); }

inline std::string shell_quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A card image of `total_sectors` zero sectors (a sparse file) with its partition table and FAT16
// file system from sector `start`. The empty string on success, else what failed.
inline std::string make_fat16_card(const TempDir& d, const std::string& image, std::int64_t total_sectors,
                                   std::int64_t start = card_partition_start) {
    {
        std::ofstream f(image, std::ios::binary);
    }
    if (::truncate(image.c_str(), static_cast<off_t>(total_sectors * 512)) != 0) return "truncate";
    const std::string part = d.file("partition.img"), note = d.file("LOG.TXT");
    {
        std::ofstream t(note, std::ios::binary);
        t << "Logger started\r\nRecording written to the card sectors\r\n";
    }
    const std::string q = shell_quote(image), p = shell_quote(part);
    if (run_shell("printf 'label: dos\\nstart=" + std::to_string(start) + ", size=" +
                  std::to_string(card_partition_sectors) + ", type=6\\n' | sfdisk -q --no-reread --no-tell-kernel " + q +
                  " >/dev/null 2>&1") != 0)
        return "sfdisk";
    if (run_shell("mkfs.fat -F 16 -s 1 -C " + p + " " + std::to_string(card_partition_sectors / 2) + " >/dev/null 2>&1") != 0)
        return "mkfs.fat";
    if (run_shell("mcopy -i " + p + " " + shell_quote(note) + " ::LOG.TXT") != 0) return "mcopy";
    if (run_shell("dd if=" + p + " of=" + q + " bs=512 seek=" + std::to_string(start) +
                  " conv=notrunc status=none") != 0)
        return "dd";
    std::remove(part.c_str());
    std::remove(note.c_str());
    return {};
}

// Writes `bytes` (whole sectors) into the image from sector `first` on.
inline void put_card_sectors(const std::string& image, std::int64_t first, const std::vector<std::uint8_t>& bytes) {
    std::fstream f(image, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(first * 512));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> card_sector(char fill, std::uint8_t m10, std::uint8_t m11) {
    std::vector<std::uint8_t> s(512, static_cast<std::uint8_t>(fill));
    s[10] = m10;
    s[11] = m11;
    return s;
}

// A logger's header sector as the card holds it: the sector file's two header sectors in one (the
// first sector's fields up to byte 400, the second's from there: calibration words and structure
// code), beginning with `signature` ("kruv" in any case).
inline std::vector<std::uint8_t> card_header_of(const fixtures::LoggerFixture& fx, const std::string& signature) {
    std::vector<std::uint8_t> h(fx.bytes.begin(), fx.bytes.begin() + 512);
    std::copy(fx.bytes.begin() + 512 + 400, fx.bytes.begin() + 1024, h.begin() + 400);
    for (std::size_t k = 0; k < signature.size(); ++k) h[k] = static_cast<std::uint8_t>(signature[k]);
    return h;
}

// The data sectors of a fixture (every unit after the two header sectors, its end unit included).
inline std::vector<std::uint8_t> data_sectors_of_fixture(const fixtures::LoggerFixture& fx) {
    return std::vector<std::uint8_t>(fx.bytes.begin() + 1024, fx.bytes.end());
}

// A newer logger's recording at sector `h`: the header, the 'T','T' sector right after it, one
// sector of settings, then the data sectors of `fx`.
inline void put_guided_recording(const std::string& image, std::int64_t h, const fixtures::LoggerFixture& fx,
                                 const std::string& signature) {
    put_card_sectors(image, h, card_header_of(fx, signature));
    put_card_sectors(image, h + 1, card_sector(' ', 'T', 'T'));
    put_card_sectors(image, h + 2, card_sector('s', 0, 0));
    put_card_sectors(image, h + 3, data_sectors_of_fixture(fx));
}

// Byte-for-byte comparison with cmp(1): true when the files are equal.
inline bool same_by_cmp(const std::string& a, const std::string& b) {
    return run_shell("cmp -s " + shell_quote(a) + " " + shell_quote(b)) == 0;
}

// `count` sectors of `image` from sector `skip` appended to `out` by dd(1).
inline bool dd_append(const std::string& image, std::int64_t skip, std::int64_t count, const std::string& out) {
    return run_shell("dd if=" + shell_quote(image) + " bs=512 skip=" + std::to_string(skip) + " count=" +
                     std::to_string(count) + " status=none >> " + shell_quote(out)) == 0;
}

}  // namespace vekt::testing
