// Bookmark files through the page: the ".bmk" layout byte for byte with its listing, a save /
// "Load new file" / load cycle giving the same table and the same bytes again, damaged files
// refused with the table untouched, and bookmarks that fit no split dropped with the message.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>

#include "annotate/bookmark_file.h"
#include "annotate/bookmark_support.h"
#include "app/common/workbench.h"

namespace vekt::testing {
namespace {

using fixtures::FixtureLayout;

// Binary mode keeps the listing's \r\n pairs as stored, and a file that cannot be opened gives an
// empty vector, which then fails the size or content checks.
std::vector<std::uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Low byte first by shifting, so the result does not depend on the host's byte order: 1000 (0x3E8)
// becomes E8 03 00 00.
void le32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int k = 0; k < 4; ++k) v.push_back(static_cast<std::uint8_t>(x >> (8 * k)));
}
// Writes the double's exact bit pattern, low byte first, so 1.0 becomes six zero bytes, then F0
// 3F. Comparison is bit for bit, with no tolerance.
void le64(std::vector<std::uint8_t>& v, double d) {
    const auto x = std::bit_cast<std::uint64_t>(d);
    for (int k = 0; k < 8; ++k) v.push_back(static_cast<std::uint8_t>(x >> (8 * k)));
}

// Range and category must be set before the button is pressed, since the press makes the bookmark
// from them. Both a and e belong to the bookmark.
void add_at(Workbench& wb, int a, int e, int category) {
    set_white_lines(wb, a, e);
    wb.controls.set_selected("bookmark_category_combo", category);
    press(wb, "bookmark_add_button");
}

// Item 0 loads and item 1 saves. A load takes its file from the fake dialog, so the caller queues
// a choice first.
void do_action(Workbench& wb, int item) {
    wb.controls.set_selected("load_save_bookmark_action_combo", item);
    press(wb, "load_save_bookmark_do_action_button");
}

// Members are destroyed in reverse order, so the bench goes before the directory its files lie in.
struct Session {
    TempDir dir;
    TestBench b;
    std::string data_path;
};

// ASSERT_TRUE needs a function returning void, so the session is filled in through the reference.
// The output folder and the name "bird" set here, with split_counter, form the paths the tests
// expect, such as bird_bookmarks_7.bmk.
void load(Session& s) {
    const fixtures::LoggerFixture fx = logger_file(FixtureLayout::SWL, 60);
    ASSERT_TRUE(load_logger(s.b, s.dir, fx, "1000"));
    s.data_path = s.b.wb.controls.text("textBox2");
    s.b.wb.controls.set_text("textBox3", s.dir.path().string());
    s.b.wb.controls.set_text("split_filename", "bird");
}

