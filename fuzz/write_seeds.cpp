// Writes the seed folders of the fuzz targets from the test fixtures: one folder per target under
// the folder named on the command line, each file one input in the target's own framing.
#include <array>
#include <utility>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "annotate/bitwise_flags_file.h"
#include "annotate/bookmark_file.h"
#include "annotate/global_marked_events.h"
#include "channels/grm_file.h"
#include "export/gps_export.h"
#include "export/tdo_file.h"
#include "vis/cascade.h"
#include "input/gps_fixes.h"
#include "export/link_messages.h"
#include "input/raw_file.h"
#include "colours2d/colour_scheme.h"
#include "fixtures/colour_map_files.h"
#include "fixtures/cyto_models.h"
#include "fixtures/file_kind_writers.h"
#include "fixtures/logger_writer.h"
#include "fixtures/wav_writer.h"
#include "fixtures/serial_lines.h"
#include "fuzz_entries.h"
#include "app/shell/resolution_template.h"
#include "annotate/rules/rule_files.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps each "\r\n" and zero byte as written. A file that cannot be opened gives an
// empty string rather than an error.
std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the target's folder on first use, so no caller has to. A seed of the same name is
// replaced, so the names within one target's folder must differ.
void put(const fs::path& dir, const std::string& name, const std::string& bytes) {
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << bytes;
}

// Index of a chooser entry in the fuzz targets' table.
std::size_t entry_index(int entry) {
    for (std::size_t k = 0; k < vekt::fuzz::kChooserEntries.size(); ++k)
        if (vekt::fuzz::kChooserEntries[k].entry == entry) return k;
    // An entry missing from the table gets index 0, the same as the table's first entry.
    return 0;
}

// A seed of the header-pass and whole-load targets: the chooser byte, for the whole load also the
// split size byte, then the file.
void put_chosen(const fs::path& root, const std::string& name, int entry, bool yes, const std::string& file) {
    // The yes flag becomes part of the chooser byte; whole_load_fuzz.cpp reads its top bit as the
    // default answer to the prompts.
    const auto b = static_cast<char>(vekt::fuzz::chooser_byte(entry_index(entry), yes));
    put(root / "header_pass", name, std::string{b} + file);
    // The braces make a string of two bytes, b and 7, not a repeat count. The whole-load target
    // turns the 7 into a split size of 1 + 7 % 200 = 8.
    put(root / "whole_load", name, std::string{b, 7} + file);
}

// Maps the extension a logger fixture reports to the chooser entry that opens it; an extension not
// tested for here counts as ".txt".
int logger_entry(const std::string& extension) {
    using namespace vekt::testing;
    if (extension == ".cap") return entry_cap;
    if (extension == ".cat") return entry_cat;
    if (extension == ".orv") return entry_orv;
    if (extension == ".ksa") return entry_ksa;
    return entry_txt;
}

