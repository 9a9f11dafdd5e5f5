// Every split of a logger file, chosen, loaded and exported through the program, holds exactly
// the samples the split rule places in it: the exported row k of split s is whole-file sample
// split_start(s) + k, for the record layout and for each sector and block layout's seek.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "annotate/global_marked_events.h"
#include "app/export/batch_export.h"
#include "app/export/save.h"
#include "export/save_choices.h"
#include "fixtures/logger_writer.h"
#include "app/load/file_selection.h"
#include "app/load/time_base.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "input/split_decoder.h"
#include "store/split_state.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

using fixtures::FixtureLayout;
using fixtures::FixtureOptions;
using fixtures::OrvModel;

// Choose the file through the data-file dialog entry, as the user does.
void choose(TestBench& tb, const std::string& path, int entry) {
    tb.fakes.files.choices.push_back({true, path, entry - 1});
    tb.wb.input.select_data_file_selection = entry;
    select_data_file_actual(tb.wb);
}

// "Load data" with the given split size box; runs until the first split is in the main loop.
void load(TestBench& tb, const std::string& split_box) {
    Workbench& wb = tb.wb;
    wb.controls.set_text("eventsperfile", split_box);
    wb.controls.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
}

void switch_to(Workbench& wb, int split) {
    wb.requests.selecting_data_split_value = split;
    wb.requests.load_new_data = true;
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    ASSERT_EQ(wb.split.split_loaded_tb_value, split);
}

// Exports go to `folder` with the acceleration and the whole-file sample number only.
void choose_index_columns(Workbench& wb, const std::filesystem::path& folder, const std::string& name) {
    wb.controls.set_text("textBox3", folder.string());
    wb.controls.set_text("split_filename", name);
    for (const SaveChoice& ch : save_choices()) wb.controls.set_checked(ch.box, false);
    wb.controls.set_checked("save_accel_x", true);
    wb.controls.set_checked("save_total_event_number", true);
}

// Saves the loaded split as the batch does and returns the file written.
std::string save_loaded_split(Workbench& wb, const std::filesystem::path& folder, const std::string& name) {
    choose_index_columns(wb, folder, name);
    wb.exporting.range_set_by_caller = false;
    EXPECT_EQ(save(wb, save_inputs_from_controls(wb)), SaveResult::Written);
    std::string found;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind(name, 0) == 0) found = e.path().string();
    return found;
}

// One exported row: the whole-file number column and the three acceleration cells as text.
struct Row {
    std::int64_t total = 0;
    std::string acc[3];
};

std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', from)) {
        out.push_back(line.substr(from, tab - from));
        from = tab + 1;
    }
    return out;
}

std::vector<Row> read_table(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::vector<Row> rows;
    if (!std::getline(in, line)) return rows;
    const std::vector<std::string> head = cells(line);
    int total = -1, acc = -1;
    for (std::size_t k = 0; k < head.size(); ++k) {
        if (head[k] == "Total Datapoint no.") total = static_cast<int>(k);
        if (head[k] == "Acc_x") acc = static_cast<int>(k);
    }
    EXPECT_GE(total, 0) << path;
    EXPECT_GE(acc, 0) << path;
    if (total < 0 || acc < 0) return rows;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> c = cells(line);
        if (c.size() < static_cast<std::size_t>(std::max(total, acc + 2) + 1)) {
            ADD_FAILURE() << "short row in " << path << ": " << line;
            break;
        }
        Row r;
        std::from_chars(c[static_cast<std::size_t>(total)].data(), c[static_cast<std::size_t>(total)].data() + c[static_cast<std::size_t>(total)].size(), r.total);
        for (int a = 0; a < 3; ++a) r.acc[a] = c[static_cast<std::size_t>(acc + a)];
        rows.push_back(std::move(r));
    }
    return rows;
}

std::string key(const Row& r) { return r.acc[0] + "|" + r.acc[1] + "|" + r.acc[2]; }

// ---- Every sector and block layout, and record layouts, on small files --------------------

struct SeekCase {
    const char* name;
    FixtureOptions options;
    int entry;              // data-file dialog entry
    const char* split_box;  // "Split size:" before the layout's rounding
};

