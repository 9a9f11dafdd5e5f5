#pragma once
// Messages for files the system refused to read or write: they name the file and give the
// system's own reason ("Permission denied", "No space left on device"), so the user can tell a
// full disk from a folder they may not write in.
#include <string>

namespace vekt {

// The system's wording of an error number (errno); a failure the system gave no number for is
// reported as such rather than guessed at.
std::string system_reason(int error_number);

// "File creation error: <path> could not be written (<reason>)."
std::string write_failure_message(const std::string& path, int error_number);

// "Unable to open file <path> (<reason>)."
std::string read_failure_message(const std::string& path, int error_number);

}  // namespace vekt
