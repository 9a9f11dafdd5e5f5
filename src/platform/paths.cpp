/*
 * Resolves each folder from the environment anew on every call, treating an empty variable as
 * unset and falling back towards the home folder.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <filesystem>

namespace vekt::paths {

namespace fs = std::filesystem;

std::string home_folder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return home;
    return "/";
}

std::string desktop_folder() {
    const char* xdg = std::getenv("XDG_DESKTOP_DIR");
    std::error_code ec;
    // With the error code, a missing or unreadable folder gives false instead of throwing, so the
    // next choice is tried.
    if (xdg != nullptr && *xdg != '\0' && fs::is_directory(xdg, ec)) return xdg;
    fs::path desk = fs::path(home_folder()) / "Desktop";
    if (fs::is_directory(desk, ec)) return desk.string();
    return home_folder();
}

std::string config_folder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Taken unchecked: the folder may not exist yet.
    if (xdg != nullptr && *xdg != '\0') return xdg;
    return (fs::path(home_folder()) / ".config").string();
}

std::string settings_folder() { return (fs::path(config_folder()) / "VEKT").string(); }

}  // namespace vekt::paths
