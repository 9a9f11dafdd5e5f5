// The record-alignment diagnostic as a user reaches it: a record file with three stray bytes in
// its data chosen through the chooser, the recovery group opened on the start page, "Data
// recovery" pressed; the runs of records on the console are checked against the place where the
// test put the stray bytes and against a walk over the bytes written here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/common/workbench.h"
#include "fixtures/logger_writer.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// The runs of records with the same first and last byte, as "a b records end sector", worked out
// from the file's bytes: a sector of 512 bytes holds 512 / length records; a change of either byte
// at a record that is not the first or the ninth of its sector starts the next run.
std::vector<std::string> expected_runs(const std::string& bytes, int length) {
    struct Run {
        int a, b;
        long long n = 0;
        int end = 0;
        long long sector;
    };
    std::vector<Run> runs;
    const int per = 512 / length;
    long long seen = 0;
    for (long long sector = 2; seen < 50000; ++sector) {
        for (int k = 0; k < per && seen < 50000; ++k, ++seen) {
            const std::size_t at = static_cast<std::size_t>(sector * 512 + k * length);
            if (at + static_cast<std::size_t>(length) > bytes.size()) goto done;
            const int a = static_cast<unsigned char>(bytes[at]);
            const int b = static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(length) - 1]);
            if (runs.empty()) runs.push_back({a, b, 0, 0, sector});
            if ((a != runs.back().a || b != runs.back().b) && k != 0 && k != 8) {
                runs.back().end = k;
                runs.push_back({a, b, 0, 0, sector});
            }
            ++runs.back().n;
        }
    }
done:
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& r = runs[i];
        lines.push_back(std::string(i + 1 == runs.size() ? "--> " : "") + "Pairs: " + std::to_string(r.a) + " " +
                        std::to_string(r.b) + " " + std::to_string(r.n) + " " + std::to_string(r.end) + " " +
                        std::to_string(r.sector));
    }
    return lines;
}

void press(Workbench& wb, const char* name) { wb.controls.table().at(name).on_click(wb); }

TEST(RecordAlignment, DataRecoveryFindsTheRecordWhereStrayBytesShiftTheRest) {
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::Record;
    o.letters = "AMTP";
    o.data_units = 600;
    o.keep_truth = false;
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    const int length = fx.byte_length;
    const int per = 512 / length;
    // Three stray bytes in front of record 35: it and every later record move by three bytes.
    constexpr int stray_record = 35;
    ASSERT_NE(stray_record % per, 0);
    ASSERT_NE(stray_record % per, 8);
    std::string bytes(fx.bytes.begin(), fx.bytes.end());
    bytes.insert(static_cast<std::size_t>(fx.unit_offset(stray_record)), "\x77\x77\x77", 3);
    TempDir d;
    const std::string path = d.file("dive.txt");
    {
        std::ofstream f(path, std::ios::binary);
        f << bytes;
    }

    TestBench b;
    Workbench& wb = b.wb;
    EXPECT_FALSE(wb.controls.visible("file_data_recovery_button"));
    b.fakes.files.choices.push_back({true, path, 1});
    press(wb, "select_file_to_convert_button");
    ASSERT_EQ(wb.controls.text("textBox2"), path);
    ASSERT_EQ(wb.input.byte_length, length);
    press(wb, "data_recovery_show_groupbox_button");
    ASSERT_TRUE(wb.controls.visible("file_data_recovery_button"));
    ASSERT_TRUE(wb.controls.enabled("file_data_recovery_button"));
    b.fakes.console.lines.clear();
    press(wb, "file_data_recovery_button");

    std::vector<std::string> pairs;
    for (const std::string& l : b.fakes.console.lines)
        if (l.find("Pairs: ") != std::string::npos) pairs.push_back(l);
    ASSERT_GE(pairs.size(), 2u);
    const auto first = static_cast<unsigned char>(bytes[1024]);
    const auto last = static_cast<unsigned char>(bytes[1024 + static_cast<std::size_t>(length) - 1]);
    // The first run: the records before the stray bytes, ended at the shifted record's position.
    EXPECT_EQ(pairs[0], "Pairs: " + std::to_string(first) + " " + std::to_string(last) + " " + std::to_string(stray_record) +
                            " " + std::to_string(stray_record % per) + " 2");
    EXPECT_EQ(pairs, expected_runs(bytes, length));
    EXPECT_TRUE(wb.input.flags.quilmar_recovery_file);
    // The source is never changed.
    EXPECT_EQ(read_text_file(path), bytes);
}

TEST(RecordAlignment, FilesItCannotReadAreNamed) {
    TestBench b;
    Workbench& wb = b.wb;
    press(wb, "data_recovery_show_groupbox_button");
    press(wb, "file_data_recovery_button");
    EXPECT_EQ(b.fakes.prompts.last_text(), "Please choose a data file first (\"Select data file\").");
    // A sector file: not a file of records.
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::SWL;
    o.data_units = 5;
    TempDir d;
    const std::string path = d.file("seal.txt");
    fixtures::make_logger_fixture(o).write(path);
    b.fakes.files.choices.push_back({true, path, 1});
    press(wb, "select_file_to_convert_button");
    b.fakes.console.lines.clear();
    press(wb, "file_data_recovery_button");
    EXPECT_EQ(b.fakes.prompts.last_text(),
              "The file " + path + " is not a logger file of records: its record alignment cannot be checked.");
    EXPECT_TRUE(b.fakes.console.lines.empty());
    EXPECT_FALSE(wb.input.flags.quilmar_recovery_file);
}

}  // namespace
}  // namespace vekt::testing
