// The SD-card extraction pressed in the real window: "Extract from SD card" on the start page, a
// name typed, the card image picked through the card choice and the chooser, the output folder
// chosen; the extraction runs on the worker with its bar moving, equals dd of the same sectors,
// and the extracted file loads through the chooser to the values written on the card. "Cancel"
// pressed as it starts leaves no file.
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/load/main_loop.h"
#include "export/sd_card.h"
#include "support/gui_thread_prompts.h"
#include "support/sd_card_image.h"
#include "support/view_hand.h"

namespace vekt::testing {
namespace {

// Joins the shown window with answers queued in advance, a folder for the card image and a folder
// for the output. A test makes its image first, then queues the answers, presses the button and
// waits on over() before it looks at files or messages, because the work goes on after the press
// returns.
struct CardWindow : ShownWindow {
    GuiThreadPrompts prompts;
    TempDir cards, out;
    // Built from `cards`, so `cards` has to stay declared above it.
    std::string image = cards.file("card.img");
    std::vector<int> shown;
    QMetaObject::Connection watch;

    CardWindow() {
        wb.platform.prompts = &prompts;
        // The size is in bytes and shows up in the card choice in units of 10^9: 31'914'983'424
        // becomes "31.9 GB".
        t.fakes.block_devices.devices = {{"/dev/sdz", "Card Reader", 31'914'983'424}};
    }
    // The lambda behind `watch` writes to `shown`, and members go before the base class with its
    // window does. Without the disconnect a late change of the bar would reach a destroyed vector.
    ~CardWindow() { QObject::disconnect(watch); }
    // All three have to be quiet: the long step gone, the loop not inside a step, and nothing
    // queued that could still show a message or change a control.
    bool over() const { return !wb.loop.long_step && !loop->stepping() && !loop_has_pending_work(wb); }

    // The extraction panel opened, `name` typed, the image chosen as the card (the entry after the
    // listed device) and `out` as the destination.
    void prepare(const std::string& name) {
        click(*w, "extract_data_from_sd_card_button");
        EXPECT_TRUE(w->widget("extracted_data_filename_button")->isVisible());
        EXPECT_TRUE(w->widget("quick_extract_button")->isVisible());
        EXPECT_TRUE(w->widget("data_recovery_show_groupbox_button")->isVisible());
        wb.controls.set_text("extracted_data_filename_tb", name);
        prompts.choices.push_back(1);
        // The chooser's answers are queued in the order they are asked for: the card image first,
        // the output folder second.
        t.fakes.files.choices.push_back({true, image, 0});
        t.fakes.files.choices.push_back({true, out.path().string(), 0});
        auto* bar = qobject_cast<QProgressBar*>(w->widget("extracted_sd_progress_bar"));
        // valueChanged fires on a change of value, so `shown` is the list of positions the bar
        // went through, without repeats in a row.
        watch = QObject::connect(bar, &QProgressBar::valueChanged, bar, [this](int v) { shown.push_back(v); });
    }
};

// Directory iteration has no fixed order; sorting makes the result comparable with a written list.
std::vector<std::string> files_in(const std::filesystem::path& folder) {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(folder)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

TEST(SdCardWindow, ExtractFromSdCardGivesTheRecordingThatLoadsToTheValuesWritten) {
    CardWindow cw;
    ASSERT_EQ(make_fat16_card(cw.cards, cw.image, 12'000), "");
    // keep_truth stays at its default here because the loaded samples are compared with the
    // fixture's values at the end. The tests that compare bytes or messages alone switch it off.
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::SWL;
    o.data_units = 3'000;
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    constexpr std::int64_t H = 6'800;
    put_guided_recording(cw.image, H, fx, "kruv");
    const std::string before = read_text_file(cw.image);

    cw.prepare("seal");
    // Messages counted before the press, so that the growth checked below comes from the
    // extraction itself.
    const std::size_t said = cw.prompts.shown.size();
    click(*cw.w, "extracted_data_filename_button");
    ASSERT_TRUE(wait_for([&] { return cw.over() && cw.prompts.last_text() == card_done_message; }, 180000))
        << cw.prompts.last_text();
    EXPECT_GT(cw.prompts.shown.size(), said);
    EXPECT_EQ(cw.prompts.offered.size(), 1u);
    EXPECT_EQ(cw.prompts.offered.back().options.front(), "/dev/sdz  Card Reader  (31.9 GB)");
    EXPECT_EQ(cw.prompts.off_thread, 0);
    // 3'000 data units and one sector more, the same 3'001 sectors that the last dd run below
    // copies.
    EXPECT_EQ(cw.wb.controls.text("extracted_sd_counter_tb"), "3001");
    EXPECT_FALSE(cw.w->widget("extracted_data_panel2")->isVisible());
    // Has to stop the test on an empty list, since the maximum below is read through an iterator.
    // A value strictly between 0 and 100 then shows that the bar moved during the run and did not
    // jump to its end.
    ASSERT_GE(cw.shown.size(), 2u);
    EXPECT_EQ(*std::max_element(cw.shown.begin(), cw.shown.end()), 100);
    EXPECT_TRUE(std::any_of(cw.shown.begin(), cw.shown.end(), [](int v) { return v > 0 && v < 100; }));

    ASSERT_EQ(files_in(cw.out.path()), std::vector<std::string>{"seal.txt"});
    // Made in the output folder, so it must come after the listing above, which expects the
    // extracted file alone.
    const std::string expected = cw.out.file("expected.dd");
    // The extracted file is the header sector H twice, then 3'001 sectors from H + 3; sectors H +
    // 1 and H + 2 are left out. That makes 3'003 sectors in all.
    ASSERT_TRUE(dd_append(cw.image, H, 1, expected) && dd_append(cw.image, H, 1, expected) &&
                dd_append(cw.image, H + 3, 3'001, expected));
    EXPECT_TRUE(same_by_cmp(cw.out.file("seal.txt"), expected));
    EXPECT_EQ(read_text_file(cw.image), before);

    // The extracted file chosen and loaded as any recording.
    cw.t.fakes.files.choices.push_back({true, cw.out.file("seal.txt"), 1});
    click(*cw.w, "select_file_to_convert_button");
    // Larger than the recording, so one split holds all of its samples and target_events can be
    // compared with the whole count.
    cw.wb.controls.set_text("eventsperfile", "2000000");
    click(*cw.w, "convertnow");
    ASSERT_TRUE(wait_for([&] { return idle(cw.wb, *cw.loop, *cw.w); }, 180000));
    const ChannelStore& s = cw.wb.store;
    ASSERT_EQ(s.target_events, fx.header_samples);
    // The card's header begins with its signature where a sector file has its sensor letters, so
    // the channels compared are those every 40:13:4:4 file decodes whatever its letters say.
    for (int channel : {0, 1, 2}) {
        const std::vector<double>* want = fx.expected(channel);
        ASSERT_NE(want, nullptr) << channel;
        // Stops after three wrong samples in a channel; a shifted recording would otherwise report
        // every sample.
        int bad = 0;
        for (std::int64_t i = 0; i < s.target_events && bad < 3; ++i)
            if (!fixtures::matches_stored(s.at(channel, i), (*want)[static_cast<std::size_t>(i)])) {
                ADD_FAILURE() << "channel " << channel << " sample " << i << ": " << s.at(channel, i);
                ++bad;
            }
    }
}

TEST(SdCardWindow, CancelPressedAsTheExtractionStartsLeavesNoFile) {
    CardWindow cw;
    ASSERT_EQ(make_fat16_card(cw.cards, cw.image, 12'000), "");
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::SWL;
    o.data_units = 3'000;
    o.keep_truth = false;
    put_guided_recording(cw.image, 9'000 - 3'000, fixtures::make_logger_fixture(o), "KRUV");
    cw.prepare("stopped");
    click(*cw.w, "extracted_data_filename_button");
    QWidget* stop = cw.w->widget("extracted_sd_cancel_button");
    // Checked straight after the press, with no waiting in between: if the extraction had already
    // ended, the cancel would prove nothing.
    EXPECT_TRUE(cw.wb.loop.long_step != nullptr && stop->isVisible() && stop->isEnabled());
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(wait_for([&] { return cw.over(); }, 120000));
    EXPECT_EQ(cw.prompts.last_text(), "Stopped: no file was written.");
    EXPECT_TRUE(files_in(cw.out.path()).empty());
    EXPECT_FALSE(cw.w->widget("extracted_data_panel2")->isVisible());
}

TEST(SdCardWindow, RecoveryGroupListsEveryRecordingCopiesTheChosenOneAndDumpsTheCard) {
    CardWindow cw;
    ASSERT_EQ(make_fat16_card(cw.cards, cw.image, 10'000), "");
    struct Rec {
        std::int64_t at;
        int units;
        std::uint8_t m10, m11;
    };
    // Apart from each other and inside the card: with its two leading sectors the last one takes
    // 9'900 to 9'908 of 10'000. Different marker bytes tell the three apart.
    const std::vector<Rec> recs = {{6'600, 40, 1, 106}, {7'100, 25, 2, 7}, {9'900, 7, 3, 9}};
    for (const Rec& r : recs) {
        fixtures::FixtureOptions o;
        o.data_units = r.units;
        o.marker_a = r.m10;
        o.marker_b = r.m11;
        o.keep_truth = false;
        std::vector<std::uint8_t> bytes = fixtures::make_logger_fixture(o).bytes;
        std::copy_n("kRuV", 4, bytes.begin());
        put_card_sectors(cw.image, r.at, bytes);
    }
    // Read after the last recording is in place; both copies below are compared with it, and so is
    // the image at the end.
    const std::string disk = read_text_file(cw.image);

    click(*cw.w, "extract_data_from_sd_card_button");
    click(*cw.w, "data_recovery_show_groupbox_button");
    ASSERT_TRUE(cw.w->widget("data_recovery_button")->isVisible());
    cw.t.fakes.files.choices.push_back({true, cw.out.path().string(), 0});
    click(*cw.w, "data_recovery_set_output_directory_button");
    EXPECT_EQ(cw.wb.controls.text("data_recovery_directory_tb"), cw.out.path().string());
    cw.prompts.choices.push_back(1);
    cw.t.fakes.files.choices.push_back({true, cw.image, 0});
    click(*cw.w, "data_recovery_button");
    ASSERT_TRUE(wait_for([&] { return cw.over() && cw.w->widget("data_recovery_start_button")->isVisible(); }, 120000));
    const std::vector<std::string> listed = cw.wb.controls.state("data_recovery_sectors_combo").items;
    EXPECT_EQ(listed, (std::vector<std::string>{"40", "25", "7"}));
    EXPECT_EQ(cw.wb.controls.selected("data_recovery_sectors_combo"), 2);
    EXPECT_EQ(cw.wb.controls.text("data_recovery_dir_tb"), cw.image);

    // The scan leaves the last entry selected, so picking the middle one shows that the copy
    // follows the selection.
    cw.wb.controls.set_selected("data_recovery_sectors_combo", 1);
    click(*cw.w, "data_recovery_start_button");
    ASSERT_TRUE(wait_for([&] { return cw.over() && cw.prompts.last_text() == card_done_message; }, 120000))
        << cw.prompts.last_text();
    // 25 data units and the two sectors before them give 27 sectors from sector 7'100. The copy
    // then ends with its last sector once more, bytes 10 and 11 set to zero: 28 sectors.
    std::string expected = disk.substr(7'100 * 512, 27 * 512);
    std::string last = expected.substr(expected.size() - 512);
    last[10] = last[11] = 0;
    EXPECT_EQ(read_text_file(cw.out.file("text.txt")), expected + last);

    click(*cw.w, "data_recovery_extract_sd_card_button");
    // The message of the copy before is still the last one shown, so the wait looks for the new
    // file's name instead of the general done message.
    ASSERT_TRUE(wait_for([&] { return cw.over() && cw.prompts.last_text().find("textrecov.txt") != std::string::npos; }, 120000))
        << cw.prompts.last_text();
    EXPECT_EQ(read_text_file(cw.out.file("textrecov.txt")), disk + disk.substr(disk.size() - 512));
    EXPECT_EQ(read_text_file(cw.image), disk);
    EXPECT_EQ(cw.prompts.off_thread, 0);
}

}  // namespace
}  // namespace vekt::testing