FixtureOptions record(const char* letters, const char* rate, const char* code, int records) {
    FixtureOptions o;
    o.layout = FixtureLayout::Record;
    o.letters = letters;
    o.rate_code = rate;
    o.record_code = code;
    o.data_units = records;
    return o;
}
FixtureOptions units(FixtureLayout l, int n) {
    FixtureOptions o;
    o.layout = l;
    o.data_units = n;
    return o;
}
FixtureOptions orv(OrvModel m, int n) {
    FixtureOptions o = units(FixtureLayout::ORV, n);
    o.orv_model = m;
    return o;
}
FixtureOptions ksa(int n) {
    FixtureOptions o = units(FixtureLayout::KSA, n);
    o.rate_hz = 50;
    return o;
}

FixtureOptions dated_orv() {
    FixtureOptions o = orv(OrvModel::FirstGeneration, 29);
    o.orv_date_block = true;
    return o;
}
FixtureOptions dated_ksa() {
    FixtureOptions o = ksa(17);
    o.ksa_date_sector = true;
    return o;
}

// Files stay below 1000 samples, where the fixtures' acceleration counters are unique per
// sample, so an exported row names its sample. Split sizes are chosen (after the layout's
// rounding) so that half a split falls inside a sector or block wherever the rounding allows it.
std::vector<SeekCase> seek_cases() {
    return {
        {"record, 11-byte records (46 a sector)", record("A", "40", "000", 850), 2, "300"},
        {"record, 23-byte records (22 a sector)", record("AMTP", "40", "000", 850), 2, "300"},
        {"record, 19-byte records (26 a sector)", record("AM  X", "90", "999", 850), 2, "300"},
        {"record, n x E + 1 samples", record("A", "40", "000", 601), 2, "300"},
        {"54 a sector (SWL)", units(FixtureLayout::SWL, 15), 2, "330"},
        {"52 a sector (SQA)", units(FixtureLayout::SQA, 16), 2, "320"},
        {"47 a sector (SAU)", units(FixtureLayout::SAU, 17), 2, "290"},
        {"43 a sector (TRB)", units(FixtureLayout::TRB, 19), 2, "260"},
        {"38 a sector (SWE), half a split of 1.5 sectors", units(FixtureLayout::SWE, 8), 2, "270"},
        {"37 a sector (RWL)", units(FixtureLayout::RWL, 22), 2, "300"},
        {"23 a sector (DKA, dual Keller)", units(FixtureLayout::DKA, 37), 2, "300"},
        {"23 a sector (FW2)", units(FixtureLayout::FW2, 37), 2, "300"},
        {"CAP, 40 a sector without header", units(FixtureLayout::CAP, 21), 11, "300"},
        {"CAT, 40 a sector without header", units(FixtureLayout::CAT, 21), 12, "300"},
        {"ORV first generation, 30 a block", orv(OrvModel::FirstGeneration, 29), 15, "300"},
        {"ORV acceleration only, 35 a block", orv(OrvModel::AccOnly, 25), 15, "340"},
        {"ORV second generation, 28 a block", orv(OrvModel::Gen2, 31), 15, "300"},
        {"KSA, 52 a sector", ksa(17), 17, "320"},
        {"ORV with a date block after its first data block", dated_orv(), 15, "300"},
        {"KSA with a date sector after its first data sector", dated_ksa(), 17, "320"},
    };
}

// The generated file loaded whole as one split through the chooser (entry `entry` of its menu)
// and saved: the sample number of each row, found by its acceleration, which no two samples share.
void map_samples_of_whole_file(const TempDir& dir, const std::string& path, int entry, std::int64_t samples,
                               std::map<std::string, std::int64_t>& sample_of) {
    TestBench tb;
    choose(tb, path, entry);
    ASSERT_EQ(tb.wb.controls.text("textBox4"), std::to_string(samples));
    load(tb, "1000000");
    ASSERT_EQ(tb.wb.split.max_halves, 1);
    const std::vector<Row> whole = read_table(save_loaded_split(tb.wb, dir.path(), "whole"));
    ASSERT_EQ(static_cast<std::int64_t>(whole.size()), samples);
    for (std::size_t r = 0; r < whole.size(); ++r) {
        ASSERT_TRUE(sample_of.emplace(key(whole[r]), static_cast<std::int64_t>(r)).second)
            << "acceleration of sample " << r << " is not unique";
    }
}

