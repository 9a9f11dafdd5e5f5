// "Export splits list" over many short splits holds the same memory from its tenth split to its
// last: the live heap, the pages of the channel store and the pages of the whole-file marks do
// not grow with the number of splits written.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "app/export/batch_export.h"
#include "app/load/load_pipeline.h"
#include "export/save_choices.h"
#include "fixtures/logger_writer.h"
#include "support/page_map.h"
#include "support/sector_load.h"
#include "support/test_support.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEKT_TEST_ASAN_HEAP 1
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif
#endif

namespace vekt::testing {
namespace {

// Bytes of the heap in use (the sanitizer's count in instrumented builds, where freed blocks wait
// in quarantine and the allocator's own figures say nothing).
std::int64_t live_heap_bytes() {
#if defined(__SANITIZE_ADDRESS__) || defined(VEKT_TEST_ASAN_HEAP)
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 m = ::mallinfo2();
    return static_cast<std::int64_t>(m.uordblks + m.hblkhd);
#endif
}

struct Held {
    std::int64_t heap = 0, store_pages = 0, mark_pages = 0;
};

// What the program holds; the lines the test's console has kept and the "files created" notices
// its tray has kept are let go first (the program's console writes them to the terminal, its tray
// shows them and keeps nothing).
Held held(TestBench& b) {
    std::vector<std::string>().swap(b.fakes.console.lines);
    decltype(b.fakes.tray.balloons)().swap(b.fakes.tray.balloons);
    const Workbench& wb = b.wb;
    const ChannelStore& s = wb.store;
    return {live_heap_bytes(), written_pages(s.graph_data.data(), s.graph_data.capacity() * sizeof(std::int32_t)),
            written_pages(s.marked_events_global.data(), s.marked_events_global.size())};
}

// The store asks for huge pages, and the kernel's background collapsing may at any moment fill a
// huge page around the pages written: every page of the megabytes the store reserved then counts,
// once, whatever the run did. Huge pages are off while the test counts what the run writes.
struct NoHugePages {
    NoHugePages() { ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0); }
    ~NoHugePages() { ::prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0); }
};

// 40,000 sectors (2,160,000 samples) in splits of 10,800: 399 splits, every one written.
TEST(SplitListMemory, ResidentMemoryDoesNotGrowWithTheSplitsWritten) {
    const NoHugePages no_huge_pages;
    TempDir dir, out;
    const std::string path = dir.file("many.txt");
    fixtures::write_large_sector_file(path, 40'000);
    TestBench b;
    Workbench& wb = b.wb;
    choose_and_load(b, path, "10800");
    const int splits = static_cast<int>(wb.split.max_halves);
    ASSERT_EQ(splits, 399);
    start_split_list_export(wb, out.path().string(), splits);
    while (wb.requests.load_and_save_all_data && wb.exporting.batch_splits_done < 20) run_pipeline(wb, 1);
    ASSERT_GE(wb.exporting.batch_splits_done, 20);
    const Held early = held(b);
    ASSERT_GE(early.store_pages, 0) << "no page map to read";
    // Up to the last split, still inside the run (its end shows the split left loaded, which
    // takes what the view of one split takes).
    while (wb.requests.load_and_save_all_data && wb.exporting.batch_splits_done < splits - 1) run_pipeline(wb, 1);
    ASSERT_EQ(wb.exporting.batch_splits_done, splits - 1);
    const Held late = held(b);
    run_pipeline(wb, 100'000);
    EXPECT_EQ(b.fakes.prompts.last_text(), "All done!");
    EXPECT_EQ(wb.exporting.batch_files_written, splits);
    // 378 more splits: less than 128 bytes of heap a split (the run's list of the splits it
    // wrote, which its closing message names, takes 4; the C library's own count moves by a few
    // dozen more while its free lists settle), and no page of the store or of the marks kept per
    // split.
    EXPECT_LT(late.heap - early.heap, 378 * 128) << early.heap << " bytes of heap after 20 splits, " << late.heap << " after all";
    // The store holds the pages of the channels each split writes (a few vary from split to split).
    EXPECT_LT(late.store_pages, early.store_pages + 64);
    EXPECT_EQ(late.mark_pages, 0);
}

}  // namespace
}  // namespace vekt::testing
