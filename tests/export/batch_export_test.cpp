// "Export splits list" runs the batch over the marked splits: one file per named split.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/export/batch_export.h"
#include "export/save_choices.h"
#include "fixtures/synthetic_stream.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

std::size_t files_in(const std::filesystem::path& p) {
    std::size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(p)) ++n;
    return n;
}

// Descriptors of this process open on files of `folder`.
std::size_t descriptors_on_files_of(const std::filesystem::path& folder) {
    std::size_t n = 0;
    const std::string root = std::filesystem::canonical(folder).string() + "/";
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const std::filesystem::path target = std::filesystem::read_symlink(e.path(), ec);
        if (!ec && target.string().rfind(root, 0) == 0) ++n;
    }
    return n;
}

TEST(BatchExport, SplitListExportsOneFilePerNamedSplit) {
    struct Case {
        const char* list;
        std::size_t files;
    };
    for (const Case c : {Case{"1-3,E", 5}, Case{"O", 4}, Case{"6", 1}}) {
        SCOPED_TRACE(c.list);
        TestBench b;
        TempDir in_dir, out_dir;
        Workbench& wb = b.wb;
        wb.controls.set_text("eventsperfile", "1000");
        write_synthetic_stream(in_dir.file("s.bin"), 3500);
        prepare_synthetic_load(wb, in_dir.file("s.bin"), 3500, 25);
        convertnow_Click_1(wb);
        run_pipeline(wb);
        ASSERT_EQ(wb.split.number_of_splits_in_file, 7);
        wb.controls.set_text("textBox3", out_dir.path().string());
        wb.controls.set_text("split_filename", "out");
        for (const SaveChoice& ch : save_choices()) wb.controls.set_checked(ch.box, false);
        wb.controls.set_checked("save_accel_x", true);
        wb.controls.set_text("textBox15", c.list);
        export_all_data_Click(wb);
        // Pass by pass: while the run goes on it holds the tables it has written, so that their
        // pages leave the system's cache once they are on the disk.
        bool held = false;
        for (int pass = 0; pass < 10000 && wb.requests.load_and_save_all_data; ++pass) {
            run_pipeline(wb, 1);
            held = held || descriptors_on_files_of(out_dir.path()) > 0;
        }
        if (c.files > 1) {
            EXPECT_TRUE(held);
        }
        EXPECT_FALSE(wb.requests.load_and_save_all_data);
        EXPECT_EQ(wb.exporting.batch_files_written, static_cast<std::int64_t>(c.files));
        EXPECT_EQ(files_in(out_dir.path()), c.files);
        EXPECT_EQ(b.fakes.prompts.last_text(), "All done!");
        // The run has let go of every file it wrote (a card or stick can be taken out).
        EXPECT_EQ(descriptors_on_files_of(out_dir.path()), 0u);
    }
}

TEST(BatchExport, AListNamingNoSplitSaysSo) {
    TestBench b;
    TempDir in_dir;
    Workbench& wb = b.wb;
    wb.controls.set_text("eventsperfile", "1000");
    write_synthetic_stream(in_dir.file("s.bin"), 2500);
    prepare_synthetic_load(wb, in_dir.file("s.bin"), 2500, 25);
    convertnow_Click_1(wb);
    run_pipeline(wb);
    wb.controls.set_text("textBox15", "1;2");
    export_all_data_Click(wb);
    run_pipeline(wb, 10000);
    EXPECT_FALSE(wb.requests.load_and_save_all_data);
    EXPECT_EQ(wb.exporting.batch_files_written, 0);
    EXPECT_NE(b.fakes.prompts.last_text(), "All done!");
}

}  // namespace
}  // namespace vekt
