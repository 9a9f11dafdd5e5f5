// Files past 2^32 samples keep their counts, sample numbers and clock; a file past the largest
// count the program loads is refused with that count named, and the program goes on. The files
// are sparse CAP files (40 samples a 512-byte sector, counted from the file's size): tens of
// gigabytes long on the disk's books, a few kilobytes written.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "app/export/batch_export.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "export/save_choices.h"
#include "fixtures/file_kind_writers.h"
#include "input/header_analysis.h"
#include "store/channel_table.h"
#include "store/split_state.h"
#include "support/sector_load.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

constexpr std::int64_t sector_bytes = 512, sector_samples = 40;

// A CAP file of `sectors` sectors, all zero but the first, which holds a small acceleration
// pattern. False when the file system will not hold a file that long.
bool write_sparse_cap(const std::string& path, std::int64_t sectors) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    std::vector<unsigned char> first(sector_bytes, 0);
    for (std::size_t k = 0; k < 40; ++k) first[k * 12 + 8] = static_cast<unsigned char>(k + 1);  // Z high byte
    const bool ok = ::write(fd, first.data(), first.size()) == static_cast<ssize_t>(first.size()) &&
                    ::ftruncate(fd, static_cast<off_t>(sectors * sector_bytes)) == 0;
    ::close(fd);
    return ok;
}

// The whole-file sample numbers (first column) of a file written with only that column.
std::vector<std::int64_t> sample_numbers(const std::string& path) {
    std::vector<std::int64_t> v;
    std::ifstream in(path);
    std::int64_t x = 0;
    while (in >> x) v.push_back(x);
    return v;
}

// 125,000,001 sectors: 5,000,000,040 samples, past 2^32. The header pass counts them, the split
// size cuts them into 50,001 lengths, and the split list's last split (starting at sample
// 5,000,000,000) is exported with its whole-file sample numbers and carries its own clock: 50
// samples a second from 1 January 2024, 10^8 seconds on. The whole-file clock is never built
// (it would take 35 GB).
TEST(FileLimits, ACapFilePastTwoToThe32SamplesExportsItsLastSplitAtItsOwnNumbersAndTime) {
    TempDir dir, out;
    const std::string path = dir.file("long.cap");
    constexpr std::int64_t sectors = 125'000'001;
    if (!write_sparse_cap(path, sectors)) GTEST_SKIP() << "the file system holds no sparse file of 64 GB";
    TestBench b;
    Workbench& wb = b.wb;
    ASSERT_TRUE(choose_file_kind(b, path, entry_cap));
    const std::int64_t total = sectors * sector_samples;
    ASSERT_GT(total, std::int64_t{1} << 32);
    EXPECT_EQ(wb.controls.text("textBox4"), std::to_string(total));
    wb.controls.set_text("eventsperfile", "100000");
    wb.controls.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);

    constexpr std::int64_t split = 100'000;
    const std::int64_t lengths = (total + split - 1) / split;
    const std::int64_t last = 2 * lengths - 1;
    const std::int64_t first_sample = (lengths - 1) * split;
    EXPECT_EQ(wb.split.max_halves, last);

    wb.controls.set_text("textBox3", out.path().string());
    wb.controls.set_text("split_filename", "far");
    for (const SaveChoice& c : save_choices()) wb.controls.set_checked(c.box, false);
    wb.controls.set_checked("save_total_event_number", true);
    wb.controls.set_checked("save_omit_headers_cb", true);
    wb.controls.set_text("textBox15", std::to_string(last));
    export_all_data_Click(wb);
    run_pipeline(wb, 1000);
    EXPECT_EQ(b.fakes.prompts.last_text(), "All done!");
    ASSERT_EQ(wb.split.split_loaded_tb_value, last);

    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(out.path())) files.push_back(e.path().string());
    ASSERT_EQ(files.size(), 1u);
    const std::vector<std::int64_t> rows = sample_numbers(files[0]);
    ASSERT_EQ(static_cast<std::int64_t>(rows.size()), total - first_sample);
    for (std::size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i], first_sample + static_cast<std::int64_t>(i) + 1);

    // 10^8 seconds after midnight of 1 January 2024 (50 samples a second).
    using namespace std::chrono;
    const std::int64_t t = first_sample / 50;
    const sys_days day = sys_days{2024y / January / 1} + days{t / 86400};
    const year_month_day ymd{day};
    const std::int64_t sod = t % 86400;
    const ChannelStore& s = wb.store;
    EXPECT_EQ(s.at(ch::year, 0), static_cast<int>(ymd.year()));
    EXPECT_EQ(s.at(ch::month, 0), static_cast<int>(static_cast<unsigned>(ymd.month())));
    EXPECT_EQ(s.at(ch::day, 0), static_cast<int>(static_cast<unsigned>(ymd.day())));
    EXPECT_EQ(s.at(ch::hour, 0), sod / 3600);
    EXPECT_EQ(s.at(ch::minute, 0), sod / 60 % 60);
    EXPECT_EQ(s.at(ch::second, 0), sod % 60);
    EXPECT_TRUE(s.time_planes_deferred()) << "the whole-file clock was built";
}

