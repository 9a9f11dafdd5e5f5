// Every file kind that is not a logger layout, through "Select data file" and "Load data": the
// loaded split holds the values the file encodes, later splits start at their own whole-file
// sample, and a file damaged after it was chosen gives a message without ending the program.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "export/raw_file.h"
#include "input/file_selection.h"
#include "input/raw_loader.h"
#include "input/vekt_reader.h"
#include "store/file_decode_step.h"
#include "store/load_pipeline.h"
#include "store/main_loop.h"
#include "store/split_state.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// Dialog entries (0-based in the chooser's filter list).
constexpr int entry_dat = 0, entry_raw = 2, entry_old = 3, entry_col = 6, entry_csv = 7, entry_vekt = 13;

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Chooses `path` through the data-file dialog and presses "Load data"; the split size box is
// set in between, as a user would.
void select_and_load(TestBench& b, const std::string& path, int entry, const std::string& split_size = "1000000") {
    Workbench& wb = b.wb;
    b.fakes.files.choices.push_back({true, path, entry});
    select_data_file_actual(wb);
    if (entry == entry_col) {
        // Column text waits for a working folder before "Load data" is offered.
        EXPECT_FALSE(wb.controls.enabled("convertnow"));
        b.fakes.files.choices.push_back({true, std::filesystem::path(path).parent_path().string(), 0});
        wb.controls.table().at("set_working_directory_button").on_click(wb);
    }
    ASSERT_TRUE(wb.controls.enabled("convertnow")) << path;
    wb.controls.set_text("eventsperfile", split_size);
    wb.controls.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
}

void switch_to(Workbench& wb, int split) {
    wb.requests.selecting_data_split_value = split;
    wb.requests.load_new_data = true;
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
}

// ---- Converted ".raw" -----------------------------------------------------------------------

// Value of body channel c at whole-file sample i; the clock channels hold a valid clock.
std::int32_t raw_value(int c, std::int64_t i) {
    switch (c) {
        case 10: return static_cast<std::int32_t>(i % 60);
        case 11: return static_cast<std::int32_t>(i / 60 % 60);
        case 12: return 5;
        case 17: return 1;
        case 58: return 3;
        case 59: return 2024;
        default: return static_cast<std::int32_t>(c * 100 + 3 * i - 40);
    }
}

std::string write_raw(const TempDir& dir, const std::string& name, char letter, std::int32_t n) {
    RawFileContent content;
    content.header.letter = letter;
    content.header.count = n;
    if (letter == 'V') content.header.source_name = "source.txt";
    if (letter == 'W') content.header.sources = {{"first.txt", n / 3}, {"second.txt", n - n / 3}};
    for (int c : raw_body_channels(letter)) {
        std::vector<std::int32_t> block(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) block[static_cast<std::size_t>(i)] = raw_value(c, i);
        content.blocks.push_back(std::move(block));
    }
    const std::string path = dir.file(name);
    EXPECT_TRUE(write_raw_file(path, content));
    return path;
}

// ---- vekt container ---------------------------------------------------------------------------

struct Le {
    std::string s;
    void i32(std::int32_t v) {
        for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xff));
    }
    void f64(double v) {
        const auto u = std::bit_cast<std::uint64_t>(v);
        for (int k = 0; k < 8; ++k) s.push_back(static_cast<char>((u >> (8 * k)) & 0xff));
    }
};

// Codes 0, 1, 2 (acceleration, g) and 6 (temperature, degrees) at sample i.
double vekt_value(int code, std::int64_t i) {
    return code == 6 ? 20.0 + 0.25 * static_cast<double>(i) : 0.01 * static_cast<double>(i) - 0.1 * code - 0.05;
}
std::int32_t vekt_channel_value(int code, std::int64_t i) {
    return static_cast<std::int32_t>(std::trunc(vekt_value(code, i) * (code == 6 ? 100 : 4096)));
}

// Version 10, 40 Hz, no timing, no burst channels, marks all 0.
std::string write_vekt(const TempDir& dir, const std::string& name, std::int32_t n) {
    const std::vector<int> codes{0, 1, 2, 6};
    Le b;
    b.i32(10);
    b.i32(n);
    b.i32(vekt_check_value(vekt_channel_value(0, 0), vekt_channel_value(0, 1), vekt_channel_value(0, 2)));
    b.i32(static_cast<std::int32_t>(codes.size()));
    b.i32(0);   // combined analogue channels
    b.i32(40);  // Hz
    b.i32(0);   // burst channels
    for (int c : codes) b.i32(c);
    for (std::int32_t i = 0; i < n; ++i) b.i32(0);  // marked events
    b.i32(0);                                        // marked-event labels
    for (std::int32_t i = 0; i < n; ++i)
        for (int c : codes) b.f64(vekt_value(c, i));
    write_text(dir.file(name), b.s);
    return dir.file(name);
}

