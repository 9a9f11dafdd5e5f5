/*
 * Builds the user's messages for failed reads and writes, both taking their reason from
 * system_reason.
 */
#include "platform/file_errors.h"

#include <system_error>

namespace vekt {

std::string system_reason(int error_number) {
    // Zero means no error was recorded, and its standard text would read like success.
    if (error_number == 0) return "the system gave no reason";
    return std::generic_category().message(error_number);
}

std::string write_failure_message(const std::string& path, int error_number) {
    return "File creation error: " + path + " could not be written (" + system_reason(error_number) + ").";
}

std::string read_failure_message(const std::string& path, int error_number) {
    return "Unable to open file " + path + " (" + system_reason(error_number) + ").";
}

}  // namespace vekt
