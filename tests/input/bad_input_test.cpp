// Out-of-range fields in a chosen file or a typed text: a message naming the file and the field,
// no sanitizer report (the test build stops on the first overflow), and the program goes on to
// load the next file.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "export/split_list.h"
#include "fixtures/file_kind_writers.h"
#include "store/load_pipeline.h"
#include "store/main_loop.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

void press_load(Workbench& wb) {
    wb.controls.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
}

// After a rejected file the next good one loads through the same workbench.
void next_file_loads(TestBench& b) {
    TempDir other;
    ASSERT_TRUE(choose_file_kind(b, write_vekt(other, "next.vekt", 30), entry_vekt));
    press_load(b.wb);
    ASSERT_EQ(b.wb.loop.phase, LoopPhase::Running);
    ASSERT_EQ(b.wb.store.target_events, 30);
    EXPECT_EQ(b.wb.store.at(49, 7), vekt_channel_value(0, 7));
}

void put_i32(std::string& s, std::int32_t v) {
    for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xff));
}

// Version-10 container of n samples with the given codes, no timing, no labels.
std::string vekt_with_codes(const TempDir& dir, const std::vector<std::int32_t>& codes, std::int32_t n) {
    std::string s;
    for (std::int32_t v : {10, n, 0, static_cast<std::int32_t>(codes.size()), 0, 40, 0}) put_i32(s, v);
    for (std::int32_t c : codes) put_i32(s, c);
    for (std::int32_t i = 0; i < n; ++i) put_i32(s, 0);  // marked events
    put_i32(s, 0);                                         // marked-event labels
    for (std::int64_t k = 0; k < static_cast<std::int64_t>(n) * static_cast<std::int64_t>(codes.size()); ++k) {
        const auto u = std::bit_cast<std::uint64_t>(0.25);
        for (int b = 0; b < 8; ++b) s.push_back(static_cast<char>((u >> (8 * b)) & 0xff));
    }
    const std::string path = dir.file("codes.vekt");
    std::ofstream(path, std::ios::binary) << s;
    return path;
}

TEST(BadInput, VektChannelCodeOutOfRangeIsRejectedByTheHeaderPass) {
    for (const std::int32_t bad : {-1, std::numeric_limits<std::int32_t>::min(), 41}) {
        SCOPED_TRACE(bad);
        TempDir dir;
        TestBench b;
        const std::size_t shown = b.fakes.prompts.shown.size();
        EXPECT_FALSE(choose_file_kind(b, vekt_with_codes(dir, {0, 1, bad, 6}, 5), entry_vekt));
        ASSERT_GT(b.fakes.prompts.shown.size(), shown);
        // The header's message, before the general "incompatible" one.
        std::string text;
        for (std::size_t k = shown; k < b.fakes.prompts.shown.size(); ++k) text += b.fakes.prompts.shown[k].text + "\n";
        EXPECT_NE(text.find("codes.vekt: the vekt header names an unknown channel code " + std::to_string(bad)),
                  std::string::npos)
            << text;
        EXPECT_EQ(b.wb.controls.text("textBox4"), "0");
        next_file_loads(b);
    }
}

TEST(BadInput, SplitListPlusWithHugeNegativeCountDoesNotOverflow) {
    SplitListContext ctx;
    ctx.splits_in_file = 9;
    ctx.current_split = 3;
    for (const char* text : {"c+-4611686018427387905", "c+-9223372036854775808", "Oc+-4611686018427387905",
                             "c+9223372036854775807"}) {
        SCOPED_TRACE(text);
        const SplitListResult r = parse_split_list(text, ctx);
        ASSERT_EQ(r.marks.size(), 9u);
        // Negative counts reach no split after C; the loaded split itself is named.
        if (text[2] == '-' || text[3] == '-') {
            for (std::size_t s = 3; s < r.marks.size(); ++s) EXPECT_EQ(r.marks[s], 0) << s;
        }
    }
}

}  // namespace
}  // namespace vekt::testing
