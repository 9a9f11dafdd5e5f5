// The behavioural cascade's tree on plain values: the addresses and cell lists of a known tree,
// the last free bits of a root without wrapping past 63 bits, addresses above 32 bits kept exactly
// per sample, and the structure file written and read back (and refused when damaged), each
// against values worked out here.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "vis/cascade.h"

namespace vekt {
namespace {

CascadeRecord dot_record() {
    CascadeRecord r;
    r.kind = VisKind::DotPlot3d;
    r.k = 3;
    r.node_x = {0.5f, -1.25f, 3.f};
    r.axes = {4, 6, 8};
    r.auto_limits = {-1, 1, -2, 2, -3, 3};
    r.clustering_on = true;
    r.hand_count = 3;
    return r;
}

// Adds a sub-node of `origin` under root 0; returns its address.
std::int64_t add(CascadeTree& t, std::int64_t origin) {
    std::int64_t a = 0;
    EXPECT_EQ(cascade_add_sub_node(t, 0, origin, dot_record(), a), SubNodeResult::Added) << origin;
    return a;
}

CascadeTree opened_root() {
    CascadeTree t;
    EXPECT_EQ(cascade_root_check(t), 1);
    std::int64_t a = -1;
    EXPECT_EQ(cascade_add_sub_node(t, 0, 1, dot_record(), a), SubNodeResult::Opened);
    EXPECT_EQ(a, 0);
    return t;
}

TEST(Cascade, RootsOpenInOrderAndAKnownTreeGetsItsAddressesAndLists) {
    CascadeTree t;
    std::int64_t a = 0;
    EXPECT_EQ(cascade_add_sub_node(t, 0, 1, dot_record(), a), SubNodeResult::NoRoot);
    ASSERT_EQ(cascade_root_check(t), 1);
    ASSERT_EQ(cascade_root_check(t), 1);  // root 1 not opened yet: nothing added
    ASSERT_EQ(cascade_add_sub_node(t, 0, 1, dot_record(), a), SubNodeResult::Opened);
    EXPECT_TRUE(t.cherry_struct.empty());
    ASSERT_EQ(cascade_root_check(t), 2);
    EXPECT_EQ(cascade_root_address(1), 2);

    // Sub-nodes of 1, 1, 3, then 1 again.
    EXPECT_EQ(add(t, 1), 3);
    EXPECT_EQ(add(t, 1), 5);
    EXPECT_EQ(add(t, 3), 7);
    EXPECT_EQ(t.behaviour_cascade_addresses[0], (std::vector<std::int64_t>{1, 3, 5, 7}));
    EXPECT_EQ(t.bc_rung_layer[0], (std::vector<std::int32_t>{1, 2, 2, 3}));
    EXPECT_EQ(t.bc_spheres_per_rung[0], (std::vector<std::int32_t>{1, 2, 1}));
    EXPECT_EQ(t.bc_rung_spheres[0], (std::vector<std::int32_t>{2, 1, 0, 0}));
    EXPECT_EQ(add(t, 1), 9);
    EXPECT_EQ(t.behaviour_cascade_addresses[0], (std::vector<std::int64_t>{1, 3, 5, 9, 7}));
    EXPECT_EQ(t.bc_rung_spheres[0], (std::vector<std::int32_t>{3, 1, 0, 0, 0}));
    EXPECT_EQ(t.bc_rung_stack[0], (std::vector<std::int32_t>{1}));
    // A sub-node of 3 when 7 is taken: 3 + 8 = 11.
    EXPECT_EQ(add(t, 3), 11);
    ASSERT_EQ(t.cherry_struct.size(), 5u);
    EXPECT_EQ(t.cherry_struct[4].address, 11);
    EXPECT_EQ(t.cherry_struct[4].origin, 3);
    EXPECT_EQ(t.cherry_struct[4].origin_low, 3);
    // Pointer: layer 1 cell 1 is 5, layer 2 cell 0 is 7 (cells stored breadth first).
    EXPECT_EQ(cascade_pointer_address(t, 0, 1, 1), 5);
    EXPECT_EQ(cascade_pointer_address(t, 0, 2, 0), 7);
    EXPECT_EQ(cascade_pointer_address(t, 1, 0, 0), 2);  // root 2 unopened
}

// A tree of many nodes built in a fixed order; each address checked against the rule written here
// with plain arithmetic: origin plus the smallest power of two above the origin's top bit that no
// node of the root has, every address distinct and inside its parent's node.
TEST(Cascade, EveryAddressOfALargerTreeIsTheSmallestFreeOneAboveItsOrigin) {
    CascadeTree t = opened_root();
    std::vector<std::int64_t> nodes = {1};
    std::set<std::int64_t> taken = {1};
    for (int n = 0; n < 40; ++n) {
        const std::int64_t origin = nodes[static_cast<std::size_t>((n * 7) % nodes.size())];
        int top = 0;
        while ((origin >> (top + 1)) != 0) ++top;
        std::int64_t want = 0;
        for (int k = top + 1; k < 63 && want == 0; ++k) {
            const std::int64_t c = origin + (std::int64_t{1} << k);
            if (!taken.count(c)) want = c;
        }
        ASSERT_NE(want, 0);
        ASSERT_EQ(add(t, origin), want);
        EXPECT_TRUE(cascade_in_node(want, origin));
        nodes.push_back(want);
        taken.insert(want);
    }
    EXPECT_EQ(t.behaviour_cascade_addresses[0].size(), nodes.size());
    std::int64_t cells = 0;
    for (const auto c : t.bc_spheres_per_rung[0]) cells += c;
    EXPECT_EQ(cells, static_cast<std::int64_t>(nodes.size()));
}

// 62 siblings of root 1 use bits 1 .. 62; the next would be 1 + 2^63, which no int64 holds: the
// root is full and nothing changes (before, the sum wrapped to a negative address).
TEST(Cascade, TheLastBitsOfARootDoNotWrapPastSixtyThreeBits) {
    CascadeTree t = opened_root();
    for (int k = 1; k <= 62; ++k) ASSERT_EQ(add(t, 1), std::int64_t{1} + (std::int64_t{1} << k)) << k;
    const CascadeTree before = t;
    std::int64_t a = -1;
    EXPECT_EQ(cascade_add_sub_node(t, 0, 1, dot_record(), a), SubNodeResult::Full);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(t, before);
    for (const auto x : t.behaviour_cascade_addresses[0]) EXPECT_GT(x, 0);
    // A node on bit 62 has no free bit above it.
    EXPECT_EQ(cascade_next_address({}, (std::int64_t{1} << 62) + 1), 0);
}

// Samples moved to an address above 2^31 - 1 keep it exactly; channel 169 holds it while it fits
// and 0 (no node) beyond, never a truncated address that would fall into another node.
TEST(Cascade, SamplesKeepAddressesAboveThirtyOneBits) {
    std::vector<std::int32_t> channel(10, 1);
    std::vector<std::int64_t> wide;
    CascadeSamples s{channel, &wide};
    const std::int64_t big = 1 + (std::int64_t{1} << 40);
    const std::int64_t n = cascade_move_samples(s, 2, 8, 1, big, [](std::int64_t i) { return i % 2 == 0; });
    EXPECT_EQ(n, 3);
    for (std::int64_t i = 0; i < 10; ++i) {
        const bool moved = i >= 2 && i < 8 && i % 2 == 0;
        EXPECT_EQ(s.address(i), moved ? big : 1) << i;
        EXPECT_EQ(channel[static_cast<std::size_t>(i)], moved ? 0 : 1) << i;
    }
    // Moving them on to a narrow address puts it back into the channel.
    cascade_move_samples(s, 0, 10, big, 3, [](std::int64_t) { return true; });
    for (std::int64_t i = 0; i < 10; ++i) EXPECT_EQ(s.address(i), channel[static_cast<std::size_t>(i)]);
    std::vector<std::int64_t> rings;
    cascade_refresh_rings(s, rings);
    EXPECT_EQ(rings, (std::vector<std::int64_t>{1, 1, 3, 1, 3, 1, 3, 1, 1, 1}));
}

// Export then import: every list and record, addresses above 2^31 included, comes back; floats
// keep six significant digits.
TEST(Cascade, StructureFileRoundTripKeepsEveryAddress) {
    CascadeTree t = opened_root();
    for (int k = 1; k <= 40; ++k) add(t, 1);
    add(t, 3);
    ASSERT_EQ(cascade_root_check(t), 2);
    t.cherry_struct[1].kind = VisKind::Histogram;
    t.cherry_struct[1].selected_cells.assign(static_cast<std::size_t>(cascade_cells), 0);
    t.cherry_struct[1].selected_cells[89999] = 1;
    t.cherry_struct[1].selected_bins[299] = true;
    t.cherry_struct[1].hist_user_limits = {1.5f, 2.25f, -7.f, 1e6f};
    const std::string text = cascade_structure_text(t);
    // The layout's first lines, written out by hand.
    EXPECT_EQ(text.substr(0, 11), "1\n2\n1,0,\n42");
    CascadeTree back;
    std::string error;
    ASSERT_TRUE(cascade_structure_read(text, back, error)) << error;
    EXPECT_EQ(back, t);
    EXPECT_EQ(back.behaviour_cascade_addresses[0][40], std::int64_t{1} + (std::int64_t{1} << 40));
}

// Damaged files: refused whole, the tree untouched, the error says what is wrong.
TEST(Cascade, DamagedStructureFilesAreRefusedAndChangeNothing) {
    CascadeTree t = opened_root();
    add(t, 1);
    const std::string good = cascade_structure_text(t);
    const auto replace_line = [&](int n, const std::string& with) {
        std::string s = good;
        std::size_t at = 0;
        for (int i = 1; i < n; ++i) at = s.find('\n', at) + 1;
        s.replace(at, s.find('\n', at) - at, with);
        return s;
    };
    struct Case {
        std::string text, error;
    };
    // Line 10 is the record count, line 12 the record's settings, line 15 its k.
    const Case cases[] = {
        {"", "ends before"},
        {"name,value\n", "not a cascade structure file"},
        {good.substr(0, good.size() / 2), "records 1 more than the file holds"},
        {good.substr(0, good.rfind('\n', good.size() - 2) + 1), "ends before"},
        {replace_line(10, "1001"), "records 1001 outside 0 .. 1000"},
        {replace_line(10, "900"), "more than the file holds"},
        {replace_line(12, "2,101,1,0,0,1,3"), "k-means nodes 101 outside 0 .. 100"},
        // A record holds a dot plot (2) or a histogram (4); other kinds, and numbers that are no kind,
        // are refused before the record is read on.
        {replace_line(12, "7,1,1,0,0,1,3"), "record kind 7 is neither 2 nor 4"},
        {replace_line(12, "51,1,1,0,0,1,3"), "record kind 51 is neither 2 nor 4"},
        {replace_line(12, "-2,1,1,0,0,1,3"), "record kind -2 is neither 2 nor 4"},
        {replace_line(12, "4294967298,1,1,0,0,1,3"), "record kind 4294967298 is neither 2 nor 4"},
        {replace_line(2, "64"), "roots 64 outside"},
        {replace_line(8, "1,2,"), "do not add up"},
    };
    for (const Case& c : cases) {
        CascadeTree into = t;
        std::string error;
        EXPECT_FALSE(cascade_structure_read(c.text, into, error)) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.error << ": " << error;
        EXPECT_EQ(into, t);
    }
}

}  // namespace
}  // namespace vekt
