/*
 * Tests converted ".raw" files: writing and reading each variant, loading them into the store
 * whole or split by split, and exporting a split to them. make_content builds the content of a
 * file for a variant letter, which write_raw_file puts on disk for the readers and loaders.
 * fill_split fills the store instead, and save or a deferred job writes the file from there.
 * Sample values are formulas of block or channel and sample index, so a value in the wrong place
 * shows up as a wrong number. Damaged, empty and cancelled cases check what is left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "input/raw_file.h"
#include "app/export/save.h"
#include "export/save_choices.h"
#include "export/save_job.h"
#include "input/raw_loader.h"
#include "support/test_support.h"

namespace vekt {
namespace {

using testing::TempDir;
using testing::TestBench;

// Returns the bytes unchanged, so files can be compared exactly and "\r\n" survives. A missing
// file gives an empty string.
std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A clock value the time planes hold, different in each clock channel: second, minute, hour,
// day, month, year; -1 for the other channels.
std::int32_t clock_block_value(int channel, std::int32_t i) {
    // The offsets 7 and 3 keep the channels apart at the same sample: sample 0 has second 0,
    // minute 7 and hour 3. Day and month start at 1, and each clock value is at least 0, so -1 can
    // mark the other channels.
    switch (channel) {
        case 10: return i % 60;
        case 11: return (i + 7) % 60;
        case 12: return (i + 3) % 24;
        case 17: return 1 + i % 28;
        case 58: return 1 + i % 12;
        case 59: return 2020 + i % 10;
        default: return -1;
    }
}

// Content of a file of `letter` with n samples whose block k holds 1000 * k + sample, or in the
// clock channels a clock (clock_block_value).
RawFileContent make_content(char letter, std::int32_t n) {
    RawFileContent c;
    c.header.letter = letter;
    c.header.count = n;
    // The variant's channel list sets the number and order of the blocks. Block k belongs to
    // channels[k], and readers rely on that order.
    const auto channels = raw_body_channels(letter);
    for (std::size_t k = 0; k < channels.size(); ++k) {
        std::vector<std::int32_t> block(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t clock = clock_block_value(channels[k], i);
            // Block 2, sample 4 holds 2001. The -3 makes the first three samples of block 0
            // negative when it is not a clock channel, so the sign must survive the file.
            block[static_cast<std::size_t>(i)] = clock >= 0 ? clock : static_cast<std::int32_t>(1000 * k) + i - 3;
        }
        c.blocks.push_back(block);
    }
    if (letter == 'V') c.header.source_name = "logger_17.bin";
    // The second source takes the remainder, so the counts add up to n for any n: 9 gives 3 and 6.
    // A file whose counts do not add up is refused on loading.
    if (letter == 'W') c.header.sources = {{"first.bin", n / 3}, {"second.bin", n - n / 3}};
    if (letter == 'M' || letter == 'F') {
        for (int k = 0; k < 14; ++k) c.header.category_names[static_cast<std::size_t>(k)] = "Cat " + std::to_string(k);
        // The two bookmarks split n without loss, 4 and 5 samples for n = 9. They differ in
        // category, order and colour, so swapping them is noticed.
        RawBookmark a, b;
        a.category = 2, a.order = 7, a.samples = n / 2, a.colour = {0.1, 0.2, 0.3, 0.4};
        b.category = 13, b.enabled = 0, b.order = 3, b.samples = n - n / 2, b.colour = {1, 0, 0.5, 1};
        c.header.bookmarks = {a, b};
        // The largest value is 6 * 41 = 246, which still fits a byte, so all 42 values differ.
        for (int k = 0; k < 42; ++k) c.header.category_colours[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(6 * k);
    }
    return c;
}

TEST(ConvertedFile, EveryVariantWritesAndReadsBack) {
    TempDir dir;
    struct Case {
        char letter;
        int raw_type;
        std::size_t blocks;
    };
    // The columns are the variant letter, its type number and its number of channel blocks. The
    // numbers are written out here, not computed, so a change to the format's tables fails this
    // test.
    const Case cases[] = {{'S', 0, 18}, {'M', 1, 18}, {'F', 2, 24}, {'G', 3, 24}, {'U', 4, 26}, {'V', 5, 18}, {'W', 6, 18}};
    for (const Case& c : cases) {
        const std::string path = dir.file(std::string("v_") + c.letter + ".raw");
        RawFileContent in = make_content(c.letter, 9);
        ASSERT_TRUE(write_raw_file(path, in)) << c.letter;
        EXPECT_EQ(raw_type_of(c.letter), c.raw_type);
        EXPECT_EQ(raw_body_channels(c.letter).size(), c.blocks);
        RawFileContent out;
        std::string error;
        // A failed read ends the test, since the comparisons below would have nothing meaningful
        // to work on.
        ASSERT_TRUE(read_raw_file(path, out, error)) << c.letter << error;
        EXPECT_EQ(out.header.letter, c.letter);
        EXPECT_EQ(out.header.count, 9);
        EXPECT_EQ(out.blocks, in.blocks) << c.letter;
        EXPECT_EQ(out.header.source_name, in.header.source_name);
        // The sizes must match before the loop indexes both lists.
        ASSERT_EQ(out.header.sources.size(), in.header.sources.size());
        for (std::size_t k = 0; k < in.header.sources.size(); ++k) {
            EXPECT_EQ(out.header.sources[k].name, in.header.sources[k].name);
            EXPECT_EQ(out.header.sources[k].samples, in.header.sources[k].samples);
        }
        EXPECT_EQ(out.header.category_names, in.header.category_names);
        EXPECT_EQ(out.header.category_colours, in.header.category_colours);
        ASSERT_EQ(out.header.bookmarks.size(), in.header.bookmarks.size());
        for (std::size_t k = 0; k < in.header.bookmarks.size(); ++k) {
            EXPECT_EQ(out.header.bookmarks[k].samples, in.header.bookmarks[k].samples);
            EXPECT_EQ(out.header.bookmarks[k].colour, in.header.bookmarks[k].colour);
            EXPECT_EQ(out.header.bookmarks[k].category, in.header.bookmarks[k].category);
        }
        // Plain variants have the sizes of the format: 2 + 4 (+ name) + 4 * blocks * N.
        const auto size = std::filesystem::file_size(path);
        // The name adds a 4-byte length and 13 characters to the 6-byte start. With 18 blocks of
        // 4-byte values, 9 samples make 10 + 13 + 648 = 671 bytes.
        if (c.letter == 'V') {
            EXPECT_EQ(size, 10u + 13u + 72u * 9u);
        }
        if (c.letter == 'G') {
            EXPECT_EQ(size, 6u + 96u * 9u);
        }
        if (c.letter == 'U') {
            EXPECT_EQ(size, 6u + 104u * 9u);
        }
        if (c.letter == 'S') {
            EXPECT_EQ(size, 6u + 72u * 9u);
        }

        // And every variant loads into the store.
        TestBench t;
        ConvertedLoad load;
        // Loading the "U" variant asks a question, so an answer has to be ready for it.
        t.fakes.prompts.default_answer = Answer::Yes;
        ASSERT_TRUE(load_raw_data_into_array(path, t.wb.store, t.fakes.prompts, load)) << c.letter;
        EXPECT_EQ(load.raw_type, c.raw_type);
        EXPECT_EQ(t.wb.store.target_events, 9);
        const auto channels = raw_body_channels(c.letter);
        // The last block holding a channel wins (the undersampled file holds VeDBA twice); channel 13
        // is always recomputed from the clock channels.
        for (std::size_t k = 0; k < channels.size(); ++k) {
            // Looks for the same channel in the blocks after k. If there is one, block k is
            // overwritten during loading and its values cannot be expected in the store.
            bool later = std::find(channels.begin() + static_cast<long>(k) + 1, channels.end(), channels[k]) != channels.end();
            if (!later && channels[k] != 13) {
                EXPECT_EQ(t.wb.store.at(channels[k], 4), in.blocks[k][4]) << c.letter << k;
            }
        }
    }
}

TEST(ConvertedFile, DamagedFilesGiveAMessage) {
    TempDir dir;
    // Returns the full path, so the calls below can stand directly in the list of damaged files.
    auto write_bytes = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir.file(name), std::ios::binary) << bytes;
        return dir.file(name);
    };
    std::vector<char> good;
    {
        // A "V" file is the base because it has the most fixed places to damage: letters at 0,
        // sample count at 2 to 5, name length at 6 to 9, then the name and the body.
        RawFileContent c = make_content('V', 4);
        write_raw_file(dir.file("good.raw"), c);
        std::string s = slurp(dir.file("good.raw"));
        good.assign(s.begin(), s.end());
    }
    std::string big_count(good.begin(), good.end());
    // Byte 2 is the low byte of the little-endian count, so 4 becomes 0x40 = 64.
    big_count[2] = 0x40;  // N = 64 with a body for 4
    std::string negative_count(good.begin(), good.end());
    // Byte 5 is the high byte of the count and holds its sign bit, so the count reads as
    // -2147483644.
    negative_count[5] = static_cast<char>(0x80);
    // Five bytes are one whole value and one byte of the value before it, so the body ends inside
    // a value.
    std::string short_body(good.begin(), good.end() - 5);
    std::string long_name(good.begin(), good.end());
    // Byte 9 is the high byte of the name length. 13 becomes 0x7F00000D = 2130706445, which must
    // be rejected by comparing it with the file size, not by trying to read that much.
    long_name[9] = 0x7f;  // name length far beyond the file
    RawFileContent w = make_content('W', 6);
    // The sources now cover 2 + 1 = 3 samples of the 6 in the header.
    w.header.sources[1].samples = 1;  // counts do not add up
    write_raw_file(dir.file("w_bad.raw"), w);
    RawFileContent m = make_content('M', 6);
    // The bookmarks still cover 3 + 3 = 6 samples, and the blocks hold 6 values each.
    m.header.count = 7;  // bookmark samples do not add up
    write_raw_file(dir.file("m_bad.raw"), m);

    const std::string damaged[] = {write_bytes("big.raw", big_count), write_bytes("neg.raw", negative_count),
                                   write_bytes("short.raw", short_body), write_bytes("name.raw", long_name),
                                   write_bytes("magic.raw", "RZ\x01\x00\x00\x00"), write_bytes("tiny.raw", "R"),
                                   write_bytes("empty.raw", ""), dir.file("w_bad.raw"), dir.file("m_bad.raw"),
                                   dir.file("missing.raw")};
    for (const std::string& path : damaged) {
        TestBench t;
        ConvertedLoad load;
        EXPECT_FALSE(load_raw_data_into_array(path, t.wb.store, t.fakes.prompts, load)) << path;
        // Exactly one message per failed load, checked before the split load below uses the same
        // prompts. It also makes the index 0 that follows valid.
        ASSERT_EQ(t.fakes.prompts.shown.size(), 1u) << path;
        EXPECT_NE(t.fakes.prompts.shown[0].text.find(path), std::string::npos);
        // A refused file leaves the store without samples, so nothing half loaded can be shown or
        // saved.
        EXPECT_EQ(t.wb.store.target_events, 0);
        std::int64_t l = 0, r = 0;
        // The split loader has to refuse the same files as the full one.
        EXPECT_FALSE(load_raw_data_into_array_partial_initial(path, 0, 10, t.wb.store, t.fakes.prompts, load, l, r));
    }
}

TEST(ConvertedFile, BookmarkFileRebuildsBookmarksOneAfterAnother) {
    TempDir dir;
    RawFileContent c = make_content('M', 60);
    // The third bookmark is new and holds default values. The three sample counts set below have
    // to add up to the header's 60.
    c.header.bookmarks.resize(3);
    c.header.bookmarks[0].samples = 10;
    c.header.bookmarks[1].samples = 20;
    c.header.bookmarks[2].samples = 30;
    ASSERT_TRUE(write_raw_file(dir.file("m.raw"), c));
    TestBench t;
    ConvertedLoad load;
    ASSERT_TRUE(load_raw_data_into_array(dir.file("m.raw"), t.wb.store, t.fakes.prompts, load));
    EXPECT_EQ(t.wb.store.target_events, 60);
    ASSERT_EQ(load.bookmarks.size(), 3u);
    // The file stores lengths, not positions, so each start is the sum of the lengths before it.
    // The second begins at 10 and ends at 10 + 20 - 1 = 29; the end is inclusive.
    const std::int64_t expect[3][2] = {{0, 9}, {10, 29}, {30, 59}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(load.bookmarks[static_cast<std::size_t>(k)].start, expect[k][0]);
        EXPECT_EQ(load.bookmarks[static_cast<std::size_t>(k)].end, expect[k][1]);
        // The order is the position in the file. The first two bookmarks were written with orders
        // 7 and 3, and neither value is kept.
        EXPECT_EQ(load.bookmarks[static_cast<std::size_t>(k)].order, k);
    }
    // Channel 0 comes from block 0, so sample 59 holds 59 - 3.
    EXPECT_EQ(t.wb.store.at(0, 59), 56);
    EXPECT_EQ(load.category_names[13], "Cat 13");
}

TEST(ConvertedFile, UndersampledFileAsksAboutSmoothedMagnetometer) {
    TempDir dir;
    ASSERT_TRUE(write_raw_file(dir.file("u.raw"), make_content('U', 5)));
    for (Answer a : {Answer::Yes, Answer::No}) {
        TestBench t;
        // One scripted answer per run; the count below shows that the load asks once.
        t.fakes.prompts.answers = {a};
        ConvertedLoad load;
        ASSERT_TRUE(load_raw_data_into_array(dir.file("u.raw"), t.wb.store, t.fakes.prompts, load));
        ASSERT_EQ(t.fakes.prompts.shown.size(), 1u);
        EXPECT_EQ(t.fakes.prompts.shown[0].text, "Create smoothed Mag channels?");
        // No keeps the data marked as undersampled, while Yes clears the mark.
        EXPECT_EQ(load.undersampled_raw, a == Answer::No);
        EXPECT_FALSE(load.fly_wire_loaded);
    }
}

TEST(ConvertedFile, MergedFileLoadsSplitBySplit) {
    TempDir dir;
    RawFileContent c = make_content('W', 15);
    // These sources replace the ones make_content chose and again add up to the 15 samples of the
    // file.
    c.header.sources = {{"a.bin", 5}, {"b.bin", 10}};
    ASSERT_TRUE(write_raw_file(dir.file("w.raw"), c));
    // Splits overlap: each starts half a split size after the one before, so split k begins at 5 *
    // k. Split 5 begins at 25, past the end of the file, and must load as an empty split without
    // an error.
    struct Case {
        int split;
        std::int64_t first, n;
    };
    // Split size 10: split 0 covers 0..9, split 1 5..14, split 2 10..14.
    for (const Case& k : {Case{0, 0, 10}, Case{1, 5, 10}, Case{2, 10, 5}, Case{5, 25, 0}}) {
        TestBench t;
        ConvertedLoad load;
        // l and r are passed by reference, and 12 lies beyond the last sample of each split here,
        // so the loader has to pull r back.
        std::int64_t l = 3, r = 12;
        ASSERT_TRUE(load_raw_data_into_array_partial_initial(dir.file("w.raw"), k.split, 10, t.wb.store,
                                                             t.fakes.prompts, load, l, r));
        EXPECT_EQ(load.first_sample, k.first);
        EXPECT_EQ(t.wb.store.target_events, k.n);
        for (std::int64_t i = 0; i < k.n; ++i) {
            // The value tells the sample's place in the file, not in the split: split 1 starts
            // with 5 - 3 = 2.
            EXPECT_EQ(t.wb.store.at(0, i), k.first + i - 3);
            EXPECT_EQ(t.wb.store.at(39, i), 17000 + k.first + i - 3);  // the last block
            // Channel 49 must come out of the load as a copy of channel 0.
            EXPECT_EQ(t.wb.store.at(49, i), t.wb.store.at(0, i));
        }
        // The right end stays within the split: at most 9 for ten samples, 4 for five, and 0 for
        // an empty split, where n - 1 would be -1.
        EXPECT_LE(r, std::max<std::int64_t>(k.n - 1, 0));
        // The source index covers the whole file, not the loaded split, so it has 15 entries even
        // when the split is empty. Entry 4 is the last sample of a.bin and entry 5 the first of
        // b.bin.
        ASSERT_EQ(load.raw_ident_array.size(), 15u);
        EXPECT_EQ(load.raw_ident_array[4], 0);
        EXPECT_EQ(load.raw_ident_array[5], 1);
        EXPECT_EQ(load.merged_raw_file_filename_strings[1], "b.bin");
        EXPECT_EQ(load.planes.size(), 15u);
    }
}

// A split of n samples with values in the channels a "V" file holds.
void fill_split(Workbench& wb, int n) {
    wb.store.allocate(n);
    wb.store.target_events = n;
    for (int i = 0; i < n; ++i) {
        // This loop also writes channels 10 to 12. The clock values below replace them, so it has
        // to run first.
        for (int c = 0; c <= 12; ++c) wb.store.at(c, i) = (c + 1) * 100 + i;
        wb.store.at(17, i) = 13;
        wb.store.at(58, i) = 11;
        wb.store.at(59, i) = 2024;
        wb.store.at(12, i) = 12;
        wb.store.at(11, i) = 23;
        // Four samples share one second, in step with channel 40, which steps through 0, 250, 500
        // and 750.
        wb.store.at(10, i) = 30 + i / 4;
        wb.store.at(38, i) = 3000;
        wb.store.at(39, i) = 77 + i;
        // Zero marks a whole-second sample, here each fourth one. The undersampled exports below
        // pick their samples by it.
        wb.store.at(40, i) = (i % 4) * 250;
        // Values for the six fly-wire channels, for example 935 in channel 93 at sample 5.
        for (int c = 90; c <= 95; ++c) wb.store.at(c, i) = c * 10 + i;
    }
}

TEST(ConvertedExport, VFileHasItsSizeAndReloadsToTheSameColumns) {
    TempDir dir;
    TestBench t;
    Workbench& wb = t.wb;
    fill_split(wb, 8);
    wb.controls.set_text("split_filename", "conv");
    wb.controls.set_checked("output_raw_cb", true);
    wb.mirrors.output_raw_cb_val = 1;
    SaveInputs in;
    in.working_folder = dir.path().string();
    // The header stores just the file name after the last slash, so the size below counts the 10
    // characters of "bird 7.bin".
    in.loaded_file_path = "/data/loggers/bird 7.bin";
    in.magxoff = 50, in.magyoff = -20, in.magzoff = 7;
    ASSERT_EQ(save(wb, in), SaveResult::Written);
    const std::string raw = dir.file("conv_split#1_0.raw");
    const std::size_t L = std::string("bird 7.bin").size();
    // 10 + 10 + 72 * 8 = 596 bytes, with 72 bytes per sample for 18 channels of 4 bytes.
    EXPECT_EQ(std::filesystem::file_size(raw), 10 + L + 72 * 8);
    // The magnetometer offsets were subtracted on the fly: the store is unchanged.
    EXPECT_EQ(wb.store.at(3, 0), 400);
    // A written file moves the counter on, so the next export from this bench has 1 in its name.
    EXPECT_EQ(wb.controls.text("split_counter"), "1");

    // Text export of the original split (offsets subtracted in the Mag columns)...
    auto export_text = [&](Workbench& w, SaveInputs si, const std::string& name) {
        // The inputs are taken by value, so setting the working folder here does not change the
        // caller's copy.
        w.controls.set_checked("output_raw_cb", false);
        w.mirrors.output_raw_cb_val = 0;
        w.controls.set_text("split_filename", name);
        // All columns are cleared before the named ones are ticked, so both benches export the
        // same columns whatever their start state.
        for (const SaveChoice& c : save_choices()) w.controls.set_checked(c.box, false);
        for (const char* b : {"save_local_event_number", "save_accel_x", "save_mag_x", "save_temperature",
                              "save_pressure", "save_date", "save_time", "save_analogue", "save_light", "save_battery",
                              "save_vedba"})
            w.controls.set_checked(b, true);
        si.working_folder = dir.path().string();
        // The name is built before the save, because a successful save raises the counter that is
        // part of it.
        const std::string file = dir.file(name + "_split#1_" + w.controls.text("split_counter") + ".txt");
        EXPECT_EQ(save(w, si), SaveResult::Written);
        return slurp(file);
    };
    TestBench t2;
    // These inputs still carry the magnetometer offsets, so the text shows corrected values. The
    // reload has them already in its samples and must not subtract them again.
    std::string before = export_text(wb, in, "before");

    // ... equals the text export of the reloaded file, with offsets now zero.
    ConvertedLoad load;
    ASSERT_TRUE(load_raw_data_into_array(raw, t2.wb.store, t2.fakes.prompts, load));
    EXPECT_EQ(load.raw_type, 5);
    ASSERT_EQ(load.merged_raw_file_filename_strings.size(), 1u);
    EXPECT_EQ(load.merged_raw_file_filename_strings[0], "bird 7.bin");
    SaveInputs in2;
    // The type, names and source index have to be handed from the load to the save; they fill the
    // additional ident column.
    in2.raw_type = load.raw_type;
    in2.merged_raw_file_filename_strings = load.merged_raw_file_filename_strings;
    in2.raw_ident_array = load.raw_ident_array;
    std::string after = export_text(t2.wb, in2, "after");
    // The reloaded file adds the "Raw file ident" column after "Datapoint no.".
    std::string expected = before;
    std::size_t p = 0;
    bool header = true;
    // Each pass handles one row: it finds the first tab, inserts the new column right after it,
    // then jumps past "\r\n" to the next row. The first row gets the title and the later rows the
    // file name. The loop ends when no line end or no further tab is left.
    while ((p = expected.find("\t", p)) != std::string::npos) {
        expected.insert(p + 1, header ? "Raw file ident\t" : "bird 7.bin\t");
        header = false;
        p = expected.find("\r\n", p);
        if (p == std::string::npos) break;
        p += 2;
    }
    EXPECT_EQ(after, expected);
}

// A batch hands the converted file's body to a worker: the prepared job writes the same bytes as
// the direct save, and a cancelled job leaves no file under either name.
TEST(ConvertedExport, DeferredJobWritesTheSameFileAndACancelledOneLeavesNothing) {
    TempDir dir;
    TestBench t;
    Workbench& wb = t.wb;
    // 30000 samples make a body of 72 * 30000 = 2160000 bytes, much more than the other tests
    // write.
    fill_split(wb, 30000);
    wb.controls.set_checked("output_raw_cb", true);
    wb.mirrors.output_raw_cb_val = 1;
    SaveInputs in;
    in.working_folder = dir.path().string();
    in.loaded_file_path = "/data/loggers/seal.bin";
    in.magxoff = 5;
    wb.controls.set_text("split_filename", "direct");
    // The direct save gives the reference bytes and raises the counter to 1, which is why the
    // worker's file name ends in _1.
    ASSERT_EQ(save(wb, in), SaveResult::Written);
    const std::string direct = slurp(dir.file("direct_split#1_0.raw"));

    wb.controls.set_text("split_filename", "worker");
    std::unique_ptr<SaveJob> job;
    ASSERT_EQ(save_or_defer(wb, in, &job), SaveResult::Deferred);
    // The job must exist and be of the converted kind before it is dereferenced below.
    ASSERT_TRUE(job && job->converted);
    const std::string target = dir.file("worker_split#1_1.raw");
    EXPECT_FALSE(std::filesystem::exists(target));  // nothing is written before the job runs
    EXPECT_TRUE(run_save_job(*job));
    // Running the job and finishing it are separate steps. The finish takes the Workbench and has
    // to follow the run, since it reports how the run ended.
    EXPECT_EQ(finish_save_job(wb, *job), SaveResult::Written);
    // The names differ but the bytes must not: the export name is not part of the content, and the
    // source name is the same in both.
    EXPECT_EQ(slurp(target), direct);
    EXPECT_EQ(wb.controls.text("split_counter"), "2");

    wb.controls.set_text("split_filename", "stopped");
    ASSERT_EQ(save_or_defer(wb, in, &job), SaveResult::Deferred);
    // The flag is set before the run, so the outcome does not depend on timing.
    job->cancel = true;
    EXPECT_FALSE(run_save_job(*job));
    // The finish is still called after a cancelled run and reports it as cancelled, not as a
    // failure.
    EXPECT_EQ(finish_save_job(wb, *job), SaveResult::Cancelled);
    // The whole folder is searched by prefix, so a leftover under a temporary name is found as
    // well as one under the final name.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().rfind("stopped", 0), std::string::npos) << e.path();
}

TEST(ConvertedExport, FlyWireAndUndersampledVariants) {
    TempDir dir;
    {
        TestBench t;
        fill_split(t.wb, 8);
        t.wb.controls.set_text("split_filename", "fw");
        t.wb.mirrors.output_raw_cb_val = 1;
        t.wb.controls.set_checked("output_raw_cb", true);
        SaveInputs in;
        in.working_folder = dir.path().string();
        in.fly_wire_loaded = true;
        ASSERT_EQ(save(t.wb, in), SaveResult::Written);
        const std::string path = dir.file("fw_split#1_0.raw");
        // No source name is stored, so the 6-byte start is followed directly by 24 channels of 4
        // bytes: 6 + 768 = 774 bytes.
        EXPECT_EQ(std::filesystem::file_size(path), 6u + 96u * 8u);
        TestBench back;
        ConvertedLoad load;
        ASSERT_TRUE(load_raw_data_into_array(path, back.wb.store, back.fakes.prompts, load));
        EXPECT_TRUE(load.fly_wire_loaded);
        EXPECT_EQ(back.wb.store.at(93, 5), 935);
        // The copies lie six channels above their source, so 99 repeats 93.
        EXPECT_EQ(back.wb.store.at(99, 5), 935);  // fly-wire copies 96..101
    }
    {
        TestBench t;
        fill_split(t.wb, 16);  // channel 40 is 0 on samples 0, 4, 8, 12
        t.wb.controls.set_text("split_filename", "us");
        t.wb.mirrors.output_raw_cb_val = 1;
        t.wb.controls.set_checked("save_undersample_cb", true);
        // The resolution counts whole-second samples, not samples: 2 means one kept sample in
        // eight here.
        t.wb.mirrors.data_resolution_value = 2;  // every 2nd whole-second sample
        SaveInputs in;
        in.working_folder = dir.path().string();
        ASSERT_EQ(save(t.wb, in), SaveResult::Written);
        const std::string path = dir.file("us_split#1__undersampled_split#1_0.raw");
        // Range 0 .. T - r = 14: whole-second samples 0, 4, 8, 12; kept: 4 and 12.
        EXPECT_EQ(std::filesystem::file_size(path), 6u + 104u * 2u);
        RawFileContent c;
        std::string error;
        ASSERT_TRUE(read_raw_file(path, c, error));
        // Block 0 is channel 0, filled with 100 + i, so these values prove that samples 4 and 12
        // were kept.
        EXPECT_EQ(c.blocks[0], (std::vector<std::int32_t>{104, 112}));
    }
    {
        // No sample passes the marked-only filter: a "V" file of the header alone, N = 0.
        TestBench t;
        fill_split(t.wb, 6);
        t.wb.controls.set_text("split_filename", "none");
        t.wb.mirrors.output_raw_cb_val = 1;
        // No sample of this new split is marked, so the filter removes them all.
        t.wb.controls.set_checked("save_expression_builder_marked_events_cb", true);
        SaveInputs in;
        in.working_folder = dir.path().string();
        in.loaded_file_path = "x.bin";
        ASSERT_EQ(save(t.wb, in), SaveResult::Written);
        // The 10 bytes are letters, count and name length, and "x.bin" adds 5.
        EXPECT_EQ(std::filesystem::file_size(dir.file("none_split#1_0.raw")), 10u + 5u);
        TestBench back;
        ConvertedLoad load;
        ASSERT_TRUE(load_raw_data_into_array(dir.file("none_split#1_0.raw"), back.wb.store, back.fakes.prompts, load));
        // A header without a body is a valid file and loads as an empty split, unlike the damaged
        // files above.
        EXPECT_EQ(back.wb.store.target_events, 0);
    }
    {
        // An undersampled range shorter than one second without a whole-second sample holds none.
        TestBench t;
        fill_split(t.wb, 8);
        t.wb.controls.set_text("split_filename", "short");
        t.wb.mirrors.output_raw_cb_val = 1;
        t.wb.controls.set_checked("save_undersample_cb", true);
        // The range comes from the two sliders in place of the whole split, so both checkboxes
        // have to change.
        t.wb.controls.set_checked("save_split_cb", false);
        t.wb.controls.set_checked("save_between_white_lines_cb", true);
        t.wb.mirrors.data_resolution_value = 1;
        SaveInputs in;
        in.working_folder = dir.path().string();
        in.values_slider_value = 1;
        in.values2_slider_value = 3;  // samples 1 .. 3; channel 40 is 0 on 0 and 4 only
        ASSERT_EQ(save(t.wb, in), SaveResult::Written);
        // The 6 bytes are letters and a count of 0. The save still succeeds and leaves a file, as
        // with the marked-only filter.
        EXPECT_EQ(std::filesystem::file_size(dir.file("short_selection_split#1__undersampled_split#1_0.raw")), 6u);
    }
    {
        // The half-sample option writes no converted file and says so.
        TestBench t;
        fill_split(t.wb, 4);
        t.wb.mirrors.output_raw_cb_val = 1;
        SaveInputs in;
        in.working_folder = dir.path().string();
        in.half_sample_export = true;
        EXPECT_EQ(save(t.wb, in), SaveResult::NotAvailable);
        // The counter stays at 0 because no file was written, so no number is skipped.
        EXPECT_EQ(t.wb.controls.text("split_counter"), "0");
    }
}

}  // namespace
}  // namespace vekt
