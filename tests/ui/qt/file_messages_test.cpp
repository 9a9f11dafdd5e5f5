// Messages about files, as the window shows them: a file the system will not let the program read
// is named with the system's reason instead of being called incompatible; a logger file cut short
// of its header says it is truncated and gives both sizes; a save the system refuses names the
// file and the system's reason ("Permission denied", "Not a directory", "No space left on
// device"); "Load data" without a chosen file is refused with its reason and loads nothing.
//
// Root reads and writes whatever the permission bits say, so the permission cases run only for
// other users; the folder-replaced-by-a-file and full-device cases fail for root as well.
#include <QLineEdit>
#include <QStatusBar>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/load/file_selection.h"
#include "app/load/load_pipeline.h"
#include "fixtures/logger_writer.h"
#include "support/view_hand.h"

namespace vekt::testing {
namespace {

void type_into(const MainWindow& w, const std::string& name, const std::string& text) {
    show_page_of(w, name);
    auto* e = qobject_cast<QLineEdit*>(w.widget(name));
    ASSERT_NE(e, nullptr) << name;
    e->setFocus();
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);  // the typed text replaces the selection
    QTest::keyClicks(e, QString::fromStdString(text));
}

// The user chooses `path` through the chooser's "txt" entry; returns what the window said.
std::string choose(ShownWindow& win, const std::string& path) {
    const std::size_t before = win.t.fakes.prompts.shown.size();
    win.t.fakes.files.choices.push_back({true, path, 1});
    click(*win.w, "select_file_to_convert_button");
    const auto& shown = win.t.fakes.prompts.shown;
    auto said = [&]() -> const ScriptedPrompts::Shown* {
        for (std::size_t k = before; k < shown.size(); ++k)
            if (!shown[k].question) return &shown[k];
        return nullptr;
    };
    EXPECT_TRUE(wait_for([&] { return said() != nullptr; }, 60000));
    settle(100);
    return said() != nullptr ? said()->text : std::string();
}

std::vector<char> bytes_of_logger_file(const TempDir& dir) {
    const std::string whole = dir.file("whole.txt");
    fixtures::make_logger_fixture(fixtures::FixtureOptions{}).write(whole);
    std::ifstream in(whole, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

TEST(FileMessages, AFileThatCannotBeReadIsNamedWithTheSystemsReason) {
    ShownWindow win;
    TempDir dir;
    // A folder chosen as the file: refused for every user.
    const std::string folder = dir.file("a folder.txt");
    std::filesystem::create_directory(folder);
    EXPECT_EQ(choose(win, folder), "Unable to open file " + folder + " (Is a directory).");
    EXPECT_FALSE(win.wb.controls.enabled("convertnow"));

    if (::geteuid() == 0) GTEST_SKIP() << "root reads a file whatever its permission bits say";
    const std::string locked = dir.file("locked.txt");
    {
        std::ofstream out(locked, std::ios::binary);
        const std::vector<char> b = bytes_of_logger_file(dir);
        out.write(b.data(), static_cast<std::streamsize>(b.size()));
    }
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    const std::string said = choose(win, locked);
    EXPECT_EQ(said, "Unable to open file " + locked + " (Permission denied).");
    EXPECT_EQ(said.find("incompatible"), std::string::npos);
    EXPECT_FALSE(win.wb.controls.enabled("convertnow"));
}

TEST(FileMessages, ALoggerFileShorterThanItsHeaderIsReportedTruncatedWithBothSizes) {
    ShownWindow win;
    TempDir dir;
    const std::vector<char> b = bytes_of_logger_file(dir);
    ASSERT_GT(b.size(), 1024u);
    const std::string cut = dir.file("cut.txt");
    {
        std::ofstream out(cut, std::ios::binary);
        out.write(b.data(), 700);  // the two 512-byte header sectors need 1024
    }
    const std::string said = choose(win, cut);
    EXPECT_NE(said.find("cut.txt: the file is truncated: its 700 bytes are too short to hold the two logger header "
                        "sectors (1024 bytes)."),
              std::string::npos)
        << said;
    EXPECT_FALSE(win.wb.controls.enabled("convertnow"));
}

TEST(FileMessages, AFailedSaveNamesTheFileAndTheSystemsReason) {
    Window win("1000000");
    Workbench& wb = win.wb;
    MainWindow& w = *win.w;
    TempDir dir;
    auto& prompts = win.t.fakes.prompts;
    // Saves into `folder`; returns the window's message, or "" when the file was created.
    auto save_into = [&](const std::string& folder) -> std::string {
        const std::size_t before = prompts.shown.size();
        w.statusBar()->clearMessage();
        type_into(w, "textBox3", folder);
        click(w, "save_data_button");
        EXPECT_TRUE(wait_for(
            [&] { return prompts.shown.size() > before || w.statusBar()->currentMessage().startsWith("File(s) created: "); },
            60000));
        settle(100);
        return prompts.shown.size() > before ? prompts.last_text() : std::string();
    };

    // A first save shows where the file goes; the counter is set back so each case below aims
    // at the same name.
    const std::string good = dir.file("good");
    std::filesystem::create_directory(good);
    const std::string counter = wb.controls.text("split_counter");
    ASSERT_EQ(save_into(good), "");
    const std::string written =
        w.statusBar()->currentMessage().mid(QString("File(s) created: ").size()).toStdString();
    const std::string name = std::filesystem::path(written).filename().string();
    ASSERT_TRUE(std::filesystem::exists(good + "/" + name)) << written;

    struct Case {
        const char* what;
        std::string folder;
        const char* reason;
        bool needs_permission_bits;
    };
    // Where a folder should be there is a file.
    const std::string not_folder = dir.file("not a folder");
    std::ofstream(not_folder) << "x";
    // A link planted at the table's partial name (to a device that is always full) is replaced,
    // never written through: that save succeeds and leaves a plain file.
    const std::string full = dir.file("full");
    std::filesystem::create_directory(full);
    std::filesystem::create_symlink("/dev/full", full + "/" + name + ".part");
    wb.controls.set_text("split_counter", counter);
    EXPECT_EQ(save_into(full), "");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(full + "/" + name)));
    // A folder nobody may write in.
    const std::string read_only = dir.file("read only");
    std::filesystem::create_directory(read_only);
    ::chmod(read_only.c_str(), 0555);

    const std::vector<Case> cases = {
        {"folder replaced by a file", not_folder, "Not a directory", false},
        {"read-only folder", read_only, "Permission denied", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.needs_permission_bits && ::geteuid() == 0) continue;  // root writes there regardless
        wb.controls.set_text("split_counter", counter);
        const std::string said = save_into(k.folder);
        EXPECT_EQ(said, "File creation error: " + k.folder + "/" + name + " could not be written (" + k.reason + ").");
        EXPECT_EQ(wb.controls.text("split_counter"), counter);
        EXPECT_FALSE(std::filesystem::exists(k.folder + "/" + name));
    }
    ::chmod(read_only.c_str(), 0755);
}

// After "Load new file" no file is chosen: "Load data" is not offered (as in a fresh program),
// and a press that reaches it anyway starts nothing and says why.
TEST(FileMessages, LoadDataWithoutAChosenFileIsNotOfferedAndRefusedWithItsReason) {
    Window win("1000000");
    Workbench& wb = win.wb;
    MainWindow& w = *win.w;
    click(w, "reset_load_file_button");
    ASSERT_TRUE(wait_for([&] { return w.start_pages_shown() && wb.loop.phase == LoopPhase::Waiting; }, 60000));
    settle();
    const std::int64_t loads = wb.loop.loads_started;
    EXPECT_FALSE(w.widget("convertnow")->isEnabled());
    // The handler itself refuses too: it guards every way a load is asked for.
    wb.controls.table().at("convertnow").on_click(wb);
    settle(300);
    EXPECT_EQ(win.t.fakes.prompts.last_text(), no_file_to_load_message);
    EXPECT_EQ(wb.loop.loads_started, loads);
    EXPECT_EQ(wb.loop.phase, LoopPhase::Waiting);
    EXPECT_EQ(wb.store.target_events, 0);
}

}  // namespace
}  // namespace vekt::testing
