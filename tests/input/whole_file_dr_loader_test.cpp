/*
 * Builds a small log of 512-byte sectors and checks which of them the loader hands to a decoder
 * callback, where the decoded samples land, and how an unsupported layout is refused.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "input/whole_file_dr_loader.h"
#include "support/test_support.h"

namespace vekt {
namespace {

using testing::TempDir;
using testing::TestBench;

TEST(WholeFileDrLoader, WalksSectorsUntilTheMarkersChange) {
    TempDir dir;
    std::string bytes(2 * 512, '\0');  // two header sectors
    for (int s = 0; s < 6; ++s) {
        std::string sector(512, '\0');
        sector[0] = static_cast<char>(s);
        sector[10] = s < 5 ? 'A' : 'X';  // the sixth sector belongs to another recording
        sector[11] = 'B';
        bytes += sector;
    }
    std::ofstream(dir.file("log.bin"), std::ios::binary) << bytes;
    TestBench t;
    WholeFileDrArrays arrays;
    arrays.allocate(10);
    std::vector<int> decoded;
    // Stores one sample per sector and returns 1. The sector's number becomes the third
    // acceleration value, so each stored sample shows where it came from.
    auto decoder = [&](const unsigned char* sector, std::int64_t index, WholeFileDrArrays& a) -> std::int64_t {
        decoded.push_back(sector[0]);
        const float acc[3] = {1, 2, static_cast<float>(sector[0])};
        const float mag[3] = {0.5f, 0, 0};
        a.put(index, acc, mag, 10.0f);
        return 1;
    };
    ASSERT_TRUE(load_all_channel_data(dir.file("log.bin"), DrLayout::Twa, 2, decoder, arrays, t.fakes.console,
                                      t.fakes.prompts));
    // With this layout every second sector is decoded, so 1 and 3 are skipped.
    EXPECT_EQ(decoded, (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(arrays.all_mag_event_divisor, 54);
    // Both copies hold each sample.
    EXPECT_EQ(arrays.all_dr_acc_array[3 * 2 + 2], 4.0f);
    // The second copy starts 10 samples later, the allocated size. Sample 2 came from sector 4,
    // hence 4.0.
    EXPECT_EQ(arrays.all_dr_acc_array[3 * (2 + 10) + 2], 4.0f);
    EXPECT_EQ(arrays.all_pressure_array[1], 10.0f);
    // Three calls returning 1 each.
    EXPECT_EQ(t.fakes.console.lines.back(), "Final --> 3");

    EXPECT_FALSE(load_all_channel_data(dir.file("log.bin"), DrLayout::Unsupported, 1, decoder, arrays,
                                       t.fakes.console, t.fakes.prompts));
    EXPECT_EQ(t.fakes.prompts.last_text(), "Loading the whole file for dead reckoning is not available for this file type.");
}

}  // namespace
}  // namespace vekt
