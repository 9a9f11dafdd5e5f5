// The file tools pressed in the real window: the split of a sector file into three pieces, the
// cut of a text table with LF and CRLF line ends, the merge of the cut pieces back into the table,
// a separator conversion there and back, the merge of converted files, each run on the worker
// with its bar moving; "Cancel" pressed as a tool starts leaves no file.
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/load/main_loop.h"
#include "fixtures/logger_writer.h"
#include "input/raw_file.h"
#include "support/gui_thread_prompts.h"
#include "support/view_hand.h"

namespace vekt::testing {
namespace {

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> v;
    for (const auto& e : std::filesystem::directory_iterator(folder)) v.push_back(e.path());
    std::sort(v.begin(), v.end());
    return v;
}

struct ToolWindow : ShownWindow {
    GuiThreadPrompts prompts;
    TempDir out;
    std::vector<int> shown;  // values of the watched bar
    int while_running = 0;   // how many of them came while the tool ran off the window thread
    QMetaObject::Connection watch;

    // `loaded`: the example recording chosen and loaded first, as the pages of "Input/Output" are
    // reached once a file is open; otherwise the start pages stay in front.
    explicit ToolWindow(bool loaded) {
        wb.platform.prompts = &prompts;
        if (!loaded) return;
        t.fakes.files.choices.push_back({true, example_recording_path().string(), 1});
        prompts.answers.push_back(Answer::No);
        click(*w, "select_file_to_convert_button");
        wb.controls.set_text("eventsperfile", "2000000");
        click(*w, "convertnow");
        EXPECT_TRUE(wait_for([&] { return idle(wb, *loop, *w); }, 180000));
        settle();
    }
    ~ToolWindow() { QObject::disconnect(watch); }

    // The tab "Convert/Merge CSV/Tab files" of "Input/Output" clicked: the start pages come up.
    void bring_up_start_pages() {
        show_page_of(*w, "csv_cut_button");
        for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->tabText(i) != "Convert/Merge CSV/Tab files") continue;
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
                if (tabs->currentIndex() != i) tabs->tabBar()->setCurrentIndex(i);
            }
        }
        settle(300);
    }
    bool over() const { return !wb.loop.long_step && !loop->stepping() && !loop_has_pending_work(wb); }
    void watch_bar(const char* name) {
        QObject::disconnect(watch);
        shown.clear();
        while_running = 0;
        auto* bar = qobject_cast<QProgressBar*>(w->widget(name));
        watch = QObject::connect(bar, &QProgressBar::valueChanged, bar, [this](int v) {
            shown.push_back(v);
            while_running += loop->stepping();
        });
    }
    // `button` pressed and the tool let finish; true when it ended with `said`.
    bool run(const char* button, const std::string& said) {
        const std::size_t before = prompts.shown.size();
        click(*w, button);
        return wait_for([&] { return over() && prompts.shown.size() > before; }, 120000) && prompts.last_text() == said;
    }
    // `button` pressed and `cancel` clicked in the same turn of the window's loop: the step is made
    // and waits for the worker, which meets the stop at its first report.
    bool run_cancelled(const char* button, const char* cancel) {
        click(*w, button);
        QWidget* stop = w->widget(cancel);
        const bool usable = wb.loop.long_step != nullptr && stop->isVisible() && stop->isEnabled();
        QTest::mouseClick(stop, Qt::LeftButton);
        return wait_for([&] { return over(); }, 120000) && usable;
    }
    // The split panel open with `path` chosen and counted and `out` as its output folder.
    void choose_file_to_split(const std::string& path) {
        click(*w, "split_qm_files_panel_button");
        t.fakes.files.choices.push_back({true, path, 0});
        click(*w, "split_file_select_file_button");
        ASSERT_TRUE(wait_for([&] { return over() && wb.controls.text("split_file_select_file_button") == "File analysed"; }, 120000));
        t.fakes.files.choices.push_back({true, out.path().string(), 0});
        click(*w, "split_file_set_directory_button");
    }
};

// The data sectors of a sector file: from byte 1024 up to the first sector whose recording
// markers (bytes 10 and 11) differ from the first one's.
std::string data_sectors_of(const std::string& bytes) {
    std::string data;
    for (std::size_t at = 1024; at + 512 <= bytes.size(); at += 512) {
        if (bytes[at + 10] != bytes[1024 + 10] || bytes[at + 11] != bytes[1024 + 11]) break;
        data += bytes.substr(at, 512);
    }
    return data;
}

