#pragma once
// A menu hand over the example recording whose engaged slot's options page is opened by its
// cells, as a user opens it, and that reads the samples' cascade addresses.

#include <cstdint>

#include "support/menu_hand.h"
#include "vis/vis_state.h"

namespace vekt::testing {

class SlotOptionsHand : public MenuHandTest {
protected:
    VisState& vs = wb.vis;
    // The reset cell held (right button), then the slot's options cell pressed.
    void open_options() {
        if (!wb.interaction().menu.which_3d_reset_ready_hold) click(cell("which_3d_reset_ready"), PressButton::Right);
        if (!vs.which_3d_selected_reset_ready1_hold) click(cell("which_3d_selected_ready1"));
        ASSERT_TRUE(vs.which_3d_selected_reset_ready1_hold);
    }
    // The cascade address of sample `i` of the loaded split (channel 169).
    std::int32_t address(std::int64_t i) const { return wb.store.at(169, i); }
    // "Run cascade" pressed on the open options page of the engaged cascade; the slots there were
    // before it (the replay's new slot is the next one).
    int run_cascade() {
        const int before = vs.myVizCreated;
        click(cell("which_3d_bh_run_selected_behav_cascade_ready"));
        return before;
    }
};

}  // namespace vekt::testing
