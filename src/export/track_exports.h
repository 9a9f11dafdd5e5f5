#pragma once
// The centripetal track's comma file: the track's figures, then one row per point.
#include <string>

#include "channels/centripetal.h"

namespace vekt {

// "centripetal_track_" + name + "_data_" + counter + ".csv".
std::string centripetal_export_name(const std::string& name, const std::string& counter);
// The file's text, lines ending CR LF.
std::string centripetal_export_text(const CentripetalTrack& t);

}  // namespace vekt