// 2^36 / 40 + 1 sectors: one sector past the most samples the program loads. The choice is
// refused with the file and the limit named, nothing is loaded or kept, and the next file loads.
TEST(FileLimits, AFilePastTheSampleLimitIsRefusedWithTheLimitNamed) {
    TempDir dir;
    const std::string path = dir.file("huge.cap");
    const std::int64_t sectors = max_file_samples / sector_samples + 1;
    if (!write_sparse_cap(path, sectors)) GTEST_SKIP() << "the file system holds no sparse file of 880 GB";
    TestBench b;
    Workbench& wb = b.wb;
    EXPECT_FALSE(choose_file_kind(b, path, entry_cap));
    const std::string said = b.fakes.prompts.last_text();
    EXPECT_NE(said.find("huge.cap"), std::string::npos) << said;
    EXPECT_NE(said.find(std::to_string(sectors * sector_samples)), std::string::npos) << said;
    EXPECT_NE(said.find("68719476736"), std::string::npos) << said;
    EXPECT_EQ(wb.controls.text("textBox4"), "0");
    EXPECT_EQ(wb.input.total_samples, 0);
    EXPECT_EQ(wb.store.marked_events_global.capacity(), 0u);
    EXPECT_EQ(wb.store.time_plane_samples(), 0);
    wb.controls.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
    EXPECT_EQ(wb.loop.phase, LoopPhase::Waiting);

    // The program goes on: a small logger file loads as usual.
    const std::string next = write_sector_file(dir, "small", 100);
    choose_and_load(b, next, "2700");
    EXPECT_EQ(wb.input.total_samples, 100 * 54);
}

// The split size is raised when the file would need more split lengths than the split numbers
// count; a size that fits is kept.
TEST(FileLimits, ASplitSizeNeedingTooManyLengthsIsRaised) {
    LayoutFlags cap;
    cap.cap_file = true;
    for (const std::int64_t samples : {std::int64_t{60'000'000'000}, max_file_samples}) {
        const SplitSizeDecision d = decide_split_size("80", std::to_string(samples), cap, false);
        EXPECT_LE((samples + d.events_per_file - 1) / d.events_per_file, std::int64_t{1} << 29) << d.events_per_file;
        EXPECT_EQ(d.events_per_file % 80, 0) << "not whole pairs of CAP sectors";
        EXPECT_EQ(d.box_text, std::to_string(d.events_per_file));
    }
    EXPECT_EQ(decide_split_size("80", "5000000040", cap, false).events_per_file, 80);
    // A split larger than 32 bits count is lowered below 2^31.
    const SplitSizeDecision big = decide_split_size("5000000000", "6000000000", cap, false);
    EXPECT_LE(big.events_per_file, max_split_samples);
    EXPECT_GT(big.events_per_file, max_split_samples / 2);
    EXPECT_EQ(big.box_text, std::to_string(big.events_per_file));
}

}  // namespace
}  // namespace vekt::testing
