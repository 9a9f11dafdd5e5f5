#pragma once
// The view's answer to the hand: pointer moves (hover and drags), presses, releases, the wheel,
// the pointer entering and leaving, and keys. The view host turns its toolkit events into these
// plain values; everything here works on the workbench without a window.
//
// Hover state is recomputed on every move and again at every press, so a press acts on what is
// under the pointer now, never on a flag left over from an earlier move. A press fires at most
// one cell action; the actions it fired are listed in `InteractionState::fired`.
#include <cstdint>

#include "app/common/pointer_input.h"

namespace vekt {

struct Workbench;

// True (and the view's notice set) while a split is being decoded: no press, drag, wheel or key
// may write into a half-loaded split.
bool view_input_refused(Workbench& wb);

void panel1_MouseMove(Workbench& wb, const PointerInput& in);
void panel1_MouseDown(Workbench& wb, const PointerInput& in, PressButton button);
void panel1_MouseUp(Workbench& wb, const PointerInput& in, PressButton button);
// `delta`: the wheel's angle in eighths of a degree (120 per notch); `lines`: the desktop's
// scroll lines per notch.
void panel1_MouseWheel(Workbench& wb, const PointerInput& in, int delta, int lines);
void panel1_MouseEnter(Workbench& wb);
void panel1_MouseLeave(Workbench& wb);
void view_focus_changed(Workbench& wb, bool focused);

// Keys of the view. `key` is the key code (letters 'A'..'Z', digits '0'..'9', space, or one of
// the named keys below). Keys act only while the view has the focus; false when ignored. The
// keys' table is app/view/view_keys.h.
enum ViewKey : int { key_escape = 0x1000000, key_enter = 0x1000004, key_keypad_enter = 0x1000005, key_backspace = 0x1000003,
                     key_delete = 0x1000007, key_f1 = 0x1000030, key_f2, key_f3, key_f4, key_f5 };
bool panel1_KeyDown(Workbench& wb, int key, Modifiers mods);

// The split navigator's sample range [first, last] of split p (0-based), from the split rule.
void navigator_split_range(const Workbench& wb, int p, std::int64_t& first, std::int64_t& last);

}  // namespace vekt
