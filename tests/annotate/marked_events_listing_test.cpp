// The comma listing written beside a ".gme" file, read back by a comma reader of the test's own:
// labels typed with commas or line ends keep every label line at three fields.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "annotate/bookmark_support.h"
#include "app/common/workbench.h"

namespace vekt::testing {
namespace {

// Enters marks and labels through the page's boxes, exports them and checks the written text line
// by line. Typing runs a box's change handler after setting its text, as an edit on the page
// would, so state derived from the box is updated before a button is pressed. The two splitting
// helpers know nothing of quoting, so a comma or line end that leaked out of a label shows up as
// an extra field or an extra line. The recording has to be loaded and running before marks are
// entered, and labels and the checkbox have to be set before the export.
void type(Workbench& wb, const std::string& box, const std::string& text) {
    wb.controls.set_text(box, text);
    const auto& d = wb.controls.table().at(box);
    if (d.on_change) d.on_change(wb);
}

// Only a full CR LF pair ends a line, so a lone CR or LF stays inside its line. Binary mode keeps
// the pairs as stored. A final CR LF adds no empty line, and an unterminated tail is kept.
std::vector<std::string> crlf_lines_of(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Starting with one empty field makes the result one longer than the number of commas: "a,,b"
// gives three fields, the middle one empty.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out(1);
    for (char ch : line) {
        if (ch == ',') out.emplace_back();
        else out.back().push_back(ch);
    }
    return out;
}

TEST(MarkedEventsListing, LabelsWithCommasOrLineEndsKeepThreeFieldsALine) {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    constexpr std::int32_t n = 200;
    ASSERT_TRUE(choose_file_kind(b, write_vekt(dir, "m.vekt", n), entry_vekt));
    press(wb, "convertnow");
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    wb.controls.set_text("textBox3", dir.path().string());
    wb.controls.set_text("split_filename", "m");
    wb.controls.set_text("split_counter", "0");

    // Samples 10..59 marked 2, 100..109 marked 7 (X to Y - 1, counted from 1).
    const struct {
        int x, y, z;
    } marks[] = {{11, 61, 2}, {101, 111, 7}};
    for (const auto& m : marks) {
        type(wb, "mark_global_events_xyz_tbx", std::to_string(m.x));
        type(wb, "mark_global_events_xyz_tby", std::to_string(m.y));
        type(wb, "mark_global_events_xyz_tbz", std::to_string(m.z));
        press(wb, "mark_global_events_xyz_button");
    }
    // Each comma becomes a semicolon, while CR and LF each become a space, which is why "Walk" and
    // "fast" end up two spaces apart. Value 5 has a label but no marks, so its share must still be
    // listed as 0.
    const struct {
        int value;
        const char* typed;
        const char* listed;
    } labels[] = {{2, "Dive, deep", "Dive; deep"}, {7, "a,b,,c", "a;b;;c"}, {5, "Walk\r\nfast", "Walk  fast"}};
    for (const auto& l : labels) type(wb, "marked_event_label_tb" + std::to_string(l.value), l.typed);
    wb.controls.set_checked("save_omit_headers_cb", true);
    press(wb, "export_global_marked_events_button");

    const auto lines = crlf_lines_of(dir.path() / "m_global_marked_events_0.csv");
    // Two heading lines, nine labels, one separator and 200 samples make 212 lines.
    ASSERT_EQ(lines.size(), 2u + 9u + 1u + static_cast<std::size_t>(n));
    EXPECT_EQ(lines[0], "Number of data points:," + std::to_string(n));
    EXPECT_EQ(lines[1], "Marked Event labels");
    for (int v = 1; v <= 9; ++v) {
        const std::vector<std::string> f = fields(lines[static_cast<std::size_t>(1 + v)]);
        ASSERT_EQ(f.size(), 3u) << lines[static_cast<std::size_t>(1 + v)];
        EXPECT_EQ(f[0], std::to_string(v));
        std::string want = "ME-" + std::to_string(v);
        for (const auto& l : labels)
            if (l.value == v) want = l.listed;
        EXPECT_EQ(f[1], want);
        // Shares are taken over all 200 samples, unmarked ones included: 50 samples give 25 % and
        // 10 give 5 %.
        const double share = v == 2 ? 50.0 / n * 100 : v == 7 ? 10.0 / n * 100 : 0.0;
        // stod stops at the space before the percent sign, so the suffix needs its own check.
        EXPECT_NEAR(std::stod(f[2]), share, 1e-4) << f[2];
        EXPECT_EQ(f[2].substr(f[2].size() - 2), " %");
    }
    EXPECT_EQ(lines[11], "Marked events below");
    for (std::int32_t i = 0; i < n; ++i) {
        const int want = i >= 10 && i < 60 ? 2 : i >= 100 && i < 110 ? 7 : 0;
        ASSERT_EQ(lines[static_cast<std::size_t>(12 + i)], std::to_string(i + 1) + "," + std::to_string(want));
    }
}

}  // namespace
}  // namespace vekt::testing