// ---- Text kinds -----------------------------------------------------------------------------

double column_value(int axis, std::int64_t i) { return 0.125 * static_cast<double>(i) - 0.5 * axis - 0.3; }

std::string write_columns(const TempDir& dir, std::int32_t n) {
    std::string t;
    for (std::int32_t i = 0; i < n; ++i)
        t += std::to_string(column_value(0, i)) + " " + std::to_string(column_value(1, i)) + " " +
             std::to_string(column_value(2, i)) + "\r\n";
    t += "0\r\n";  // the count is (numbers - 1) / 3: one number more than three per sample
    write_text(dir.file("cols.txt"), t);
    return dir.file("cols.txt");
}

// "accx_bird.csv" with "accy" and "accz" siblings, one number per line (plus one more line: the
// count is the number of numbers minus one).
std::string write_comma(const TempDir& dir, std::int32_t n, bool with_y = true) {
    const char* prefixes[3] = {"accx", "accy", "accz"};
    for (int a = 0; a < 3; ++a) {
        if (a == 1 && !with_y) continue;
        std::string t;
        for (std::int32_t i = 0; i <= n; ++i) t += std::to_string(column_value(a, i)) + "\n";
        write_text(dir.file(std::string(prefixes[a]) + "_bird.csv"), t);
    }
    return dir.file("accx_bird.csv");
}

std::uint16_t hex_word(std::int64_t i, int axis) { return static_cast<std::uint16_t>(i * 300 + axis * 20000 + 7); }
std::int32_t hex_word_value(std::uint16_t w) { return w < 32768 ? w / 4 : -((65536 - w) / 16); }

std::string write_hex(const TempDir& dir, std::int32_t n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string t = "header line";
    for (std::int32_t i = 0; i < n; ++i) {
        t += "\r\n";
        for (int a = 0; a < 3; ++a) {
            const std::uint16_t w = hex_word(i, a);
            for (int k = 3; k >= 0; --k) t += digits[(w >> (4 * k)) & 0xF];
            t += ' ';
        }
    }
    t += "\r\n";
    write_text(dir.file("finger.dat"), t);
    return dir.file("finger.dat");
}

// ".old": 62 letters 'A' + nibble per sample, eight samples per 512-byte sector. Acceleration X
// of sample i is ((d3 * 16 + d0) * 16 + d1) * 16 with d0 = i % 16, d1 = 3, d3 = 0; temperature
// is the four nibbles d26..d29 (most significant first) x 10.
std::string write_old(const TempDir& dir, std::int32_t n) {
    std::string bytes;
    for (std::int32_t i = 0; i < n; ++i) {
        std::string rec(62, 'A');
        rec[0] = static_cast<char>('A' + i % 16);
        rec[1] = 'A' + 3;
        rec[29] = static_cast<char>('A' + (i + 1) % 16);
        bytes += rec;
        if (i % 8 == 7) bytes += std::string(16, ' ');
    }
    write_text(dir.file("issue.old"), bytes);
    return dir.file("issue.old");
}

// ---- The table ------------------------------------------------------------------------------

struct Kind {
    const char* name;
    int entry;
    std::int32_t samples;
    std::function<std::string(const TempDir&)> write;
    std::function<std::int32_t(int channel, std::int64_t i)> expected;  // whole-file sample i
    std::vector<int> channels;
};

std::vector<Kind> kinds() {
    const auto raw_expected = [](int c, std::int64_t i) { return raw_value(c == 49 ? 0 : c == 134 ? 3 : c, i); };
    const auto text_expected = [](int c, std::int64_t i) {
        const int axis = c % 49;
        return static_cast<std::int32_t>(std::trunc(std::trunc(column_value(axis, i) * 4096.0)));
    };
    return {
        {"converted S", entry_raw, 50, [](const TempDir& d) { return write_raw(d, "s.raw", 'S', 50); }, raw_expected,
         {49, 1, 2, 134, 6, 7, 10}},
        {"converted V", entry_raw, 40, [](const TempDir& d) { return write_raw(d, "v.raw", 'V', 40); }, raw_expected,
         {49, 2, 5, 8}},
        {"converted W", entry_raw, 30, [](const TempDir& d) { return write_raw(d, "w.raw", 'W', 30); }, raw_expected,
         {49, 1, 6, 11}},
        {"vekt", entry_vekt, 30, [](const TempDir& d) { return write_vekt(d, "a.vekt", 30); },
         [](int c, std::int64_t i) { return vekt_channel_value(c >= 49 ? c - 49 : c, i); }, {49, 50, 51, 6}},
        {"column text", entry_col, 25, [](const TempDir& d) { return write_columns(d, 25); }, text_expected,
         {0, 49, 50, 51}},
        {"comma text", entry_csv, 25, [](const TempDir& d) { return write_comma(d, 25); }, text_expected,
         {0, 49, 50, 51}},
        {"hex text", entry_dat, 20, [](const TempDir& d) { return write_hex(d, 20); },
         [](int c, std::int64_t i) { return hex_word_value(hex_word(i, c % 49)); }, {49, 50, 51}},
        {".old", entry_old, 20, [](const TempDir& d) { return write_old(d, 20); },
         [](int c, std::int64_t i) {
             return c == 6 ? static_cast<std::int32_t>((i + 1) % 16 * 10) : static_cast<std::int32_t>((i % 16 * 16 + 3) * 16);
         },
         {49, 6}},
    };
}

