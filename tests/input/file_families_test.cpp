// The reader table: every family has exactly one way to read its splits, and the file name that
// picks a family also decides whether its whole file is one split.
#include <gtest/gtest.h>

#include <string>

#include "input/file_families.h"
#include "input/input_state.h"
#include "store/split_state.h"

namespace vekt {
namespace {

// A row with both a decoder and a loader would be read twice over; a whole-file row without a
// loader would be sized as one split and then handed to the split decoder with nothing to decode.
TEST(ReaderTable, EveryFamilyReadsItsSplitsOneWay) {
    for (const FileFamily& f : file_families()) {
        SCOPED_TRACE(std::string(f.name));
        EXPECT_NE(f.analyse, nullptr);
        EXPECT_FALSE(f.decoder != DecoderKind::none && f.load != nullptr);
        EXPECT_TRUE(!f.whole_file || f.load != nullptr);
        // A family read through its own unit reader names its routine, the unit's size and its
        // samples, fixed or by the file's model.
        EXPECT_EQ(f.decoder == DecoderKind::family, f.units.decode != nullptr);
        EXPECT_EQ(f.decoder == DecoderKind::family,
                  f.units.unit_bytes > 0 && (f.units.samples > 0 || f.units.samples_of != nullptr));
    }
}

TEST(ReaderTable, ChosenNamePicksWhetherTheWholeFileIsOneSplit) {
    struct Case {
        const char* file_name;
        bool one_split;
    };
    for (const Case& c : {Case{"seal.raw", true}, Case{"finger.dat", true}, Case{"issue1.old", true},
                          Case{"goose.csv", false}, Case{"tag.ekt", false}, Case{"dive.cap", false},
                          Case{"dive.cat", false}, Case{"tag.orv", false}, Case{"tag.ksa", false},
                          Case{"logger.txt", false}, Case{"SEAL.RAW", false}}) {
        SCOPED_TRACE(c.file_name);
        InputState in;
        sniff_file_family(c.file_name, in);
        EXPECT_EQ(loads_whole_file(in.flags), c.one_split);
    }
    // A merged converted file is found to be one by its header; it is loaded split by split.
    LayoutFlags merged;
    merged.rawpartial = true;
    EXPECT_FALSE(loads_whole_file(merged));
}

}  // namespace
}  // namespace vekt
