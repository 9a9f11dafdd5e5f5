#pragma once
// The bookmark file (".bmk") and its listing (".txt").
//
// ".bmk", binary, little-endian, N bookmarks:
//     int32 N, int32 split size at saving (read back, not used)
//     N x (int32 start, int32 stop)             whole-file samples, inclusive
//     N x (int32 enabled, category, order)
//     N x (double red, green, blue, fourth)     0..1
//     14 x uint8 name length, then the 14 names' bytes, no separators
//     42 x uint8 category colours (red, green, blue per category)
// Names longer than 255 bytes are cut to 255 on saving, so the length byte always tells the truth.
//
// Listing ".txt", tab-separated, CR LF: "BM number", "BM start", "BM stop", "Category", then one
// line per bookmark (number from 1, start, stop, category name).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "annotate/bookmark_table.h"

namespace vekt {

inline constexpr std::size_t bookmark_name_max_bytes = 255;

// The bytes of a ".bmk" file. Empty with `error` set when a sample number does not fit the
// file's 32-bit fields.
std::vector<std::uint8_t> encode_bookmark_file(const BookmarkTable& t, std::int64_t split_size, std::string& error);
std::string bookmark_listing_text(const BookmarkTable& t);

struct BookmarkFileContent {
    bool ok = false;
    std::string error;  // names the problem when the file is refused
    std::int32_t stored_split_size = 0;
    std::vector<Bookmark> bookmarks;
    std::array<std::string, bookmark_category_total> names;
    std::array<std::array<int, 3>, bookmark_category_total> colours{};
};

// Every count is checked against the bytes present and `max_bookmarks` before anything is
// allocated; categories outside 0..13, negative samples and stop < start refuse the file.
BookmarkFileContent decode_bookmark_file(std::span<const std::uint8_t> bytes, std::int64_t max_bookmarks);

// Reads a whole small file (at most `limit` bytes). False with `error` set otherwise.
bool read_small_file(const std::string& path, std::uint64_t limit, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace vekt