TEST(SplitExportIndex, EveryLayoutExportsEachSplitFromItsFirstSample) {
    for (const SeekCase& c : seek_cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(c.options);
        const std::string path = dir.file("f" + fx.extension);
        fx.write(path);
        ASSERT_LT(fx.written_samples, 1000);

        // The whole file as one split: row r is sample r.
        std::map<std::string, std::int64_t> sample_of;
        ASSERT_NO_FATAL_FAILURE(map_samples_of_whole_file(dir, path, c.entry, fx.header_samples, sample_of));

        TestBench tb;
        Workbench& wb = tb.wb;
        choose(tb, path, c.entry);
        load(tb, c.split_box);
        // An edit of the box after the load moves no split: the seek and the write-back both use
        // the split size the load started with.
        wb.controls.set_text("eventsperfile", "777");
        const int splits = static_cast<int>(wb.split.max_halves);
        ASSERT_GE(splits, 5);
        // The last split first, then the others from the start.
        std::vector<int> order{splits};
        for (int s = 1; s < splits; ++s) order.push_back(s);
        for (int s : order) {
            SCOPED_TRACE("split " + std::to_string(s));
            // A read past the end of the file leaves the stream failed; the next switch clears it.
            if (s == 1) wb.loop.file->setstate(std::ios::failbit | std::ios::eofbit);
            switch_to(wb, s);
            const std::int64_t start = split_start(wb.split, s);
            const std::vector<Row> rows = read_table(save_loaded_split(wb, dir.path(), "s" + std::to_string(s) + "_"));
            ASSERT_EQ(static_cast<std::int64_t>(rows.size()), split_length(wb.split, s));
            ASSERT_LE(start + split_length(wb.split, s), fx.header_samples);
            for (std::size_t k = 0; k < rows.size(); ++k) {
                const auto it = sample_of.find(key(rows[k]));
                ASSERT_NE(it, sample_of.end()) << "row " << k << " is no sample of the file";
                ASSERT_EQ(it->second, start + static_cast<std::int64_t>(k)) << "row " << k;
                ASSERT_EQ(rows[k].total, start + static_cast<std::int64_t>(k) + 1) << "row " << k;
            }
        }
    }
}

