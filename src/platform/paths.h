#pragma once
// Where the desktop's folders are on Linux: the home folder stands in for the root of drive C,
// $HOME/Desktop (or the XDG desktop folder) for the desktop, and the user's configuration folder
// for the application-data folder.
#include <string>

namespace vekt::paths {

std::string home_folder();
// The desktop folder when it exists, else the home folder.
std::string desktop_folder();
// $XDG_CONFIG_HOME or ~/.config.
std::string config_folder();
// The settings folder "VEKT" inside the configuration folder (not created here).
std::string settings_folder();

}  // namespace vekt::paths