TEST(FileKindsLoad, EachKindLoadsTheValuesItEncodes) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        TempDir dir;
        TestBench b;
        Workbench& wb = b.wb;
        wb.input.old_issue_samples = k.samples;
        select_and_load(b, k.write(dir), k.entry);
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
        ASSERT_EQ(wb.store.target_events, k.samples);
        for (int c : k.channels)
            for (std::int64_t i : {std::int64_t{0}, std::int64_t{1}, std::int64_t{k.samples / 2}, std::int64_t{k.samples - 1}})
                EXPECT_EQ(wb.store.at(c, i), k.expected(c, i)) << "channel " << c << " sample " << i;
    }
}

// A merged converted file and a vekt container of 30 samples at split size 20: split 2 starts at
// whole-file sample 10 and split 3 at 20.
TEST(FileKindsLoad, LaterSplitsStartAtTheirWholeFileSample) {
    for (const Kind& k : kinds()) {
        if (std::string(k.name) != "converted W" && std::string(k.name) != "vekt") continue;
        SCOPED_TRACE(k.name);
        TempDir dir;
        TestBench b;
        Workbench& wb = b.wb;
        select_and_load(b, k.write(dir), k.entry, "20");
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
        ASSERT_EQ(wb.split.max_halves, 3);
        for (int s : {2, 3, 1}) {
            switch_to(wb, s);
            const std::int64_t first = split_start(wb.split, s);
            EXPECT_EQ(first, 10 * (s - 1));
            EXPECT_EQ(wb.store.target_events, s == 3 ? 10 : 20);
            for (int c : k.channels) {
                EXPECT_EQ(wb.store.at(c, 0), k.expected(c, first)) << "split " << s << " channel " << c;
                EXPECT_EQ(wb.store.at(c, wb.store.target_events - 1), k.expected(c, first + wb.store.target_events - 1))
                    << "split " << s << " channel " << c;
            }
        }
    }
}

// A file cut short after it was chosen (a card pulled, a copy still running): the loader's
// message is shown, the start pages come back, and the next file loads.
TEST(FileKindsLoad, DamagedFileGivesAMessageAndTheNextFileLoads) {
    struct Bad {
        const char* name;
        int entry;
        std::function<std::string(const TempDir&)> write;
        std::function<void(const std::string&)> damage;
        const char* message_part;
    };
    const auto cut_to_half = [](const std::string& p) {
        std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
    };
    const Bad cases[] = {
        {"converted S", entry_raw, [](const TempDir& d) { return write_raw(d, "s.raw", 'S', 50); }, cut_to_half,
         "converted data file"},
        {"converted W", entry_raw, [](const TempDir& d) { return write_raw(d, "w.raw", 'W', 30); }, cut_to_half,
         "converted data file"},
        {"vekt", entry_vekt, [](const TempDir& d) { return write_vekt(d, "a.vekt", 30); }, cut_to_half, "vekt container"},
        {"comma text without accy", entry_csv, [](const TempDir& d) { return write_comma(d, 25, false); },
         [](const std::string&) {}, "accy_bird.csv"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TestBench b;
        Workbench& wb = b.wb;
        const std::string path = c.write(dir);
        b.fakes.files.choices.push_back({true, path, c.entry});
        select_data_file_actual(wb);
        ASSERT_TRUE(wb.controls.enabled("convertnow"));
        c.damage(path);
        const std::size_t shown = b.fakes.prompts.shown.size();
        wb.controls.table().at("convertnow").on_click(wb);
        run_pipeline(wb);
        ASSERT_GT(b.fakes.prompts.shown.size(), shown);
        EXPECT_NE(b.fakes.prompts.shown.back().text.find(c.message_part), std::string::npos)
            << b.fakes.prompts.shown.back().text;
        EXPECT_EQ(wb.loop.phase, LoopPhase::Waiting);
        EXPECT_FALSE(wb.shell.exit_app);
        EXPECT_TRUE(wb.controls.enabled("select_file_to_convert_button"));

        const Kind next = kinds()[3];  // vekt
        TempDir other;
        select_and_load(b, next.write(other), next.entry);
        ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
        ASSERT_EQ(wb.store.target_events, next.samples);
        EXPECT_EQ(wb.store.at(49, 7), next.expected(49, 7));
    }
}

}  // namespace
}  // namespace vekt::testing