// "Export splits list" reads the next split of the list while it writes the current one: with
// lists that skip splits, run to the file's end or stop short of it, every file written holds its
// own split's samples, for the sector layouts and for block layouts beside them.
TEST(SplitExportIndex, SplitListExportWritesEachListedSplitFromItsOwnSamples) {
    struct ListCase {
        const char* name;
        FixtureOptions options;
        const char* split_box;
    };
    const std::vector<ListCase> layouts = {
        {"54 a sector (SWL)", units(FixtureLayout::SWL, 15), "330"},
        {"52 a sector (SQA)", units(FixtureLayout::SQA, 16), "320"},
        {"37 a sector (RWL)", units(FixtureLayout::RWL, 22), "300"},
        {"23 a sector (DKA, dual Keller)", units(FixtureLayout::DKA, 37), "300"},
        {"23 a sector (FW2)", units(FixtureLayout::FW2, 37), "300"},
        {"47 a sector (SAU)", units(FixtureLayout::SAU, 17), "290"},
        {"record, 11-byte records (46 a sector)", record("A", "40", "000", 850), "300"},
    };
    for (const ListCase& c : layouts) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(c.options);
        const std::string path = dir.file("f" + fx.extension);
        fx.write(path);
        ASSERT_LT(fx.written_samples, 1000);

        std::map<std::string, std::int64_t> sample_of;
        ASSERT_NO_FATAL_FAILURE(map_samples_of_whole_file(dir, path, 2, fx.header_samples, sample_of));

        TestBench tb;
        Workbench& wb = tb.wb;
        choose(tb, path, 2);
        load(tb, c.split_box);
        const int splits = static_cast<int>(wb.split.max_halves);
        ASSERT_GE(splits, 5);
        const std::string last = std::to_string(splits);
        std::vector<int> every, gaps;
        for (int s = 1; s <= splits; ++s) {
            every.push_back(s);
            if (s != 1 && s != 4) gaps.push_back(s);
        }
        const std::vector<std::pair<std::string, std::vector<int>>> lists = {
            {"1-" + last, every},
            {"2,3,5-" + last, gaps},
            {"1,4", {1, 4}},
        };
        for (const auto& [list, expected] : lists) {
            SCOPED_TRACE("list " + list);
            TempDir out;
            choose_index_columns(wb, out.path(), "list");
            wb.controls.set_text("textBox15", list);
            export_all_data_Click(wb);
            run_pipeline(wb, 10000);
            EXPECT_FALSE(wb.requests.load_and_save_all_data);
            EXPECT_EQ(tb.fakes.prompts.last_text(), "All done!");
            std::size_t files = 0;
            for (const auto& e : std::filesystem::directory_iterator(out.path())) {
                (void)e;
                ++files;
            }
            EXPECT_EQ(files, expected.size());
            for (int s : expected) {
                SCOPED_TRACE("split " + std::to_string(s));
                std::string file;
                for (const auto& e : std::filesystem::directory_iterator(out.path()))
                    if (e.path().filename().string().find("_split#" + std::to_string(s) + "_") != std::string::npos)
                        file = e.path().string();
                ASSERT_FALSE(file.empty());
                const std::vector<Row> rows = read_table(file);
                const std::int64_t start = split_start(wb.split, s);
                ASSERT_EQ(static_cast<std::int64_t>(rows.size()), split_length(wb.split, s));
                for (std::size_t k = 0; k < rows.size(); ++k) {
                    const auto it = sample_of.find(key(rows[k]));
                    ASSERT_NE(it, sample_of.end()) << "row " << k << " is no sample of the file";
                    ASSERT_EQ(it->second, start + static_cast<std::int64_t>(k)) << "row " << k;
                    ASSERT_EQ(rows[k].total, start + static_cast<std::int64_t>(k) + 1) << "row " << k;
                }
            }
        }
    }
}

// ---- Sector files whose splits are decoded on all cores ------------------------------------

// Files of about 400,000 samples loaded through the chooser in splits of 200,000, which are
// decoded in pieces on every core. In every split switched to (the second starts inside a sector,
// the last is short), the channels the load leaves as decoded (acceleration as read, battery,
// light) and the audio triggers noted are what one pass over the split's own bytes gives.
TEST(SplitExportIndex, SplitsDecodedOnAllCoresHoldTheirOwnSamples) {
    const std::pair<FixtureLayout, int> layouts[] = {
        {FixtureLayout::SWL, 7500}, {FixtureLayout::TWA, 7500}, {FixtureLayout::SQA, 7800}, {FixtureLayout::RWL, 11000}};
    for (const auto& [layout, sectors] : layouts) {
        FixtureOptions o = units(layout, sectors);
        o.acc_encodes_index = true;  // no two samples alike
        o.keep_truth = false;
        o.audio_trigger_unit = sectors / 2;
        const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
        SCOPED_TRACE(std::to_string(fx.samples_per_unit) + " samples a sector");
        TempDir dir;
        const std::string path = dir.file("long" + fx.extension);
        fx.write(path);
        TestBench tb;
        Workbench& wb = tb.wb;
        choose(tb, path, 2);
        load(tb, "200000");
        ASSERT_GE(wb.store.target_events, 2 * decode_piece_samples);
        const DecodeConfig& cfg = wb.loop.decode_config;
        ASSERT_TRUE(splits_decode_in_pieces(cfg.kind));
        const auto last = static_cast<int>(wb.split.max_halves);
        std::size_t triggers = 0;
        for (const int s : {1, 2, last}) {
            SCOPED_TRACE("split " + std::to_string(s));
            if (s != 1) switch_to(wb, s);
            const std::int64_t start = split_start(wb.split, s);
            const std::int32_t n = wb.store.target_events;
            ASSERT_EQ(n, split_length(wb.split, s));
            // One pass over the split's bytes, straight from the file's bytes.
            ChannelStore one;
            one.allocate(n);
            one.target_events = n;
            const SplitSeek seek = seek_split(cfg, fx.first_data_offset, start);
            auto pos = static_cast<std::size_t>(seek.offset);
            const ReadBytes read = [&](std::uint8_t* dst, std::size_t k) {
                const std::size_t take = std::min(k, fx.bytes.size() - std::min(pos, fx.bytes.size()));
                std::copy_n(fx.bytes.begin() + static_cast<std::ptrdiff_t>(pos), take, dst);
                pos += take;
                return take;
            };
            DecodeState ds;
            ds.begin_split();
            decode_logger_split(cfg, read, one, ds, nullptr, nullptr, seek.skip_samples);
            ASSERT_EQ(one.ctr_1000000, n);
            EXPECT_EQ(wb.decode.audio_trigger_samples, ds.audio_trigger_samples);
            triggers += ds.audio_trigger_samples.size();
            for (const int c : {49, 50, 51, 38, 39}) {
                const std::int32_t *a = wb.store.channel(c), *b = one.channel(c);
                const auto at = std::mismatch(a, a + n, b).first - a;
                ASSERT_EQ(at, n) << "channel " << c << " differs from sample " << at;
            }
        }
        EXPECT_GE(triggers, 1u);
    }
}

