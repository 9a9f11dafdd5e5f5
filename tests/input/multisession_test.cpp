// Multi-file session tables: start, the overwrite question, names kept in the working folder,
// failed opens, stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/common/multisession.h"
#include "app/shell/assembly.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

const ControlTable& table() { return main_window_controls(); }

// Members are built in declaration order, so the fakes exist before the Workbench that takes their
// platform. The constructor then points textBox3, the working folder, at a fresh temporary
// directory, which keeps each bench's tables apart from those of the others.
struct SessionBench {
    FakePlatform fakes;
    Workbench wb{fakes.platform(), table(), default_pipeline_hooks()};
    TempDir dir;
    SessionBench() {
        wb.controls.set_text("textBox3", dir.path().string());
    }
    // Both names end in 0 because no split has been saved on a fresh bench. The tests set no name
    // of their own here, so "Filename" is the name the controls start with.
    std::string header() const { return dir.file("Filename_multi_header_0.txt"); }
    std::string master() const { return dir.file("Filename_multi_master_0.txt"); }
};

// Binary mode keeps "\r\n" as two characters, which the line-end checks need. A file that cannot
// be opened gives an empty string, not an error.
std::string read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(Multisession, StartWritesBothTitleLinesAndStopClosesThem) {
    SessionBench b;
    initialise_multi_session_button_Click_1(b.wb);
    EXPECT_TRUE(b.wb.controls.checked("multi_header_cb"));
    EXPECT_EQ(b.wb.controls.text("multi_button"), "Stop multisession");
    EXPECT_FALSE(b.wb.controls.enabled("initialise_multi_session_button"));
    multi_button_Click(b.wb);
    // One title line each, every title followed by a tab. The master titles follow the column
    // choices: all ticked at start.
    const std::string header = read(b.header()), master = read(b.master());
    // rfind with position 0 can match at the start alone, so a result of 0 means the table begins
    // with these titles. The whole text is streamed to show what was written if it does not.
    EXPECT_EQ(header.rfind("Description \tFilename\tPointer\tDay#\tTime(hh:mm:ss)\t", 0), 0u) << header;
    const std::string tail = "\tDelta max/min altitude\t\r\n";
    EXPECT_EQ(header.substr(header.size() - tail.size()), tail);
    // One newline means that start and stop added nothing after the title line.
    EXPECT_EQ(std::count(header.begin(), header.end(), '\n'), 1);
    EXPECT_EQ(master.rfind("Counter\tTotal Event no.\tEvent no.\tWalking\t", 0), 0u) << master;
    EXPECT_NE(master.find("\tPressure hbar\t"), std::string::npos);
    EXPECT_NE(master.find("\tPressure sm\t"), std::string::npos);
    EXPECT_NE(master.find("\tAccel smoothed vectorial sum\tAcc smoothed vectorial sum+\t"), std::string::npos);
    // These two titles must be absent from a fresh bench's master table, although the ordinary
    // column choices are ticked.
    EXPECT_EQ(master.find("Bookmark behaviour category"), std::string::npos);
    EXPECT_EQ(master.find("FW1"), std::string::npos);
    EXPECT_EQ(master.substr(master.size() - 3), "\t\r\n");
    EXPECT_EQ(std::count(master.begin(), master.end(), '\n'), 1);
    ASSERT_EQ(b.fakes.tray.balloons.size(), 1u);
    EXPECT_EQ(b.fakes.tray.balloons[0].text, "File(s) created");
    EXPECT_EQ(b.fakes.tray.balloons[0].ms, 3000);
    EXPECT_TRUE(b.wb.controls.visible("multisession_close_label"));
    // A stopped multisession cannot be restarted.
    initialise_multi_session_button_Click_1(b.wb);
    // The press after the stop must leave the stream closed. Reopening the tables here could
    // replace the ones just finished.
    EXPECT_FALSE(b.wb.multisession.multi_header_file);
}

