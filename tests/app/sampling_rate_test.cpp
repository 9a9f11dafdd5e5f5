// The sampling rate of the loaded file has one owner, `TimeState::global_sampling_freq`: the
// header pass sets it with the rate box, the box's reaction when the user types a rate, and
// every calculation reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/common/workbench.h"
#include "store/channel_table.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// The reads of the rate box in `code`: each `freq_det_val` that is an argument of a call that
// returns the box's contents (`text`, `control_text`, `…_or`, `state`), not one that writes it.
int rate_box_reads(const std::string& code) {
    const std::string name = "freq_det_val";
    int reads = 0;
    for (std::size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1)) {
        const auto word = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0 || ch == '_'; };
        if ((at > 0 && word(code[at - 1]) && code[at - 1] != '"') ||
            (at + name.size() < code.size() && word(code[at + name.size()])))
            continue;
        // Back over `ctl::` or a quote and at most one earlier argument to the call's bracket.
        std::size_t p = at;
        int commas = 0;
        while (p > 0) {
            const char ch = code[p - 1];
            if (ch == '(') break;
            if (ch == ',') ++commas;
            if (commas > 1 || !(word(ch) || ch == ':' || ch == '.' || ch == ',' || ch == ' ' || ch == '\n' || ch == '"' ||
                                ch == '>' || ch == '-' || ch == '&'))
                break;
            --p;
        }
        if (p == 0 || code[p - 1] != '(') continue;
        std::size_t e = p - 1;
        while (e > 0 && code[e - 1] == ' ') --e;
        std::size_t b = e;
        while (b > 0 && word(code[b - 1])) --b;
        const std::string call = code.substr(b, e - b);
        const bool writes = call.rfind("set", 0) == 0;
        const auto ends = [&](const std::string& tail) {
            return call.size() >= tail.size() && call.compare(call.size() - tail.size(), tail.size(), tail) == 0;
        };
        if (!writes && (ends("text") || ends("_or") || call == "state")) ++reads;
    }
    return reads;
}

TEST(SamplingRate, TheScannerFindsEveryWayOfReadingTheBox) {
    const std::string code = R"src(
        int a = parse_int_or(c.text(ctl::freq_det_val), 1);
        std::string b = control_text(wb.controls, ctl::freq_det_val);
        int d = control_int_or(wb.controls, ctl::freq_det_val, 800);
        const ControlState& s = c.state(ctl::freq_det_val);
        std::string e = wb.controls.text("freq_det_val");
        c.set_text(ctl::freq_det_val, "50");
        set_control_text(wb.controls, ctl::freq_det_val, std::to_string(v));
        t.add(text_box(ctl::freq_det_val, "Frequency (Hz)", file_page, "800"));
        constexpr ControlId reset[] = {ctl::freq_det_val, ctl::start_d};
        int other = control_text(c, ctl::freq_det_val_other);
    )src";
    EXPECT_EQ(rate_box_reads(code), 5);
}

// Only the header pass (the rate its reader showed) and the box's reaction read the box; every
// other calculation takes the rate from its owner, so a typed rate reaches all of them alike.
TEST(SamplingRate, OnlyTheHeaderPassAndTheBoxReactionReadTheRateBox) {
    const std::filesystem::path root(VEKT_SOURCE_DIR);
    const std::vector<std::string> allowed = {"app/load/header_pass.cpp", "app/load/time_base.cpp"};
    std::ostringstream elsewhere;
    int allowed_reads = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream f(e.path(), std::ios::binary);
        const std::string code((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const int n = rate_box_reads(code);
        if (n == 0) continue;
        const std::string rel = std::filesystem::relative(e.path(), root).generic_string();
        if (std::find(allowed.begin(), allowed.end(), rel) != allowed.end()) {
            allowed_reads += n;
        } else {
            elsewhere << "  " << rel << ": " << n << "\n";
        }
    }
    EXPECT_EQ(elsewhere.str(), "") << "the rate box is read outside the header pass and its reaction";
    // One read each: the scan sees the two it allows, or it proves nothing.
    EXPECT_EQ(allowed_reads, 2);
}

// The example chosen and loaded, a rate typed into the box as the window does (its reaction
// runs), then "Recalculate activity": each activity block spans the typed rate times the
// seconds in the activity box, and holds the sum of VeDBA over its samples.
TEST(SamplingRate, ATypedRateSetsTheActivityBlocks) {
    struct Case {
        const char* rate;
        std::int64_t hz;
    };
    for (const Case& k : {Case{"5", 5}, Case{"13", 13}, Case{" 7 ", 7}}) {
        SCOPED_TRACE(k.rate);
        TestBench b;
        Workbench& wb = b.wb;
        ASSERT_TRUE(load_example_recording(b));
        wb.controls.set_text("freq_det_val", k.rate);
        wb.controls.table().at("freq_det_val").on_change(wb);
        wb.controls.set_text("activity_tb", "2");
        wb.controls.table().at("recalculate_activity_button").on_click(wb);

        const std::int64_t T = wb.store.target_events;
        const std::int64_t L = 2 * k.hz;
        ASSERT_GT(T, 4 * L);
        const std::int64_t blocks = (T - 2 * L + L - 1) / L;
        ASSERT_GE(blocks, 2);
        for (const std::int64_t block : {std::int64_t{0}, std::int64_t{1}, blocks - 1}) {
            std::int64_t sum = 0;
            for (std::int64_t i = block * L; i < (block + 1) * L; ++i) sum += wb.store.at(ch::vedba, i);
            for (std::int64_t i = block * L; i < (block + 1) * L; ++i)
                ASSERT_EQ(wb.store.at(ch::activity, i), sum) << "block " << block << ", sample " << i;
        }
    }
}

}  // namespace
}  // namespace vekt::testing