// ---- The record layout at full size: 2,500,000 samples in splits of 1,000,000 ------------

constexpr std::int64_t million_samples = 2500000;

class RecordLayoutMillions : public ::testing::Test {
protected:
    // Written once for the suite: 11-byte records (46 to a sector, so no split of 1,000,000 or
    // half of one starts on a sector boundary) whose acceleration spells the sample number.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempDir>();
        FixtureOptions o = record("A", "40", "000", static_cast<int>(million_samples));
        o.acc_encodes_index = true;
        o.keep_truth = false;
        const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
        path_ = dir_->file("million.txt");
        fx.write(path_);
    }
    static void TearDownTestSuite() { dir_.reset(); }

    // Sample number spelt by a 16-bit record's acceleration cells: each count is stored as
    // count x 256 and exported in g (/ 4096), i.e. count / 16, exactly.
    static std::int64_t index_of(const Row& r) {
        int count[3];
        for (int a = 0; a < 3; ++a) {
            double g = 0;
            std::from_chars(r.acc[a].data(), r.acc[a].data() + r.acc[a].size(), g);
            count[a] = static_cast<int>(std::lround(g * 16));
        }
        return fixtures::index_of_acc_counts(count[0], count[1], count[2]);
    }
    static std::int64_t index_in_store(const ChannelStore& s, std::int64_t i) {
        return fixtures::index_of_acc_counts(s.at(0, i) / 256, s.at(1, i) / 256, s.at(2, i) / 256);
    }

    static std::unique_ptr<TempDir> dir_;
    static std::string path_;
};
std::unique_ptr<TempDir> RecordLayoutMillions::dir_;
std::string RecordLayoutMillions::path_;

TEST_F(RecordLayoutMillions, ExportingEverySplitGivesTheWholeFileIndexOfEachRow) {
    TestBench tb;
    Workbench& wb = tb.wb;
    TempDir out;
    choose(tb, path_, 2);
    ASSERT_EQ(wb.controls.text("textBox4"), std::to_string(million_samples));
    load(tb, "1000000");
    ASSERT_EQ(wb.split.max_halves, 5);
    choose_index_columns(wb, out.path(), "rec");
    wb.controls.set_text("textBox15", "1-5");
    export_all_data_Click(wb);
    run_pipeline(wb, 10000);
    EXPECT_FALSE(wb.requests.load_and_save_all_data);
    EXPECT_EQ(tb.fakes.prompts.last_text(), "All done!");

    for (int s = 1; s <= 5; ++s) {
        SCOPED_TRACE("split " + std::to_string(s));
        std::string file;
        for (const auto& e : std::filesystem::directory_iterator(out.path()))
            if (e.path().filename().string().find("_split#" + std::to_string(s) + "_") != std::string::npos)
                file = e.path().string();
        ASSERT_FALSE(file.empty());
        const std::vector<Row> rows = read_table(file);
        const std::int64_t start = split_start(wb.split, s);
        EXPECT_EQ(start, (s - 1) * 500000);
        ASSERT_EQ(static_cast<std::int64_t>(rows.size()), s == 5 ? 500000 : 1000000);
        for (std::size_t k = 0; k < rows.size(); ++k) {
            ASSERT_EQ(index_of(rows[k]), start + static_cast<std::int64_t>(k)) << "row " << k;
            ASSERT_EQ(rows[k].total, start + static_cast<std::int64_t>(k) + 1) << "row " << k;
        }
    }
}

