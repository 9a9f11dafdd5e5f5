#pragma once
// The converted data file (".raw"): the program's own binary form of logger data. "R", a variant
// letter, the sample count N, variant-specific header fields, then blocks of int32 values, one
// block per channel (for "M" and "F" one set of blocks per bookmark). All numbers little-endian.
//
//   S  plain sample range              V  range with its source file name
//   W  merged from several sources     G  like S plus six fly-wire channels
//   U  undersampled, extra channels    M  bookmarks        F  bookmarks with fly-wire channels
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vekt {

// `raw_type` of a variant letter: S 0, M 1, F 2, G 3, U 4, V 5, W 6; -1 for any other letter.
int raw_type_of(char letter);
char raw_letter_of(int raw_type);
// Channels held by the body blocks, in file order (per bookmark for "M" and "F").
std::span<const int> raw_body_channels(char letter);

struct RawSource {
    std::string name;
    std::int32_t samples = 0;
};

struct RawBookmark {
    std::int32_t enabled = 1;
    std::int32_t category = 0;  // 0..13
    std::int32_t order = 0;
    std::array<double, 4> colour{};  // red, green, blue, opacity, each 0..1
    std::int32_t samples = 0;        // n of the bookmark (read from the body)
};

struct RawFileHeader {
    char letter = 'S';
    std::int32_t count = 0;  // N
    std::string source_name;          // "V"
    std::vector<RawSource> sources;   // "W"
    std::array<std::string, 14> category_names{};        // "M", "F"
    std::vector<RawBookmark> bookmarks;                  // "M", "F"
    std::array<std::uint8_t, 42> category_colours{};     // "M", "F": RGB of the 14 categories
};

// A whole converted file in memory: header plus one vector per body channel holding N values
// (for "M" and "F" the bookmarks' samples one after another).
struct RawFileContent {
    RawFileHeader header;
    std::vector<std::vector<std::int32_t>> blocks;
};

// Longest source name, category name and bookmark count a reader accepts.
inline constexpr std::int32_t raw_max_name_length = 4096;
inline constexpr std::int32_t raw_max_sources = 100000;

// The bytes of a file before its body: "R", the letter, the counts and the variant's header
// fields (for "M" and "F" up to the first bookmark's n).
std::vector<char> raw_file_head(const RawFileHeader& header);

// Writes a complete file. False when it cannot be created or written.
bool write_raw_file(const std::string& path, const RawFileContent& content);

// Reads the header (for "M" and "F" also the per-bookmark sample counts, which sit in the body)
// and checks every count against the file size. On failure returns false with a message.
// `body_offset` is where the body starts (for "M"/"F": where the first bookmark's n starts).
bool read_raw_header(const std::string& path, RawFileHeader& header, std::uint64_t& body_offset, std::string& error);

// Reads a complete file. On failure returns false with a message naming the problem.
bool read_raw_file(const std::string& path, RawFileContent& content, std::string& error);

// Little-endian packing helpers shared by the writers.
class LeWriter {
public:
    explicit LeWriter(std::vector<char>& out) : out_(out) {}
    void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void i32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int k = 0; k < 4; ++k) out_.push_back(static_cast<char>((u >> (8 * k)) & 0xffu));
    }
    void f64(double v);
    void bytes(const std::string& s) { out_.insert(out_.end(), s.begin(), s.end()); }

private:
    std::vector<char>& out_;
};

}  // namespace vekt