// The bookmark, ethogram, heart-rate, flag, rotation and GPS files, each written by the program's
// own writer where it has one.
void put_annotation_seeds(const fs::path& root) {
    vekt::BookmarkTable bookmarks;
    for (int k = 0; k < 4; ++k) {
        vekt::Bookmark b;
        // Bookmark k starts at 100 * k and is 40 + k long, so the last one runs from 300 to 343;
        // the odd ones are enabled. The records thus differ from each other, and a field read from
        // the wrong place shows.
        b.start = 100 * k;
        b.stop = 100 * k + 40 + k;
        b.category = (3 * k) % vekt::bookmark_category_total;
        b.enabled = k % 2;
        bookmarks.add(b);
    }
    bookmarks.categories[2].name = "walking";
    std::string error;
    const auto bmk = vekt::encode_bookmark_file(bookmarks, 1000000, error);
    put(root / "bookmark_file", "four", std::string(bmk.begin(), bmk.end()));
    const auto none = vekt::encode_bookmark_file(vekt::BookmarkTable{}, 400, error);
    put(root / "bookmark_file", "empty", std::string(none.begin(), none.end()));

    // Ethograms (first byte even) and heart rates (odd) on the target's clock: 23:55:00 on
    // 14 March 2024, 10 samples a second.
    std::string head = "Ethogram,exported\r\n";
    // With the title line before and the two unused lines after, the head is 1 + 14 + 2 = 17
    // lines. The semicolons seed keeps the same count with one line and 16 line feeds, so a change
    // to one needs a change to the other.
    for (int k = 0; k < 14; ++k) head += "Behaviour " + std::to_string(k + 1) + ",x," + std::to_string(k * 10) + ",7,200\r\n";
    head += "unused\r\nunused\r\n";
    put(root / "ethogram", "samples", std::string{20} + head + "999,1,10,3\r\n999,20,300,14\r\n999,3990,4000,1\r\n");
    // On the target's clock 23:55:10 is 10 s or 100 samples after the start, 23:59:59 is 299 s or
    // 2990 samples, and 00:00:30 on the next day is 330 s or 3300 samples, so the rows lie on both
    // sides of midnight.
    put(root / "ethogram", "dated",
        std::string{8} + head + "14,3,2024,23,55,10,5,2,0.5,0\r\n14,3,2024,23,59,59,3,4,0,25\r\n15,3,2024,0,0,30,1000,1,0.25,0\r\n");
    put(root / "ethogram", "semicolons", std::string{2} + "a;b\r\n" + std::string(16, '\n') + "999;5;6;1\r\n");
    // The last row, 00:01:00 on the next day, is 360 s or 3600 samples after the start, so the
    // heart rates cross midnight too.
    put(root / "ethogram", "heart",
        std::string{1} + "day,month,year,hour,minute,second,x,hr\r\n14,3,2024,23,55,0,0.0,61\r\n"
                         "14,3,2024,23,59,59,0.0,75\r\n15,3,2024,0,1,0,0.0,140\r\n");

    std::vector<std::uint16_t> flags(40);
    // The product is taken before the shift, and the cast keeps its bits 7 to 22, which spreads
    // the flags over both bytes: i = 1 gives 20737779, cut to 28403.
    for (std::size_t i = 0; i < flags.size(); ++i) flags[i] = static_cast<std::uint16_t>(i * 2654435761u >> 7);
    const auto gbw = vekt::encode_global_bitwise(flags);
    put(root / "bitwise_flags", "full", std::string(gbw.begin(), gbw.end()));
    // Stops after 4 + 40 = 44 bytes, which past the first four leaves one byte for each of the 40
    // flags, though a flag is 16 bits wide.
    put(root / "bitwise_flags", "low", std::string(gbw.begin(), gbw.begin() + 4 + 40));

    const std::vector<vekt::RotationDefinition> rotations{{90, 0, -45.5, "tilted"}, {0.000001, 180, 0, ""}};
    // The assignment and the marks have six entries each, and the two nonzero assignments, 1 and
    // 2, stay within the number of rotations defined.
    std::vector<float> assignment(6, 0.0f);
    assignment[1] = 1;
    assignment[4] = 2;
    const std::vector<std::uint8_t> marks{0, 3, 0, 0, 255, 1};
    const auto grm = vekt::write_grm(rotations, assignment, marks);
    // This seed and the next hold the same file and differ only in the leading byte.
    put(root / "grm_file", "own_file", std::string{1} + std::string(grm.begin(), grm.end()));
    put(root / "grm_file", "other_file", std::string{0} + std::string(grm.begin(), grm.end()));

    // Time/date/offsets files: one with every line, an offset list and points, and one cut short.
    {
        vekt::TdoFile t;
        t.date = {3, 7, 2016};
        t.mode = 1;
        t.acc_offset = {0.1, -0.05, 0.3};
        t.mag_offset = {120, -40, 7};
        t.ellipsoid_max = {4000, 4500, 3800};
        t.max_ellipse = {0.3, 0.8, -0.5};
        t.rotate = {12.5, -30, 0.5};
        t.rotate_whole = true;
        t.ellipsoid_correction_angle = 0.7;
        t.has_mag_offsets = true;
        t.mag_offsets = {{100, 0.5, -0.25, 0}, {700, 1, 0, 0.125}};
        t.info = "Seal 14";
        t.device_orientation = 2;
        t.device_24_orientation = 17;
        // tdo_file_fuzz.cpp compares the number of points after its round trip only when this flag
        // is set, so the flag and the points belong together.
        t.full_timing_correction = true;
        t.points = {{12000, 3, 7, 2016, 9, 5, 0}};
        const std::string tdo = vekt::format_tdo(t);
        put(root / "tdo_file", "full", tdo);
        // Half by length, not by lines, so the text can break off in the middle of a line.
        put(root / "tdo_file", "cut", tdo.substr(0, tdo.size() / 2));
    }

    // Behavioural cascade structure: root 1 with two sub-nodes, root 2 unopened; the whole file,
    // its first half and an empty structure.
    {
        vekt::CascadeTree t;
        vekt::cascade_root_check(t);
        std::int64_t a = 0;
        vekt::CascadeRecord r;
        r.kind = vekt::VisKind::DotPlot3d;
        r.k = 2;
        vekt::cascade_add_sub_node(t, 0, 1, r, a);  // opens root 1
        // Same arguments as the call before, but that one opened root 1, so this call and the next
        // add its two sub-nodes.
        vekt::cascade_add_sub_node(t, 0, 1, r, a);
        vekt::cascade_add_sub_node(t, 0, 3, r, a);
        vekt::cascade_root_check(t);
        // The text is taken once and cut from the same string, so the cut seed is an exact
        // beginning of the whole one.
        const std::string text = vekt::cascade_structure_text(t);
        put(root / "cascade_file", "tree", text);
        put(root / "cascade_file", "cut", text.substr(0, text.size() / 2));
        vekt::CascadeTree empty;
        put(root / "cascade_file", "empty", vekt::cascade_structure_text(empty));
    }

    // Motion capture: two frames of 37 markers after the header, one line that is no frame.
    {
        std::string vic = "Trial\nMarkers\n100\n\nFrame\n";
        for (int f = 0; f < 2; ++f) {
            vic += std::to_string(f + 1);
            // 111 values are 37 markers with three coordinates each. They rise in steps of 0.5,
            // from 0 to 55 in the first frame and from -1 to 54 in the second.
            for (int k = 0; k < 111; ++k) vic += "," + std::to_string(k * 0.5 - f);
            vic += "\r\n";
        }
        vic += "3,1,2\n";
        put(root / "motion_capture", "frames", vic);
        // The two frames are nearly the same length and the header is short, so two thirds of the
        // text ends inside the second frame.
        put(root / "motion_capture", "cut", vic.substr(0, vic.size() * 2 / 3));
    }

    // Wave files: mono and stereo, 16 and 24 bits, RIFF and RF64, and one cut short.
    {
        // The writer needs a path, so all formats share one temporary file directly under root.
        // The seeds put before this have already created that folder, and the file is removed
        // after the loop so that it does not stay among the seed folders.
        const fs::path tmp = root / "wav_tmp.wav";
        const vekt::fixtures::WavFormat wav_formats[] = {{1, 8000, 16, false}, {2, 44100, 24, false}, {2, 16000, 16, true}, {1, 8000, 24, true}};
        int k = 0;
        for (const auto& wav_format : wav_formats) {
            // A format that cannot be written is passed over before k advances, so the seed
            // numbers have no gaps.
            if (!vekt::fixtures::write_wav(tmp.string(), wav_format, vekt::fixtures::wav_test_samples(wav_format, 64))) continue;
            const std::string wav = bytes_of(tmp.string());
            put(root / "wav", "wav_" + std::to_string(k++), wav);
            // k has already advanced, so this holds once, for the first file written.
            if (k == 1) {
                // For the mono 16-bit format, nine bytes are four samples and half of a fifth, so
                // the data ends inside a sample as well as short of its declared size.
                put(root / "wav", "cut", wav.substr(0, wav.size() - 9));
                // A chunk after the samples whose size runs far past the end of the file, holding
                // a list whose first entry declares 4 GB.
                const unsigned char tail[] = {
                    0x4c, 0x49, 0x53, 0x54, 0x83, 0x44, 0xac, 0x00, 0x00, 0xbd, 0x22, 0x0a, 0xf7, 0xff,
                    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0x40, 0x1f, 0x00, 0x00, 0x80, 0x3e,
                    0x1d, 0xd2, 0x0f, 0x46, 0xa4, 0x00, 0x00, 0x00, 0x57, 0x06, 0x61, 0x25};
                put(root / "wav", "trailing_chunk", wav + std::string(std::begin(tail), std::end(tail)));
            }
        }
        fs::remove(tmp);
    }

    // GPS: first byte 0 raw, 1 comma, 2 environment.
    vekt::GpsTable comma;
    const std::string comma_text =
        "Date,Time,Lat,Lon,Height\r\n14/3/2021,10:00:00,51.5,-3.1,10\r\n14/3/2021,10:00:05,51.55,-3.15,10\r\n"
        "14/3/2021,23:59:55,51.8,-3.4,13\r\n15/3/2021,00:00:05,51.9,-3.5,14\r\n17/3/2021,00:00:05,52.0,-3.6,15\r\n";
    // This seed is the program's own rendering of the parsed table and is left out when the read
    // fails; the typed text below goes in either way.
    if (vekt::read_gps_comma_text(comma_text, false, comma).ok) put(root / "gps", "comma", std::string{1} + vekt::gps_comma_file(comma));
    put(root / "gps", "comma_typed", std::string{1} + comma_text);
    put(root / "gps", "semicolons", std::string{1} + "1/6/2020;12:00:00;10.5;20.25;3\n1/6/2020;12:00:01;10.6;20.35;4\n");
    // The last depth is "x", a field that is no number in an otherwise regular row.
    put(root / "gps", "environ",
        std::string{2} + "Date,Time,Lat,Lon,Alt,Temp,Depth\n1/6/2020,12:00:00,10,20,3,15.5,2\n1/6/2020,12:00:01,10.1,20.1,3,16.5,x\n");
    std::string raw = "GS";
    // Four bytes, 3, 0, 0, 0: the number of records in little-endian order, which must agree with
    // the list below. Each record literal must have 36 characters, because that many are copied
    // whatever its length.
    raw += std::string{3, 0, 0, 0};
    // 36-character records: time, HDOP, latitude, longitude, validity, satellites, height, sign.
    for (const char* r : {"23595801251371234N003575000WA7001250", "23595901251372000S003580000EA7001300",
                          "00000101251373000N004002500WA7001450"})
        raw += std::string(r, 36);
    vekt::GpsTable raw_table;
    // The raw seed goes through the program's reader and writer, and only if the reader accepts
    // the bytes; raw_typed keeps them as composed here.
    if (vekt::read_gps_raw_file(std::span(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()), raw_table).ok) {
        const auto again = vekt::gps_raw_file(raw_table, 3);
        put(root / "gps", "raw", std::string{0} + std::string(again.begin(), again.end()));
    }
    put(root / "gps", "raw_typed", std::string{0} + raw);
    // Fixes a few seconds apart across midnight and a gap: the resampler places records between.
    std::string spaced = "GS";
    spaced += std::string{4, 0, 0, 0};
    // The times are 23:59:55, 00:00:02, 00:00:09 and 02:00:09, so the steps are 7 s across
    // midnight, 7 s again and then two hours.
    for (const char* r : {"23595501251371234S003575000WA7001250", "00000201251379999S003585000WA7001300",
                          "00000901252000000N000000500EA7000000", "02000901252000000N000000500EA7000000"})
        spaced += std::string(r, 36);
    put(root / "gps", "raw_resampled", std::string{0} + spaced);
}

