#pragma once
// Spoken commands: the check box that starts listening, the answer and request each recognised
// phrase makes, and the main loop's reaction to the requests.
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vekt {

struct Workbench;

// The phrases listened for, in the grammar's order.
const std::vector<std::string>& spoken_command_phrases();

// `speech_enable_cb` ticked or unticked.
void speech_enable_cb_CheckedChanged(Workbench& wb);
// A recognised phrase: the answer aloud and the request for the next change pass. Rejected
// speech is answered "Repeat".
void new_SpeechRecognized(Workbench& wb, const HeardSpeech& heard);
// The change pass: the pending spoken request carried out and cleared.
void serve_spoken_commands(Workbench& wb);
// Listening ends (the program's reset).
void stop_spoken_commands(Workbench& wb);

}  // namespace vekt