// Marks, flags and cascade nodes made in split 3 are written to their whole-file samples when
// the user moves to split 2 (which then shows the part they share) and come back with split 3;
// the ".gme" dump of the whole-file array holds them at split_start(3) + i.
TEST_F(RecordLayoutMillions, MarksOfSplitThreeSurviveAVisitToSplitTwoAndReachTheGmeFile) {
    TestBench tb;
    Workbench& wb = tb.wb;
    choose(tb, path_, 2);
    load(tb, "1000000");
    switch_to(wb, 3);
    ASSERT_EQ(index_in_store(wb.store, 0), 1000000);
    struct Mark {
        std::int64_t i;
        std::int32_t value, flags, node;
    };
    const Mark marks[] = {{0, 1, 0x0100, 11}, {1, 9, 0x8000, -3}, {499999, 4, 0x0400, 77}, {500000, 5, 0x0200, 5},
                          {999999, 7, 0xF000, 123456}};
    for (const Mark& m : marks) {
        wb.store.at(ch::marked_events, m.i) = m.value;
        wb.store.at(ch::bitwise, m.i) = m.flags;
        wb.store.at(ch::cascade_node, m.i) = m.node;
    }

    switch_to(wb, 2);
    // Split 2 is read from the sector holding sample 500,000 and starts with that sample.
    EXPECT_EQ(index_in_store(wb.store, 0), 500000);
    EXPECT_EQ(index_in_store(wb.store, 999999), 1499999);
    for (const Mark& m : marks) {
        const auto x = static_cast<std::size_t>(1000000 + m.i);
        EXPECT_EQ(wb.store.marked_events_global[x], m.value) << m.i;
        EXPECT_EQ(wb.whole.global_bitwise_matrix[x], m.flags) << m.i;
        EXPECT_EQ(wb.whole.behavioural_cascade_array[x], m.node) << m.i;
        if (m.i < 500000) {
            EXPECT_EQ(wb.store.at(ch::marked_events, 500000 + m.i), m.value) << m.i;
            EXPECT_EQ(wb.store.at(ch::cascade_node, 500000 + m.i), m.node) << m.i;
        }
    }
    EXPECT_EQ(wb.store.marked_events_global[999999], 0);
    EXPECT_EQ(wb.store.marked_events_global[2000000], 0);

    switch_to(wb, 3);
    for (const Mark& m : marks) {
        EXPECT_EQ(wb.store.at(ch::marked_events, m.i), m.value) << m.i;
        EXPECT_EQ(wb.store.at(ch::bitwise, m.i), m.flags) << m.i;
        EXPECT_EQ(wb.store.at(ch::cascade_node, m.i), m.node) << m.i;
    }

    TempDir out;
    const std::string gme = out.file("f_global_marked_events_0.gme");
    std::string error;
    const auto labels = default_marked_event_labels();
    ASSERT_TRUE(write_global_marked_events(gme, wb.store.marked_events_global, labels, error)) << error;
    const GlobalMarkedEventsFile f = read_global_marked_events(gme);
    ASSERT_TRUE(f.ok) << f.error;
    ASSERT_EQ(static_cast<std::int64_t>(f.values.size()), million_samples);
    std::int64_t marked = 0;
    for (std::uint8_t v : f.values) marked += v != 0;
    EXPECT_EQ(marked, static_cast<std::int64_t>(std::size(marks)));
    for (const Mark& m : marks)
        EXPECT_EQ(f.values[static_cast<std::size_t>(split_start(wb.split, 3) + m.i)], m.value) << m.i;
}

}  // namespace
}  // namespace vekt::testing
