// Cards with sectors that cannot be read, served by a FUSE file whose chosen sectors fail with
// EIO: "Extract from SD card" pressed, the card and the folder chosen through the chooser, and the
// extracted file read back against dd of the sectors that could be read. A damaged sector outside
// the recording costs nothing; one inside it is left out and named; a read error is never taken
// for a card without data.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/common/workbench.h"
#include "export/sd_card.h"
#include "support/faulty_card.h"
#include "support/sd_card_image.h"

namespace vekt::testing {
namespace {

void press(Workbench& wb, const char* name) { wb.controls.table().at(name).on_click(wb); }

std::vector<std::string> files_in(const std::filesystem::path& folder) {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(folder)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

constexpr std::int64_t H = 7'000;           // the header sector
constexpr std::int64_t first_data = H + 3;  // after the 'T','T' sector and the settings sector
constexpr int units = 60;                   // data sectors; the end sector follows them
constexpr std::int64_t end_sector = first_data + units;

struct Case {
    const char* what;
    std::set<std::int64_t> bad;
    std::string note;  // the message after "Data extracted...", "" for none
};

TEST(SdCardReadErrors, UnreadableSectorsCostOnlyThemselvesAndAreNamed) {
    const std::vector<Case> cases = {
        {"four sectors 97 past the recording's end", {end_sector + 97, end_sector + 98, end_sector + 99, end_sector + 100}, ""},
        {"one sector of free space before the header", {H - 700}, ""},
        {"two sectors inside the recording",
         {first_data + 10, first_data + 11},
         "Sectors " + std::to_string(first_data + 10) + "-" + std::to_string(first_data + 11) +
             " of the card could not be read (Input/output error): left out of the file."},
        {"the first data sector",
         {first_data},
         "Sector " + std::to_string(first_data) +
             " of the card could not be read (Input/output error): left out of the file."},
    };
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::SWL;
    o.data_units = units;
    o.marker_a = 0x5A;
    o.marker_b = 0xA5;
    o.keep_truth = false;
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir cards, out;
        const std::string image = cards.file("card.img");
        ASSERT_EQ(make_fat16_card(cards, image, 12'000), "");
        put_guided_recording(image, H, fx, "kruv");
        // Another recording follows the end sector.
        for (int k = 0; k < 200; ++k) put_card_sectors(image, end_sector + 1 + k, card_sector('x', 0x11, 0x22));
        FaultyCard card(image, c.bad);
        if (!card.error().empty()) GTEST_SKIP() << "no card with unreadable sectors can be made here: " << card.error();

        TestBench b;
        Workbench& wb = b.wb;
        press(wb, "extract_data_from_sd_card_button");
        wb.controls.set_text("extracted_data_filename_tb", "seal");
        b.fakes.files.choices.push_back({true, card.path(), 0});
        b.fakes.files.choices.push_back({true, out.path().string(), 0});
        const std::size_t before = b.fakes.prompts.shown.size();
        press(wb, "extracted_data_filename_button");
        EXPECT_GT(card.refused(), 0) << "the damaged sectors were never met";

        std::vector<std::string> said;
        for (std::size_t k = before; k < b.fakes.prompts.shown.size(); ++k) said.push_back(b.fakes.prompts.shown[k].text);
        for (const std::string& s : said) {
            EXPECT_EQ(s.find("No data found"), std::string::npos) << s;
            EXPECT_EQ(s.find("Unable to read"), std::string::npos) << s;
        }
        ASSERT_FALSE(said.empty());
        if (c.note.empty()) {
            EXPECT_EQ(said.back(), card_done_message);
        } else {
            ASSERT_GE(said.size(), 2u);
            EXPECT_EQ(said[said.size() - 2], card_done_message);
            EXPECT_EQ(said.back(), c.note);
        }

        // The file: the header twice, then every readable sector of the recording up to and with
        // its end sector, in order: dd of those sectors from the image itself.
        ASSERT_EQ(files_in(out.path()), std::vector<std::string>{"seal.txt"});
        const std::string expected = cards.file("expected.dd");
        ASSERT_TRUE(dd_append(image, H, 1, expected) && dd_append(image, H, 1, expected));
        std::int64_t copied = 0;
        for (std::int64_t s = first_data; s <= end_sector; ++s)
            if (c.bad.count(s) == 0) {
                ASSERT_TRUE(dd_append(image, s, 1, expected));
                ++copied;
            }
        EXPECT_TRUE(same_by_cmp(out.file("seal.txt"), expected));
        EXPECT_EQ(wb.controls.text("extracted_sd_counter_tb"), std::to_string(copied));
    }
}

TEST(SdCardReadErrors, AnUnreadableHeaderIsNamedNotTakenForACardWithoutData) {
    TempDir cards, out;
    const std::string image = cards.file("card.img");
    ASSERT_EQ(make_fat16_card(cards, image, 12'000), "");
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::SWL;
    o.data_units = 20;
    o.keep_truth = false;
    put_guided_recording(image, H, fixtures::make_logger_fixture(o), "KRUV");
    FaultyCard card(image, {H});
    if (!card.error().empty()) GTEST_SKIP() << "no card with unreadable sectors can be made here: " << card.error();

    TestBench b;
    Workbench& wb = b.wb;
    press(wb, "extract_data_from_sd_card_button");
    wb.controls.set_text("extracted_data_filename_tb", "seal");
    b.fakes.files.choices.push_back({true, card.path(), 0});
    b.fakes.files.choices.push_back({true, out.path().string(), 0});
    press(wb, "extracted_data_filename_button");
    EXPECT_EQ(b.fakes.prompts.last_text(),
              "No logger header was found in the sectors of the card that could be read. Sector " + std::to_string(H) +
                  " of the card could not be read (Input/output error): the header may be there.");
    EXPECT_TRUE(files_in(out.path()).empty());
}

}  // namespace
}  // namespace vekt::testing