// The expected bytes are put together by hand with le32 and le64, not with the program's own
// encoder, so a change of layout in the encoder shows up here.
TEST(BookmarkFile, WorkedExampleIsWrittenByteForByteAndReadsBack) {
    Session s;
    load(s);
    Workbench& wb = s.b.wb;
    const std::int64_t S = wb.split.initial_events_per_file;
    // Added out of order on purpose: 500 goes in before 10, yet the file must list the bookmarks
    // by start.
    add_at(wb, 500, 700, 1);
    add_at(wb, 10, 40, 0);
    // The colour boxes apply to bookmarks added from here on, so only the third gets 255, 0, 51,
    // stored as 1.0, 0.0 and 0.2. The first two keep 180, 100, 100.
    wb.controls.set_text("bookmark_combo_x", "255");
    wb.controls.set_text("bookmark_combo_y", "0");
    wb.controls.set_text("bookmark_combo_z", "51");
    add_at(wb, 900, 950, 13);
    wb.controls.set_text("bm_categ_a", "Rest");
    wb.controls.set_text("bm_categ_b", "Walk");
    press(wb, "update_bookmark_categories_list");
    wb.controls.set_text("split_counter", "7");
    do_action(wb, 1);

    const std::string bmk = s.dir.file("bird_bookmarks_7.bmk");
    const std::vector<std::uint8_t> got = file_bytes(bmk);
    // The 52 bytes per bookmark are 8 for start and stop, 12 for three integers and 32 for four
    // doubles.
    EXPECT_EQ(got.size(), 348u);  // 8 + 3 x 52 + 14 + 4 + 4 + 12 x 10 + 42
    std::vector<std::uint8_t> want;
    le32(want, 3);
    le32(want, static_cast<std::uint32_t>(S));
    const std::int64_t r[3][3] = {{10, 40, 0}, {500, 700, 1}, {900, 950, 13}};
    // The layout goes by section, not by bookmark: all start/stop pairs, then all integer triples,
    // then all colour groups. Hence three loops over the same rows.
    for (auto& x : r) {
        le32(want, static_cast<std::uint32_t>(x[0]));
        le32(want, static_cast<std::uint32_t>(x[1]));
    }
    for (int k = 0; k < 3; ++k) {
        le32(want, 1);
        le32(want, static_cast<std::uint32_t>(r[k][2]));
        // The third integer is the bookmark's zero-based place in start order.
        le32(want, static_cast<std::uint32_t>(k));
    }
    for (int k = 0; k < 3; ++k) {
        if (k < 2) {
            // Written as the same division by 255.0 because a rounded decimal would differ in its
            // last bits and fail the byte comparison.
            le64(want, 180 / 255.0), le64(want, 100 / 255.0), le64(want, 100 / 255.0);
        } else {
            le64(want, 1.0), le64(want, 0.0), le64(want, 51 / 255.0);
        }
        le64(want, 0.5);
    }
    const std::vector<std::string> names = {"Rest", "Walk", "Category C", "Category D", "Category E",
                                            "Category F", "Category G", "Category H", "Category I", "Category J",
                                            "Category K", "Category L", "Category M", "Category N"};
    // All 14 one-byte lengths come before the names, which follow with no separators, so the
    // lengths alone tell where each name ends.
    for (const auto& n : names) want.push_back(static_cast<std::uint8_t>(n.size()));
    for (const auto& n : names) want.insert(want.end(), n.begin(), n.end());
    const int colours[14][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255},
                                {0, 255, 255}, {255, 128, 0}, {255, 0, 128}, {0, 128, 255}, {90, 128, 0},
                                {255, 90, 128}, {90, 128, 80}, {80, 128, 255}, {128, 80, 255}};
    for (auto& c : colours)
        for (int v : c) want.push_back(static_cast<std::uint8_t>(v));
    // Equal sizes are required first, so the loop can index both vectors and name the first
    // differing byte.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) ASSERT_EQ(got[k], want[k]) << "byte " << k;

    const std::vector<std::uint8_t> listing = file_bytes(s.dir.file("bird_bookmarks_7.txt"));
    EXPECT_EQ(std::string(listing.begin(), listing.end()),
              "BM number\tBM start\tBM stop\tCategory\r\n1\t10\t40\tRest\r\n2\t500\t700\tWalk\r\n3\t900\t950\tCategory N\r\n");
    // A completed save moves the counter on, so the next one gets a new file name.
    EXPECT_EQ(wb.controls.text("split_counter"), "8");

    // "Load new file", the same data file again, then the bookmark file through the dialog.
    press(wb, "reset_load_file_button");
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Waiting);
    wb.bookmarks.table.clear();  // as a fresh start of the program would have it
    // Overwriting the names makes sure that "Rest" and "Walk" below can only have come from the
    // bookmark file.
    for (const char* box : {"bm_categ_a", "bm_categ_b"}) wb.controls.set_text(box, "x");
    press(wb, "update_bookmark_categories_list");
    ASSERT_TRUE(choose_file_kind(s.b, s.data_path, entry_txt));
    // The split size must be the one used before, because it is written in the header and the
    // second save is compared byte for byte.
    wb.controls.set_text("eventsperfile", "1000");
    press(wb, "convertnow");
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    s.b.fakes.files.choices.push_back({true, bmk, 0});
    do_action(wb, 0);
    EXPECT_EQ(wb.controls.text("textBox2"), s.data_path);  // the data path stays
    ASSERT_EQ(wb.bookmarks.table.size(), 3u);
    EXPECT_EQ(wb.controls.text("bm_categ_a"), "Rest");
    EXPECT_EQ(wb.controls.state("bookmark_category_combo").items[1], "Walk");
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(wb.bookmarks.table[static_cast<std::size_t>(k)].start, r[k][0]);
        EXPECT_EQ(wb.bookmarks.table[static_cast<std::size_t>(k)].stop, r[k][1]);
        EXPECT_EQ(wb.bookmarks.table[static_cast<std::size_t>(k)].category, r[k][2]);
    }
    // Channel 56 carries the one-based number of the bookmark covering each sample and 0
    // elsewhere. Stops are inclusive: sample 40 still holds 1 and sample 41 holds 0.
    for (std::int64_t i = 0; i < wb.store.target_events; ++i)
        ASSERT_EQ(wb.store.at(56, i), (i >= 10 && i <= 40) ? 1 : (i >= 500 && i <= 700) ? 2 : (i >= 900 && i <= 950) ? 3 : 0);
    ASSERT_EQ(wb.vis.trace_view.bookmark_bands.size(), 3u);

    // Written again (the new load named the output after the data file): the same bytes.
    wb.controls.set_text("textBox3", s.dir.path().string());
    wb.controls.set_text("split_filename", "bird");
    wb.controls.set_text("split_counter", "8");
    do_action(wb, 1);
    EXPECT_EQ(file_bytes(s.dir.file("bird_bookmarks_8.bmk")), want);

    // Loading while the table holds bookmarks appends: the loaded ones follow in start order.
    s.b.fakes.files.choices.push_back({true, bmk, 0});
    do_action(wb, 0);
    EXPECT_EQ(wb.bookmarks.table.size(), 6u);
}

