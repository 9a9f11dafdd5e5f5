#pragma once
// The view's keys as a table: every row names a key (or a class of keys), the modifiers it
// answers to, the condition under which it acts and the action. A key press runs every matching
// row in table order; keys act only while the view has the keyboard focus (`panel1_KeyDown`).
#include <span>
#include <string>

#include "app/view/view_input.h"

namespace vekt {

struct Workbench;
struct InteractionState;

// Classes of keys a row may name instead of one key code.
enum KeyClass : int { any_key = -1, any_letter = -2, any_digit = -3 };

enum class KeyMods : unsigned char { Any, NoShift, Shift, Ctrl };
bool key_mods_match(KeyMods rule, const Modifiers& m);

struct KeyRow {
    int key;                               // a key code or a KeyClass
    KeyMods mods;
    const char* what;                      // what the row does, for diagnostics and tests
    bool (*when)(const Workbench&);        // the row's condition; nullptr: always
    void (*act)(Workbench&, int key, const Modifiers&);
};

std::span<const KeyRow> key_rows();
bool key_row_matches(const KeyRow& r, int key, const Modifiers& m);

// Runs the rows of `key`; the number of rows that acted.
int apply_key_rows(Workbench& wb, int key, const Modifiers& m);

// The number pad's commit: a press on pad key (row, column), or with row or column below 1 the
// commit of the typed text (an unparsable text commits 0), which empties the text.
void set_numerical_value(InteractionState& s, int row, int col);

}  // namespace vekt
