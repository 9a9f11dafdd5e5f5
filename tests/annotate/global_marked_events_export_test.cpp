// "Export Global Marked Events" when a file cannot be written: the user hears which, no file or
// piece of one is left, an earlier file of the same name stays as it was and the counter stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>

#include "annotate/bookmark_support.h"
#include "app/common/workbench.h"

namespace vekt::testing {
namespace {

std::string bytes_of(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void mark(Workbench& wb, int x, int y, int z) {
    wb.controls.set_text("mark_global_events_xyz_tbx", std::to_string(x));
    wb.controls.set_text("mark_global_events_xyz_tby", std::to_string(y));
    wb.controls.set_text("mark_global_events_xyz_tbz", std::to_string(z));
    press(wb, "mark_global_events_xyz_button");
}

TEST(GlobalMarkedEventsExport, AFileThatCannotBeWrittenLeavesNothingAndKeepsTheEarlierFile) {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    ASSERT_TRUE(load_logger(b, dir, logger_file(fixtures::FixtureLayout::SWL, 8), "400"));
    TempDir out;
    wb.controls.set_text("textBox3", out.path().string());
    wb.controls.set_text("split_filename", "me");
    wb.controls.set_text("split_counter", "1");
    mark(wb, 5, 40, 2);
    press(wb, "export_global_marked_events_button");
    const auto gme = out.path() / "me_global_marked_events_1.gme";
    const auto csv = out.path() / "me_global_marked_events_1.csv";
    ASSERT_TRUE(std::filesystem::exists(gme));
    ASSERT_EQ(wb.controls.text("split_counter"), "2");
    const std::string earlier = bytes_of(gme);

    struct Case {
        const char* what;
        std::function<void()> spoil;  // what keeps the export from writing
        bool asked;                   // whether the earlier file is in the way
        std::string said;
    };
    const std::filesystem::path missing = out.path() / "missing";
    const Case cases[] = {
        // A folder has the listing's name: the new ".gme" must not replace the earlier one either.
        {"listing", [&] { std::filesystem::create_directory(csv); }, true, "Unable to write " + csv.string()},
        {"folder", [&] { wb.controls.set_text("textBox3", missing.string()); }, false,
         "Unable to create " + (missing / "me_global_marked_events_1.gme").string()},
    };
    wb.controls.set_checked("save_omit_headers_cb", true);
    mark(wb, 50, 90, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wb.controls.set_text("split_counter", "1");
        c.spoil();
        if (c.asked) b.fakes.prompts.answers.push_back(Answer::Yes);  // overwrite the earlier file
        press(wb, "export_global_marked_events_button");
        EXPECT_EQ(b.fakes.prompts.last_text(), c.said);
        EXPECT_EQ(wb.controls.text("split_counter"), "1");
        EXPECT_EQ(bytes_of(gme), earlier);
        EXPECT_FALSE(std::filesystem::is_regular_file(csv));
        EXPECT_FALSE(std::filesystem::exists(gme.string() + ".part"));
        EXPECT_FALSE(std::filesystem::exists(csv.string() + ".part"));
        EXPECT_FALSE(std::filesystem::exists(missing));
    }
}

}  // namespace
}  // namespace vekt::testing
