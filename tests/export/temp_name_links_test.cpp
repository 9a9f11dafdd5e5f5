// Every file tool writes its output under a temporary name beside the final one. A link planted at
// that name (ln -s ../victim.txt out/seal.txt.vekt-part) must not carry the write to the file it
// points at: each tool is run through its controls with such a link in place, and afterwards the
// victim is as it was and the output is a regular file holding what the tool writes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/common/workbench.h"
#include "export/sd_card.h"
#include "fixtures/logger_writer.h"
#include "input/raw_file.h"
#include "support/sd_card_image.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

void press(Workbench& wb, const char* name) { wb.controls.table().at(name).on_click(wb); }

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The folders of one case: the victim beside the output folder, the inputs apart.
struct Folders {
    TempDir root;
    std::filesystem::path out = root.path() / "out", in = root.path() / "in";
    std::string victim = (root.path() / "victim.txt").string();
    Folders() {
        std::filesystem::create_directories(out);
        std::filesystem::create_directories(in);
        write_bytes(victim, "the victim's own words\n");
    }
    std::string in_file(const std::string& name) const { return (in / name).string(); }
    std::string out_file(const std::string& name) const { return (out / name).string(); }
};

struct Case {
    const char* tool;
    std::string output;  // the file name the tool writes in `out`
    std::string suffix;  // of its temporary name
    // Prepares the inputs, presses the controls; returns the bytes the output must hold.
    std::function<std::string(TestBench&, const Folders&)> run;
};

