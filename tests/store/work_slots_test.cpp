// Work spaces kept per task: task i finds the space it left, whatever thread runs it, and a call
// made while the slot is in use works in a space of its own that does not stay behind.
#include <gtest/gtest.h>

#include <vector>

#include "store/work_slots.h"

namespace vekt::testing {
namespace {

TEST(WorkSlots, TaskFindsItsOwnSpaceAgainAndABusySlotLendsAFreshOne) {
    WorkSlots<std::vector<int>, 2> slots;
    const int* first = nullptr;
    {
        const auto a = slots.take(1);
        (*a).assign(100, 7);
        first = (*a).data();
        // The same task of a second call while the first still holds slot 1.
        const auto b = slots.take(1);
        EXPECT_TRUE((*b).empty());
        (*b).assign(5, 1);
        EXPECT_NE((*b).data(), first);
    }
    const auto again = slots.take(1);
    ASSERT_EQ((*again).size(), 100U);
    EXPECT_EQ((*again).data(), first);
    EXPECT_EQ((*again)[99], 7);
    EXPECT_TRUE((*slots.take(0)).empty());
    // A task past the slots still gets a space to work in.
    const auto past = slots.take(2);
    (*past).push_back(3);
    EXPECT_EQ((*past).size(), 1U);
}

}  // namespace
}  // namespace vekt::testing
