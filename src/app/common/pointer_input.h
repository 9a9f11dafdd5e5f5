#pragma once
// The hand's events as plain values: where the pointer is, which buttons are held and which
// modifier keys are down. The view host turns its toolkit events into these; the view and the
// visualisation kinds' menu cells read them.
namespace vekt {

struct Modifiers {
    bool ctrl = false, shift = false, alt = false;
    bool none() const { return !ctrl && !shift && !alt; }
};

enum class PressButton { Left, Right, Middle, Other };

struct PointerInput {
    int px = 0, py = 0;  // pixels, top-left origin
    int W = 1, H = 1;    // view size in pixels
    Modifiers mods;
    bool left = false, right = false, middle = false;  // buttons held during the event
};

}  // namespace vekt
