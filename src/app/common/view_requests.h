#pragma once
// What an area changed that the view must follow. The slots that follow the data are built again
// and the visible window's readouts rewritten by the view; an area that changed data raises the
// request here instead of reaching into the view. The shell installs the view's server among the
// pipeline hooks at start-up; the request is served at once, so a reaction that raises one sees
// the view follow before it returns, as one press of a control always did.
#include <cstdint>

namespace vekt {

struct Workbench;

enum class ViewRequest : std::uint8_t {
    // The slots that follow what changed are built again (each names the change).
    RebuildAfterLoad,
    RebuildAfterVisibleWindow,
    RebuildAfterWhiteLines,
    RebuildAfterVedba,
    RebuildAfterVedbaWindow,
    RebuildAfterAngularVelocityStepping,
    RebuildAfterPpam,
    RebuildAfterHeadingSmoothing,
    RebuildAfterPressure,
    RebuildAfterDifferentials,
    RebuildAfterGlobalRotation,
    RebuildAfterMarkedEvents,
    RebuildAfterBookmarkCategory,
    RebuildMagnetometerSlots,  // the slots of the magnetometer sphere (new offsets)
    RebuildDeadReckoningSlots, // every dead-reckoning slot (new fixes, or the fix stepped to)
    // The visible window and its readouts.
    WindowFromLeftBar,         // the left window bar moved: the window follows, the bar boxes rewritten
    WindowFromRightBar,
    WholeSplitWindow,          // the visible window becomes the whole split
    WhiteLinesOnSliders,       // the white-line sliders put on the white lines
    WhiteLineReadouts,         // every readout at the white lines
    MarkedEventShares,         // the marked-event shares of the window, the split and the file
};

// Raises `r`: the view serves it now. Without a view (a workbench made without the shell's
// hooks) nothing follows.
void request_view(Workbench& wb, ViewRequest r);

}  // namespace vekt