TEST(Multisession, HeaderOnlyCreatesNoMasterTable) {
    SessionBench b;
    // The choice has to be made before the first press, since that press is the one that decides
    // which tables are opened.
    b.wb.controls.set_checked("multisession_header_file_only_cb", true);
    initialise_multi_session_button_Click_1(b.wb);
    multi_button_Click(b.wb);
    EXPECT_TRUE(std::filesystem::exists(b.header()));
    EXPECT_FALSE(std::filesystem::exists(b.master()));
}

TEST(Multisession, ExistingTablesAreOverwrittenOnlyAfterTheQuestion) {
    // Each round puts one of the two tables in place, so either one alone must be enough to raise
    // the question.
    for (bool header_exists : {true, false}) {
        SessionBench b;
        std::ofstream(header_exists ? b.header() : b.master()) << "keep me";
        // The answer is queued before the press because the handler asks while it runs.
        b.fakes.prompts.answers.push_back(Answer::No);
        initialise_multi_session_button_Click_1(b.wb);
        ASSERT_EQ(b.fakes.prompts.shown.size(), 1u);
        // The text is the same in both rounds: it names the master table even when the header
        // table is the one that exists.
        EXPECT_EQ(b.fakes.prompts.shown[0].text, "Overwrite existing file? Filename_multi_master_0.txt ( +multi_header)");
        EXPECT_EQ(b.fakes.prompts.shown[0].caption, "Overwrite?");
        // After No the old bytes must still be there, so the file may not be opened for writing
        // before the answer is known.
        EXPECT_EQ(read(header_exists ? b.header() : b.master()), "keep me");
        EXPECT_FALSE(b.wb.controls.checked("multi_header_cb"));
        b.fakes.prompts.answers.push_back(Answer::Yes);
        // The refused press leaves the button usable. The file still exists, so this press asks
        // again and takes the queued Yes.
        initialise_multi_session_button_Click_1(b.wb);
        EXPECT_TRUE(b.wb.controls.checked("multi_header_cb"));
    }
}

TEST(Multisession, NamesFromTextBoxesStayInsideTheWorkingFolder) {
    // The entries cover a climb to the parent folder, both kinds of path separator and a drive
    // prefix. The backslash and drive forms must be refused on every platform, also where they
    // would be legal file names.
    const char* bad[] = {"../escape", "a/b", "a\\b", "..", "", "C:x"};
    for (const char* name : bad) {
        SessionBench b;
        b.wb.controls.set_text("split_filename", name);
        initialise_multi_session_button_Click_1(b.wb);
        // A refused name must leave no open stream and no tick, so the session does not look
        // started.
        EXPECT_FALSE(b.wb.multisession.multi_header_file) << name;
        EXPECT_FALSE(b.wb.controls.checked("multi_header_cb")) << name;
    }
    EXPECT_TRUE(output_file_in_folder("/w", "run1", "_multi_header_", "x", ".txt").has_value());
    EXPECT_EQ(output_file_in_folder("/w", "run1", "_multi_header_", "x", ".txt")->string(), "/w/run1_multi_header_50.txt");
}

TEST(Multisession, AFolderThatCannotBeWrittenIsReportedAndChangesNothing) {
    SessionBench b;
    // The folders in between do not exist, so opening a table below them fails.
    b.wb.controls.set_text("textBox3", b.dir.file("no/such/folder"));
    initialise_multi_session_button_Click_1(b.wb);
    EXPECT_NE(b.fakes.prompts.last_text().find("Unable to create"), std::string::npos);
    EXPECT_FALSE(b.wb.controls.checked("multi_header_cb"));
    // The start button stays enabled after the failure, so the user can correct the folder and
    // press again.
    EXPECT_TRUE(b.wb.controls.enabled("initialise_multi_session_button"));
    multi_button_Click(b.wb);  // nothing running: no "File(s) created"
    EXPECT_TRUE(b.fakes.tray.balloons.empty());
}

}  // namespace
}  // namespace vekt::testing