TEST(BookmarkFile, SavingAsksBeforeReplacingAndNoWritesNothing) {
    Session s;
    load(s);
    Workbench& wb = s.b.wb;
    add_at(wb, 10, 20, 0);
    wb.controls.set_text("split_counter", "3");
    do_action(wb, 1);
    const auto first = file_bytes(s.dir.file("bird_bookmarks_3.bmk"));
    add_at(wb, 30, 40, 0);
    // The first save advanced the counter, so it is set back to make the same file name come up
    // again.
    wb.controls.set_text("split_counter", "3");
    s.b.fakes.prompts.answers = {Answer::Yes, Answer::No};  // the last answer decides
    do_action(wb, 1);
    EXPECT_EQ(file_bytes(s.dir.file("bird_bookmarks_3.bmk")), first);
    // A declined save must leave the counter alone as well as the file.
    EXPECT_EQ(wb.controls.text("split_counter"), "3");
    s.b.fakes.prompts.answers = {Answer::No, Answer::Yes};
    do_action(wb, 1);
    // Two bookmarks now, and 14 default names of 10 characters each: 308 bytes.
    EXPECT_EQ(file_bytes(s.dir.file("bird_bookmarks_3.bmk")).size(), 8u + 2 * 52 + 14 + 140 + 42);
}