// A card of 64 sectors: a boot sector, a header past it, the 'T','T' sector, data sectors with
// their markers and an end sector; and the file tools' inputs behind their choosing byte.
void put_file_tool_seeds(const fs::path& root) {
    std::string card(64 * 512, '\0');
    card[0] = static_cast<char>(0xEB);
    card[14] = 2;   // reserved sectors
    card[16] = 2;   // tables
    card[22] = 3;   // sectors per table
    // The reserved sectors and the tables take 2 + 2 * 3 = 8 sectors, so sector 10 lies past them.
    // Moving the header or changing those counts must keep that order.
    const std::size_t h = 10 * 512;
    card.replace(h, 4, "kruv");
    card[h + 512 + 10] = 'T';
    card[h + 512 + 11] = 'T';
    // Sectors 13 to 38 are 26 data sectors with the markers 0x5A, 0xA5; sector 39 has 0x11 as its
    // second marker and ends the run. Sector 12 stays zero.
    for (std::size_t s = 13; s < 40; ++s) {
        card[s * 512 + 10] = 0x5A;
        card[s * 512 + 11] = static_cast<char>(s < 39 ? 0xA5 : 0x11);
    }
    put(root / "sd_card", "guided", card);
    std::string recovery = card;
    // Only the first four bytes change, which also overwrites the 0xEB of the boot sector; the
    // header at sector 10 and the data stay as in the guided card.
    recovery.replace(0, 4, "KRUV");
    put(root / "sd_card", "recovery", recovery);

    // 1024 + 6 * 512 = 4096 bytes, or eight sectors: "SWL" goes into sector 1, and sectors 2 to 7
    // carry markers, the last with 0 in place of 106.
    std::string sectors(1024 + 6 * 512, ' ');
    sectors.replace(512 + 494, 3, "SWL");
    for (std::size_t s = 2; s < 8; ++s) {
        sectors[s * 512 + 10] = 1;
        sectors[s * 512 + 11] = static_cast<char>(s < 7 ? 106 : 0);
    }
    put(root / "file_tools", "sectors", std::string{4} + sectors);
    // The last line has no line end here, while the next seed ends with one, so both ways a text
    // can finish are present.
    put(root / "file_tools", "cut_lf", std::string{9} + "t,a,b\n1,2,3\n4,5,6\n7,8,9");
    put(root / "file_tools", "cut_crlf", std::string{5} + "t,a,b\r\n1,2,3\r\n4,5,6\r\n");
    put(root / "file_tools", "convert_tab", std::string{2} + "a\tb\r\n1\t2\r\n");
    put(root / "file_tools", "convert_semicolon", std::string{10} + "a;b\n1;2\n");
    vekt::testing::TempDir dir;
    const std::string raw = bytes_of(write_raw(dir, "m.raw", 'S', 4));
    put(root / "file_tools", "raw", std::string{3} + raw);

    // Records of 23 bytes (22 to a sector) with a shift of three bytes after the tenth.
    std::string records(1024, ' ');
    for (int k = 0; k < 60; ++k) {
        // Each record is filled with its own number k between the two marker bytes, so a record
        // that is lost or out of place can be told from its neighbours.
        std::string r(23, static_cast<char>(k));
        r.front() = 0x5A;
        r.back() = static_cast<char>(0xA5);
        if (k == 10) records += "xyz";
        records += r;
        // 22 records are 22 * 23 = 506 bytes, and six zeros make up the 512 of a sector. The three
        // extra bytes before record 10 make the first group 515 bytes long, so the later groups
        // start three bytes past a sector boundary. The last 16 records get no padding.
        if (k % 22 == 21) records += std::string(6, '\0');
    }
    // 17 * 4 leaves the two low bits of the first byte at 0, where the other three seeds of this
    // target have 1, 2 and 3.
    put(root / "file_tools_extra", "records", std::string{17 * 4} + records);
    std::string etho;
    for (int k = 0; k < 17; ++k) etho += "h" + std::to_string(k) + "\r\n";
    // The rows are deliberately out of order, and two of them start at 300 with different ends,
    // 400 and 450, which gives a sort a tie to settle.
    etho += "999,300,400,1\r\n999,100,200,2\r\n999,300,450,3\r\n";
    put(root / "file_tools_extra", "ethogram", std::string{1} + etho);
    std::string accp;
    // Every fourth row, from row 0, has the pressure; the others end in a tab and an empty field,
    // so 23 of the 90 rows carry a value.
    for (int k = 0; k < 90; ++k) accp += "0.5\t-0.25\t1.0\t" + std::string(k % 4 == 0 ? "1013.25" : "") + "\r\n";
    put(root / "file_tools_extra", "text_to_cap", std::string{2} + accp);
    put(root / "file_tools_extra", "raw_pair", std::string{3} + raw);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vekt::testing;
    // The output folder is the one argument required; otherwise nothing is written and the exit
    // code is 2.
    if (argc != 2) return 2;
    const fs::path root = argv[1];
    TempDir dir;
    for (const char letter : {'S', 'V', 'U', 'W', 'G'}) {
        // 40 samples at the split size of 8 that put_chosen sets are five splits, so the
        // whole-load target's request for the second split finds data.
        const std::string raw = bytes_of(write_raw(dir, std::string("s") + letter + ".raw", letter, 40));
        put(root / "raw", std::string(1, letter), raw);
        put_chosen(root, std::string("raw_") + letter, entry_raw, false, raw);
    }
    // Clock values the time planes cannot hold: a year of a garbled field, an hour past 8 bits.
    for (const char letter : {'S', 'W'}) {
        vekt::RawFileContent content;
        content.header.letter = letter;
        content.header.count = 20;
        // The counts of the two sources, 8 + 12, add up to the 20 of the header; changing one
        // means changing the other.
        if (letter == 'W') content.header.sources = {{"a.txt", 8}, {"b.txt", 12}};
        for (const int c : vekt::raw_body_channels(letter)) {
            std::vector<std::int32_t> block(20);
            for (std::int32_t i = 0; i < 20; ++i) block[static_cast<std::size_t>(i)] = raw_value(c, i);
            if (c == 59) block[3] = 2305;
            // 300 is past the 255 a byte can hold; its low 8 bits alone would read as 300 - 256 =
            // 44.
            if (c == 12) block[7] = 300;
            content.blocks.push_back(std::move(block));
        }
        const std::string path = dir.file(std::string("clock") + letter + ".raw");
        if (!vekt::write_raw_file(path, content)) continue;
        const std::string raw = bytes_of(path);
        put(root / "raw", std::string("clock_") + letter, raw);
        put_chosen(root, std::string("raw_clock_") + letter, entry_raw, false, raw);
    }
    const std::string vekt_file = bytes_of(write_vekt(dir, "a.vekt", 30));
    VektOptions all;
    all.date_time = all.flags = all.heading = true;
    all.combined_analogue = 2;
    const std::string vekt_timed = bytes_of(write_vekt(dir, "b.vekt", 30, all));
    put(root / "vekt", "v10", vekt_file);
    put(root / "vekt", "v10_timed", vekt_timed);
    put_chosen(root, "vekt", entry_vekt, false, vekt_file);
    put_chosen(root, "vekt_timed", entry_vekt, false, vekt_timed);
    const std::string old_file = bytes_of(write_old(dir, 20));
    const std::string hex = bytes_of(write_hex(dir, 20));
    const std::string comma = bytes_of(write_comma(dir, 25));
    const std::string columns = bytes_of(write_columns(dir, 25));
    // The leading byte is taken modulo 3 by text_fuzz.cpp: 0 for ".old", 1 for hexadecimal and 2
    // for comma text. The chooser seeds below wrap the same files in their own framing.
    put(root / "text", "old", std::string{0} + old_file);
    put(root / "text", "hex", std::string{1} + hex);
    put(root / "text", "comma", std::string{2} + comma);
    put_chosen(root, "old", entry_old, false, old_file);
    put_chosen(root, "hex", entry_dat, false, hex);
    put_chosen(root, "comma", entry_csv, false, comma);
    put_chosen(root, "columns", entry_col, false, columns);
    // LAS points: one file reaching both ends of the float range, one with an infinite coordinate.
    const auto las = [](float far, float odd) {
        std::string b;
        // Appends the low byte first, so the layout is little-endian whatever machine writes the
        // seeds.
        const auto put32 = [&b](std::uint32_t v) {
            for (int s = 0; s < 32; s += 8) b.push_back(static_cast<char>((v >> s) & 0xFF));
        };
        put32(3);
        put32(1);
        put32(3);
        // Nine floats make three points. With FLT_MAX for far, the extent from -far to far is
        // twice the largest float and becomes infinite if taken in single precision.
        for (const float v : {-far, -far, -far, 0.0f, odd, 1.0f, far, far, far}) put32(std::bit_cast<std::uint32_t>(v));
        return b;
    };
    // put_chosen is not used here because the whole-load target returns at once for a LAS entry,
    // so a seed there would do nothing.
    const auto las_byte = static_cast<char>(vekt::fuzz::chooser_byte(entry_index(vekt::fuzz::entry_las), false));
    put(root / "header_pass", "las_float_ends", std::string{las_byte} + las(FLT_MAX, 1.0f));
    put(root / "header_pass", "las_infinite", std::string{las_byte} + las(1.0f, std::numeric_limits<float>::infinity()));
    // Every logger layout, small (two data units and the end unit).
    int k = 0;
    for (vekt::fixtures::FixtureOptions options : vekt::fixtures::all_fixture_options()) {
        options.data_units = 2;
        // Only the bytes of the fixture are used, so the expected values need not be kept.
        options.keep_truth = false;
        const vekt::fixtures::LoggerFixture fx = vekt::fixtures::make_logger_fixture(options);
        const std::string file(fx.bytes.begin(), fx.bytes.end());
        put_chosen(root, "logger" + std::to_string(k++), logger_entry(fx.extension), options.answer_yes, file);
    }
    // The data of the layouts whose splits are cut into pieces, with a reset and an audio trigger,
    // ending with a unit of other markers or cut inside a unit.
    const std::pair<vekt::fixtures::FixtureLayout, int> cut_layouts[] = {{vekt::fixtures::FixtureLayout::SWL, 0},
                                                                          {vekt::fixtures::FixtureLayout::TWA, 1},
                                                                          {vekt::fixtures::FixtureLayout::SQA, 2},
                                                                          {vekt::fixtures::FixtureLayout::RWL, 3}};
    // kind must stay the index of the layout in the kinds table of split_pieces_fuzz.cpp, which
    // picks the decoder from the two low bits of the first byte.
    for (const auto& [layout, kind] : cut_layouts) {
        for (const bool cut : {false, true}) {
            vekt::fixtures::FixtureOptions options;
            options.layout = layout;
            options.data_units = 24;
            // The trigger and the reset give both decodings something to record, so the target's
            // comparison of their notes is not between empty lists.
            options.audio_trigger_unit = 15;
            options.reset_unit = 9;
            options.end_unit = !cut;
            options.trailing_bytes = cut ? 100 : 0;
            options.keep_truth = false;
            const vekt::fixtures::LoggerFixture fx = vekt::fixtures::make_logger_fixture(options);
            // The 2 in bits 2-4 means 2 + 2 = 4 pieces, and the 3 in bits 5-7 starts the split 3/8
            // into its first unit.
            const auto first = static_cast<char>(kind | (2 << 2) | (3 << 5));
            put(root / "split_pieces", "layout" + std::to_string(kind) + (cut ? "_cut" : ""),
                std::string{first} + std::string(fx.bytes.begin() + fx.first_data_offset, fx.bytes.end()));
        }
    }
    // 4611686018427387905 is 2^62 + 1, so a range check that doubles it, or adds it to itself,
    // leaves 64 bits.
    const char* lists[] = {"1-3,E", "c+2", "O", "ca-5", "a2-4", "e-c", "c+-4611686018427387905", "1,3,5-7"};
    // The logger loop has used k for its own names, so it starts again from 0.
    k = 0;
    for (const char* l : lists) put(root / "split_list", "l" + std::to_string(k++), std::string{9, 4} + l);

    const std::vector<std::uint8_t> marks{0, 1, 2, 0, 9, 3};
    const std::array<std::string, 2> labels{"walk", "dive"};
    const auto gme = vekt::encode_global_marked_events(marks, labels);
    put(root / "marked_events", "labels", std::string(gme.begin(), gme.end()));
    // Composed by hand: four zero bytes, then 3 as a little-endian integer, then that many bytes.
    put(root / "marked_events", "old", std::string{0, 0, 0, 0, 3, 0, 0, 0, 1, 2, 3});

    vekt::ColourScheme2d scheme;
    vekt::create_2d_colourscheme_array(scheme);
    put(root / "colour_scheme", "defaults", vekt::colourscheme_to_csv(scheme));
    put(root / "colour_scheme", "short", "1,2,300,x,\r\n");

    const auto maps = sample_colour_maps();
    put(root / "colour_maps", "exported", colour_map_file(maps));
    // Takes the third sample map, so the fixture must supply at least three.
    put(root / "colour_maps", "semicolons", colour_map_file({maps[2]}, ';', "\n"));
    const std::string whole = colour_map_file(maps);
    put(root / "colour_maps", "cut", whole.substr(0, whole.size() / 2));
    put(root / "colour_maps", "bad_value", colour_map_file({{"Odd", {300, -4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5000, 0, 0, 0, 0}}}));

    put(root / "resolution_template", "full", vekt::format_resolution_template({1200, 800, 1600, 1000, 1}));
    put(root / "resolution_template", "short", "640\n-5\n");

    // Buttons byte, then the offset boxes and the by-days boxes, one per line.
    put(root / "time_boxes", "offset", std::string{1} + "2024\n3\n14\n7\n22\n0\n");
    // 15 sets all four button bits, and the 13 lines fill the 13 boxes in the order of kBoxes; the
    // start date is a leap day, 29 February 2024.
    put(root / "time_boxes", "all", std::string{15} + "2016\n1\n1\n23\n59\n59\n2024\n2\n29\n0\n0\n0\n0\n");
    put_annotation_seeds(root);
    // The lines hold both ends of the 32-bit range and a number beyond it; 3 presses the first two
    // buttons only.
    put(root / "time_boxes", "big", std::string{3} + "2147483647\n-2147483648\n99999999999\n2147483647\n2147483647\n-1\n");

    // Buttons byte (start "Set", stop "Set", export), then the start and stop boxes.
    put(root / "event_range", "export", std::string{4} + "10\n90\n");
    put(root / "event_range", "reversed", std::string{4} + "90\n10\n");
    put(root / "event_range", "set_and_export", std::string{7} + "0\n119\n");
    // The first number is the lowest a signed 64-bit integer holds, the second is too large for 64
    // bits even unsigned.
    put(root / "event_range", "huge", std::string{4} + "-9223372036854775808\n99999999999999999999\n");

    // Centroid files: the count, then X, Y, Z and the eight time-and-pressure values per line.
    put(root / "centroid_csv", "three",
        "3,centroids\r\n0.1,0.5,-0.25,9,14,3,1,9,20,0,0\r\n-310.5,22,1e3,10,14,3,2,9,20,5,1013.25\r\n"
        "0,0,0,11,14,3,3,9,21,0,0\r\n");
    // Serial lines: layout-and-read-size byte, then the stream.
    {
        std::string lines;
        // Line ends alternate between "\n" and "\r\n", so a reader has to cope with both in one
        // stream.
        for (int k = 0; k < 6; ++k) lines += serial_line(serial_stream_values(k)) + (k % 2 ? "\r\n" : "\n");
        put(root / "serial_lines", "standard", std::string{26} + lines);
        put(root / "serial_lines", "one_byte_reads", std::string{0} + lines + "1A500");
        const std::string v = velostrum_line(serial_stream_values(1), serial_stream_values(2));
        // A whole line, then its first 30 characters as a line of their own, then a whole line
        // with no line end after it.
        put(root / "serial_lines", "velostrum", std::string{1} + v + "\n" + v.substr(0, 30) + "\n" + v);
    }
    // Link messages: kind byte (0 window samples, 1 limits, 2 handshake replies), then the message.
    {
        std::vector<std::uint8_t> m = vekt::pack_link_header({3, 1, 0, 0});
        const std::vector<vekt::LinkRecord> recs(3, vekt::LinkRecord{999, 999, 999, 1.5, -2, 90, 0.25, 21.5, 1013.2, 3});
        vekt::pack_link_records(m, recs);
        put(root / "link_messages", "samples", std::string{0} + std::string(m.begin(), m.end()));
        // The first header value is 40 with a single record behind it, whereas the samples seed
        // has 3 there and three records.
        std::vector<std::uint8_t> one = vekt::pack_link_header({40, 7, 1, 1});
        vekt::pack_link_records(one, std::span(recs).first(1));
        put(root / "link_messages", "white_line_only", std::string{0} + std::string(one.begin(), one.end()));
        const std::int32_t limits[] = {120, 4500};
        const auto l = vekt::pack_link_limits(limits);
        put(root / "link_messages", "limits", std::string{1} + std::string(l.begin(), l.end()));
        // A peer's replies to the handshake: a wrong word, the ack, the echo; then a whole limits
        // message to the receiving end.
        std::vector<std::uint8_t> replies;
        for (std::int32_t w : {0, 67, 3, 65, 2, 2, 120, 4500}) vekt::put_int32(replies, w);
        put(root / "link_messages", "handshake", std::string{2} + std::string(replies.begin(), replies.end()));
    }
    put(root / "rule_parser", "terms",
        "Ch ( \"VeDBA\" ) > 0.3 AND ABS (Ch ( 12 ) ) < 2 | ( Diff_Chan ( 1 ) >= -1 ) Duration ( 3 ) Blindspot ( 1 )");
    put(root / "rule_parser", "bad", "Ch ( 9 ) > AND");
    {
        vekt::RuleSet rs;
        rs.terms.push_back({0, 9, 0, "0.3", false});
        rs.terms.push_back({1, 140, 2, "-20", true});
        rs.stored.push_back({"Walking", "Ch ( 9 ) > 0.3 Duration ( 40 )", false, 3});
        rs.stored.push_back({"Resting", "Ch ( 9 ) < 0.05", true, 0});
        rs.duration = 40;
        rs.blindspot = 2;
        put(root / "rule_set", "two", vekt::write_rule_set(rs));
    }
    {
        vekt::TimeSeriesSet ts;
        ts.series.push_back({"Burst then rest", 4, {{6, "Ch ( 9 ) > 0.3"}, {4, "Ch ( \"VeDBA\" ) < 0.05"}}});
        ts.series.push_back({"Sway", 0, {{25, "Ch ( 0 ) > 0.1 | Ch ( 1 ) < -0.2"}}});
        ts.step = 3;
        // The target's round trip runs only on a set the strict reader accepts, so this seed comes
        // from the program's own writer.
        put(root / "time_series", "two", vekt::write_time_series_set(ts));
    }
    put(root / "control_settings", "some",
        "VEKT control settings\r\neventsperfile\tT\t5000\r\nvekt_client\tC\t1\r\nnot_a_control\tN\t3\r\n"
        "expression_build_output_combo\tN\t1\r\nexpression_build_whole_file_cb\tC\t1\r\n");
    // Differs from the other centroid seed in having a bare count line, spaces around a number and
    // plain line feeds.
    put(root / "centroid_csv", "one", "1\n1.5e2, -7 ,0.0001,1,2,3,4,5,6,7,8\n");
    {
        std::string curve, single;
        for (int j = 0; j < 31; ++j) {
            curve += std::to_string(vekt::testing::cyto_curve_value(10, j)) + "\r\n";
            single += std::to_string(vekt::testing::cyto_curve_value(160, j)) + "\n";
        }
        put(root / "cyto_model", "triple", curve);
        put(root / "cyto_model", "single", single);
        put(root / "cyto_model", "short", "0\n-0.5\n+1e-3\n\n");
    }
    put_file_tool_seeds(root);
    return 0;
}
