#pragma once
// A data file's bookmarks, marked events and flags belong to that file: leaving it ("Load new
// file") first offers to save those not yet in their files, then forgets them, so the next file
// starts as in a fresh program. Bookmarks read from a file at the start pages go with the file
// loaded next.
namespace vekt {

struct Workbench;

// Asks once (Yes/No) whether to save the loaded file's unsaved bookmarks, marks and flags; Yes
// runs their usual saves. True when the file may be left now: nothing unsaved, No answered, or
// everything saved. False when a save wrote nothing (refused or failed: the user was told) or is
// still being written by a long step.
bool offer_to_save_file_annotations(Workbench& wb);

// Forgets the bookmark table and what shows it, and the saved-state of the marks and flags (their
// whole-file arrays go with the file's other arrays).
void forget_file_annotations(Workbench& wb);

}  // namespace vekt