std::string sd_card_extraction(TestBench& b, const Folders& f) {
    const std::string image = f.in_file("card.img");
    TempDir scratch;
    EXPECT_EQ(make_fat16_card(scratch, image, 12'000), "");
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::SWL;
    o.data_units = 40;
    o.keep_truth = false;
    put_guided_recording(image, 7'000, fixtures::make_logger_fixture(o), "KRUV");
    press(b.wb, "extract_data_from_sd_card_button");
    b.wb.controls.set_text("extracted_data_filename_tb", "seal");
    b.fakes.files.choices.push_back({true, image, 0});
    b.fakes.files.choices.push_back({true, f.out.string(), 0});
    press(b.wb, "extracted_data_filename_button");
    const std::string expected = scratch.file("expected");
    EXPECT_TRUE(dd_append(image, 7'000, 1, expected) && dd_append(image, 7'000, 1, expected) &&
                dd_append(image, 7'003, 41, expected));
    return read_text_file(expected);
}

std::string split_into_one_piece(TestBench& b, const Folders& f) {
    const std::string path = f.in_file("log.txt");
    fixtures::write_large_sector_file(path, 300);
    press(b.wb, "split_qm_files_panel_button");
    b.fakes.files.choices.push_back({true, path, 0});
    press(b.wb, "split_file_select_file_button");
    b.fakes.files.choices.push_back({true, f.out.string(), 0});
    press(b.wb, "split_file_set_directory_button");
    b.wb.controls.set_text("split_file_number_of_files_tb", "1");
    press(b.wb, "split_file_go_button");
    // One piece: the header unchanged, then the data sectors up to the first whose recording
    // markers (bytes 10 and 11) differ from the first one's.
    const std::string whole = read_text_file(path);
    std::string piece = whole.substr(0, 1024);
    for (std::size_t at = 1024; at + 512 <= whole.size(); at += 512) {
        if (whole[at + 10] != whole[1024 + 10] || whole[at + 11] != whole[1024 + 11]) break;
        piece += whole.substr(at, 512);
    }
    return piece;
}

std::string converted_merge(TestBench& b, const Folders& f) {
    std::string expected = "RS";
    const std::int32_t counts[2] = {30, 20}, total = 50;
    expected.append(reinterpret_cast<const char*>(&total), 4);
    std::vector<std::string> bodies(raw_body_channels('S').size());
    for (int k = 0; k < 2; ++k) {
        RawFileContent c;
        c.header.letter = 'S';
        c.header.count = counts[k];
        for (std::size_t ch = 0; ch < bodies.size(); ++ch) {
            std::vector<std::int32_t> v;
            for (int i = 0; i < counts[k]; ++i) v.push_back(k * 100000 + static_cast<int>(ch) * 1000 + i);
            bodies[ch].append(reinterpret_cast<const char*>(v.data()), v.size() * 4);
            c.blocks.push_back(v);
        }
        EXPECT_TRUE(write_raw_file(f.in_file(k == 0 ? "a.raw" : "b.raw"), c));
    }
    for (const std::string& s : bodies) expected += s;
    Workbench& wb = b.wb;
    wb.controls.set_checked("checkBox1", false);
    wb.controls.table().at("checkBox1").on_change(wb);
    wb.controls.set_text("merge_file_set_working_directory_tb", f.out.string());
    b.fakes.files.choices.push_back({true, f.in_file("a.raw"), 0});
    press(wb, "merge_file_a");
    b.fakes.files.choices.push_back({true, f.in_file("b.raw"), 0});
    press(wb, "merge_file_b");
    wb.controls.set_text("split_filename", "dive");
    wb.controls.set_text("split_counter", "7");
    press(wb, "merge_file_go");
    return expected;
}

std::string separator_conversion(TestBench& b, const Folders& f) {
    // The converted file goes beside its input.
    const std::string input = f.out_file("table.txt");
    write_bytes(input, "1\t2\t3\r\n4\t5\t6\r\n");
    b.fakes.files.multiple.push_back({true, {input}, 0});
    press(b.wb, "select_file_tab_to_csv_button");
    press(b.wb, "select_file_tab_to_csv_convert_button");
    return "1,2,3\r\n4,5,6\r\n";
}

std::string text_table_merge(TestBench& b, const Folders& f) {
    const std::string first = f.out_file("rows.csv");
    write_bytes(first, "t,x\r\n1,2\r\n");
    write_bytes(f.in_file("more.csv"), "t,x\r\n3,4\r\n");
    b.fakes.files.multiple.push_back({true, {first, f.in_file("more.csv")}, 0});
    press(b.wb, "merge_csv_files_select_button");
    b.wb.controls.set_checked("merge_csv_omit_cb", true);
    press(b.wb, "merge_csv_files_go_button");
    return "t,x\r\n1,2\r\n3,4\r\n";
}

// The table saved from the example recording into `out`; the file name it gets.
std::string save_table(TestBench& b, const std::string& folder) {
    EXPECT_TRUE(load_example_recording(b));
    b.wb.controls.set_text("textBox3", folder);
    press(b.wb, "save_data_button");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names.size() == 1 ? names[0] : std::string();
}

TEST(TemporaryNames, ALinkPlantedAtAToolsTemporaryNameIsNeverWrittenThrough) {
    // The table save's name and bytes, from a save into a folder without a link.
    std::string table_name, table_bytes;
    {
        TestBench plain;
        TempDir d;
        table_name = save_table(plain, d.path().string());
        ASSERT_FALSE(table_name.empty());
        table_bytes = read_text_file(d.file(table_name));
        ASSERT_GT(table_bytes.size(), 100u);
    }
    const std::vector<Case> cases = {
        {"SD-card extraction", "seal.txt", ".vekt-part", sd_card_extraction},
        {"split", "log_0.txt", ".vekt-part", split_into_one_piece},
        {"converted-file merge", "dive_merged_7.raw", ".vekt-part", converted_merge},
        {"separator conversion", "table.csv", ".vekt-part", separator_conversion},
        {"text-table merge", "rows_merged_1.csv", ".vekt-part", text_table_merge},
        {"table save", table_name, ".part",
         [&table_bytes](TestBench& b, const Folders& f) {
             EXPECT_TRUE(load_example_recording(b));
             b.wb.controls.set_text("textBox3", f.out.string());
             press(b.wb, "save_data_button");
             return table_bytes;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        Folders f;
        const std::string planted = f.out_file(c.output + c.suffix);
        ASSERT_EQ(::symlink("../victim.txt", planted.c_str()), 0);
        TestBench b;
        const std::string expected = c.run(b, f);
        EXPECT_EQ(read_text_file(f.victim), "the victim's own words\n");
        const std::string output = f.out_file(c.output);
        struct stat st {};
        ASSERT_EQ(::lstat(output.c_str(), &st), 0) << "no output " << output;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << output << " is not a regular file";
        EXPECT_TRUE(read_text_file(output) == expected) << output;
        EXPECT_FALSE(std::filesystem::is_symlink(planted)) << "the planted link is still there";
    }
}

}  // namespace
}  // namespace vekt::testing
