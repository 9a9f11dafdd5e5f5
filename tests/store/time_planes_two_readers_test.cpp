// The whole-file clock read from two threads at once: the window reads the whole file's planes
// while the decoding worker copies a split's samples of them. The planes are built once and
// neither reader sees them half built. Run under the address sanitizer, a build that two readers
// raced through would write or free memory the other is reading.
#include <gtest/gtest.h>

#include <cstdint>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "fixtures/logger_writer.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

struct Planes {
    std::vector<std::uint16_t> day;
    std::vector<std::uint8_t> hour, minute, second, month, year;
    explicit Planes(std::int64_t n = 0)
        : day(static_cast<std::size_t>(n)), hour(day.size()), minute(day.size()), second(day.size()),
          month(day.size()), year(day.size()) {}
    TimePlaneSlice slice() {
        return {day.data(), hour.data(), minute.data(), second.data(), month.data(), year.data()};
    }
    bool operator==(const Planes&) const = default;
};

Planes copy_of(const DayCounterInfo& d) {
    Planes p;
    p.day.assign(d.day.begin(), d.day.end());
    p.hour.assign(d.hour.begin(), d.hour.end());
    p.minute.assign(d.minute.begin(), d.minute.end());
    p.second.assign(d.second.begin(), d.second.end());
    p.month.assign(d.month.begin(), d.month.end());
    p.year.assign(d.year.begin(), d.year.end());
    return p;
}

// "Select data file" with the logger text entry, a split size of 100,000, "Load data".
void choose_and_load(TestBench& b, const std::string& path) {
    Workbench& wb = b.wb;
    b.fakes.files.choices.push_back({true, path, 1});
    wb.controls.table().at("select_file_to_convert_button").on_click(wb);
    ASSERT_TRUE(wb.controls.enabled("convertnow"));
    wb.controls.set_text("eventsperfile", "100000");
    wb.controls.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
}

TEST(WholeFileClockTwoReaders, BothSeeTheSameCompletePlanes) {
    TempDir dir;
    const std::string path = dir.file("long.txt");
    fixtures::write_large_sector_file(path, 20'000);

    // The planes as the file describes them, replayed by a bench that never builds them.
    TestBench quiet;
    choose_and_load(quiet, path);
    const std::int64_t total = quiet.wb.input.total_samples;
    ASSERT_GT(total, 1'000'000);
    ASSERT_EQ(quiet.wb.store.time_plane_samples(), total);
    Planes want(total);
    quiet.wb.store.copy_time_planes(0, total, want.slice());

    for (int round = 0; round < 3; ++round) {
        TestBench b;
        choose_and_load(b, path);
        const ChannelStore& store = b.wb.store;
        ASSERT_EQ(store.time_plane_samples(), total);
        Planes window, worker, worker_split(200'000);
        std::latch start(2);
        std::thread first([&] {
            start.arrive_and_wait();
            window = copy_of(store.day_counter_info());
        });
        std::thread second([&] {
            start.arrive_and_wait();
            // A split's samples first (from the source or the built planes, whichever is there),
            // then the whole planes.
            store.copy_time_planes(total - 200'000, 200'000, worker_split.slice());
            worker = copy_of(store.day_counter_info());
        });
        first.join();
        second.join();
        ASSERT_EQ(window.day.size(), static_cast<std::size_t>(total)) << round;
        EXPECT_TRUE(window == want) << round;
        EXPECT_TRUE(worker == want) << round;
        Planes tail(200'000);
        for (std::size_t i = 0; i < tail.day.size(); ++i) {
            const std::size_t x = static_cast<std::size_t>(total - 200'000) + i;
            tail.day[i] = want.day[x];
            tail.hour[i] = want.hour[x];
            tail.minute[i] = want.minute[x];
            tail.second[i] = want.second[x];
            tail.month[i] = want.month[x];
            tail.year[i] = want.year[x];
        }
        EXPECT_TRUE(worker_split == tail) << round;
        EXPECT_EQ(store.time_plane_samples(), total);
    }
}

}  // namespace
}  // namespace vekt::testing