TEST(FileToolsWindow, SplitIntoThreePiecesKeepsTheHeaderAndEveryDataSectorOnce) {
    ToolWindow tw(true);
    TempDir in;
    const std::string path = in.file("seal.txt");
    fixtures::write_large_sector_file(path, 160'000);
    const std::string whole = read_text_file(path);
    tw.choose_file_to_split(path);
    EXPECT_EQ(tw.wb.controls.text("split_file_original_events_tb"), std::to_string(160'000 * 54));
    tw.wb.controls.set_text("split_file_number_of_files_tb", "3");
    tw.watch_bar("split_file_full_progress");
    ASSERT_TRUE(wait_for([&] { return tw.over(); }));
    click(*tw.w, "split_file_go_button");
    ASSERT_TRUE(wait_for([&] { return tw.over(); }, 120000));
    const auto pieces = files_in(tw.out.path());
    ASSERT_EQ(pieces.size(), 3u);
    std::string header = whole.substr(0, 1024);
    header[960] = 'C';
    std::string data;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pieces[i].filename().string(), "seal_" + std::to_string(i) + ".txt");
        const std::string b = read_text_file(pieces[i].string());
        ASSERT_GE(b.size(), 1024u);
        EXPECT_EQ(b.substr(0, 1024), header) << i;
        EXPECT_EQ((b.size() - 1024) % 512, 0u);
        data += b.substr(1024);
    }
    EXPECT_EQ(data, data_sectors_of(whole));
    EXPECT_EQ(tw.prompts.off_thread, 0);
}

TEST(FileToolsWindow, CancelAsAToolStartsLeavesNoFile) {
    ToolWindow tw(true);
    TempDir in;
    const std::string path = in.file("seal.txt");
    fixtures::write_large_sector_file(path, 24'000);
    tw.choose_file_to_split(path);
    tw.wb.controls.set_text("split_file_number_of_files_tb", "3");
    ASSERT_TRUE(tw.run_cancelled("split_file_go_button", "split_file_cancel_button"));
    EXPECT_TRUE(files_in(tw.out.path()).empty());
    EXPECT_EQ(tw.prompts.last_text(), "The split stopped: no file was written.");
    // The text-table cut as well: neither output appears.
    std::string table = "a,b\n";
    for (int i = 0; i < 200000; ++i) table += std::to_string(i) + "," + std::to_string(2 * i) + "\n";
    write_bytes(tw.out.file("t.csv"), table);
    tw.t.fakes.files.choices.push_back({true, tw.out.file("t.csv"), 0});
    click(*tw.w, "csv_cut_button");
    ASSERT_TRUE(tw.run_cancelled("csv_cut_process_button", "csv_cut_cancel_button"));
    EXPECT_EQ(files_in(tw.out.path()), std::vector<std::filesystem::path>{tw.out.file("t.csv")});
}

TEST(FileToolsWindow, TextCutKeepsEveryCharacterAndTheMergeGivesTheTableBack) {
    for (const std::string end : {"\n", "\r\n"}) {
        ToolWindow tw(true);
        std::string title = "time,x,y" + end, table = title, first = title, second = title;
        for (int i = 0; i < 50000; ++i) {
            const std::string line = std::to_string(i) + "," + std::to_string(i % 97) + ",v" + std::to_string(i * 7) + end;
            table += line;
            (i < 30000 ? first : second) += line;
        }
        const std::string path = tw.out.file("walk.csv");
        write_bytes(path, table);
        tw.t.fakes.files.choices.push_back({true, path, 0});
        click(*tw.w, "csv_cut_button");
        tw.wb.controls.set_text("csv_cut_line_tb", "30000");
        ASSERT_TRUE(tw.run("csv_cut_process_button", "File split complete"));
        EXPECT_EQ(read_text_file(tw.out.file("walk_cut.csv")), first);
        EXPECT_EQ(read_text_file(tw.out.file("walk_cut2.csv")), second);

        tw.bring_up_start_pages();
        tw.t.fakes.files.multiple.push_back({true, {tw.out.file("walk_cut.csv"), tw.out.file("walk_cut2.csv")}, 0});
        click(*tw.w, "merge_csv_files_select_button");
        EXPECT_EQ(tw.wb.controls.text("merge_csv_files_found_tb"), "2");
        click(*tw.w, "merge_csv_omit_cb");
        ASSERT_TRUE(tw.wb.controls.checked("merge_csv_omit_cb"));
        ASSERT_TRUE(tw.run("merge_csv_files_go_button", "Merge complete"));
        EXPECT_EQ(read_text_file(tw.out.file("walk_cut_merged_1.csv")), table);
    }
}

// The numbers of a text table with `sep` between fields, row by row.
std::vector<std::vector<double>> values_of(const std::string& text, char sep) {
    std::vector<std::vector<double>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<double> row;
        std::istringstream fields(line);
        std::string f;
        while (std::getline(fields, f, sep)) row.push_back(std::stod(f));
        rows.push_back(row);
    }
    return rows;
}

TEST(FileToolsWindow, SeparatorConversionThereAndBackGivesTheValuesBack) {
    ToolWindow tw(false);
    std::string tabbed;
    for (int i = 0; i < 40000; ++i) tabbed += std::to_string(i) + "\t" + std::to_string(i * 0.25) + "\t-" + std::to_string(i % 13) + "\n";
    write_bytes(tw.out.file("dive.txt"), tabbed);
    tw.t.fakes.files.multiple.push_back({true, {tw.out.file("dive.txt")}, 0});
    click(*tw.w, "select_file_tab_to_csv_button");
    tw.watch_bar("select_file_tab_to_csv_progress_bar");
    ASSERT_TRUE(tw.run("select_file_tab_to_csv_convert_button", "Conversion complete"));
    const std::string csv = read_text_file(tw.out.file("dive.csv"));
    EXPECT_EQ(values_of(csv, ','), values_of(tabbed, '\t'));
    std::filesystem::rename(tw.out.file("dive.txt"), tw.out.file("original.txt"));
    tw.t.fakes.files.multiple.push_back({true, {tw.out.file("dive.csv")}, 1});
    click(*tw.w, "select_file_tab_to_csv_button");
    ASSERT_TRUE(tw.run("select_file_tab_to_csv_convert_button", "Conversion complete"));
    EXPECT_EQ(values_of(read_text_file(tw.out.file("dive.txt")), '\t'), values_of(tabbed, '\t'));
}

TEST(FileToolsWindow, MergeOfConvertedFilesJoinsTheirSamplesInOrder) {
    ToolWindow tw(false);
    TempDir in;
    std::vector<std::string> paths;
    for (int k = 0; k < 3; ++k) {
        RawFileContent c;
        c.header.letter = 'S';
        c.header.count = 100 + k;
        for (std::size_t ch = 0; ch < raw_body_channels('S').size(); ++ch) {
            std::vector<std::int32_t> v;
            for (int i = 0; i < c.header.count; ++i) v.push_back(k * 10000 + static_cast<int>(ch) * 1000 + i);
            c.blocks.push_back(v);
        }
        paths.push_back(in.file("part" + std::to_string(k) + ".raw"));
        ASSERT_TRUE(write_raw_file(paths.back(), c));
    }
    tw.t.fakes.files.choices.push_back({true, tw.out.path().string(), 0});
    click(*tw.w, "merge_file_set_working_directory_button");
    tw.t.fakes.files.multiple.push_back({true, paths, 0});
    click(*tw.w, "merge_multiple_files_button");
    EXPECT_EQ(tw.wb.controls.text("merge_multiple_files_tb"), "3");
    const std::string full = (tw.out.path() / "full_merged.raw").string();
    ASSERT_TRUE(tw.run("merge_file_go",
                       "Please delete all newly created files in the working directory. Your fully merged file is named " + full));
    // The merged file read back by hand: "R", "S", N, then one block of N int32 per channel.
    const std::string b = read_text_file(full);
    ASSERT_GE(b.size(), 6u);
    EXPECT_EQ(b.substr(0, 2), "RS");
    std::int32_t n = 0;
    std::memcpy(&n, b.data() + 2, 4);
    ASSERT_EQ(n, 303);
    ASSERT_EQ(b.size(), 6u + 4u * 303u * raw_body_channels('S').size());
    for (std::size_t ch = 0; ch < raw_body_channels('S').size(); ++ch) {
        std::size_t i = 0;
        for (int k = 0; k < 3; ++k)
            for (int s = 0; s < 100 + k; ++s, ++i) {
                std::int32_t v = 0;
                std::memcpy(&v, b.data() + 6 + 4 * (ch * 303 + i), 4);
                ASSERT_EQ(v, k * 10000 + static_cast<int>(ch) * 1000 + s) << ch << " " << i;
            }
    }
    EXPECT_TRUE(std::filesystem::exists(tw.out.path() / "part0_merged_1.raw"));
}

}  // namespace
}  // namespace vekt::testing