TEST(BookmarkFile, DamagedFilesAreRefusedAndTheTableStays) {
    Session s;
    load(s);
    Workbench& wb = s.b.wb;
    add_at(wb, 10, 20, 0);
    BookmarkTable t;
    Bookmark one;
    one.start = 100;
    one.stop = 200;
    t.add(one);
    std::string err;
    // Each damaged case is a copy of this valid one-bookmark file with one thing changed, so a
    // refusal can be put down to that change.
    const std::vector<std::uint8_t> good = encode_bookmark_file(t, 1000, err);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"truncated", {good.begin(), good.end() - 1}});
    cases.push_back({"longer", good});
    cases.back().bytes.push_back(0);
    auto count = good;
    // The count becomes 0x0FFFFFFF, still positive as a signed number, but at 52 bytes each it
    // calls for about 14 billion bytes, more than 32 bits can hold.
    count[0] = 0xff, count[1] = 0xff, count[2] = 0xff, count[3] = 0x0f;  // 268 million bookmarks
    cases.push_back({"count", count});
    auto negative = good;
    // Sets the top bit of the count's high byte, which makes it negative when read as signed.
    negative[3] = 0x80;
    cases.push_back({"negative", negative});
    auto category = good;
    // Skips the 8-byte header, the start/stop pair and the first integer to reach the category's
    // low byte. Valid categories are 0 to 13, so 14 is the first one out of range.
    category[8 + 8 + 4] = 14;
    cases.push_back({"category", category});
    auto name = good;
    name[8 + 52] = 200;  // the first name length no longer matches the file size
    cases.push_back({"name length", name});
    cases.push_back({"empty", {}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = s.dir.file(std::string("bad_") + c.what + ".bmk");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                    static_cast<std::streamsize>(c.bytes.size()));
        // Counted before the load, so that a message left from an earlier case cannot pass for
        // this one's.
        const std::size_t shown = s.b.fakes.prompts.shown.size();
        s.b.fakes.files.choices.push_back({true, path, 0});
        do_action(wb, 0);
        ASSERT_EQ(wb.bookmarks.table.size(), 1u);
        EXPECT_EQ(wb.bookmarks.table[0].start, 10);
        ASSERT_GT(s.b.fakes.prompts.shown.size(), shown);
        EXPECT_NE(s.b.fakes.prompts.shown.back().text.find(path), std::string::npos);
    }
    // The good file still loads.
    const std::string path = s.dir.file("good.bmk");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size()));
    s.b.fakes.files.choices.push_back({true, path, 0});
    do_action(wb, 0);
    EXPECT_EQ(wb.bookmarks.table.size(), 2u);
}

TEST(BookmarkFile, BookmarksFittingNoSplitAreDropped) {
    Session s;
    load(s);
    Workbench& wb = s.b.wb;
    const std::int64_t S = wb.split.initial_events_per_file;
    BookmarkTable t;
    // Splits overlap by half, so windows start at multiples of S / 2. With S = 1000, 500..1499
    // exactly fills the second window and stays, while 500..1500 has 1001 samples and fits none.
    // 999..2599 is dropped too, and 0..5 stays.
    for (auto [a, e] : {std::pair<std::int64_t, std::int64_t>{S / 2, S / 2 + S - 1},  // one whole window
                        {S - 1, S - 1 + S * 8 / 5},                                  // 1.6 split sizes
                        {S / 2, S / 2 + S},                                          // one sample too long
                        {0, 5}}) {
        Bookmark x;
        x.start = a;
        x.stop = e;
        t.add(x);
    }
    std::string err;
    const auto bytes = encode_bookmark_file(t, S, err);
    const std::string path = s.dir.file("wide.bmk");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    s.b.fakes.files.choices.push_back({true, path, 0});
    do_action(wb, 0);
    ASSERT_EQ(wb.bookmarks.table.size(), 2u);
    EXPECT_EQ(wb.bookmarks.table[0].start, 0);
    EXPECT_EQ(wb.bookmarks.table[1].start, S / 2);
    // Reads the first message of the session, so nothing before the import may show a prompt.
    EXPECT_EQ(s.b.fakes.prompts.shown.front().text,
              "2 bookmarks removed as this/these spanned across split boundaries. To mitigate this, please reload "
              "your datafile defining a much larger split size");
}

}  // namespace
}  // namespace vekt::testing
