#pragma once
// Captions of the window pages that several areas place controls on.

namespace vekt::pages {

inline constexpr const char* load = "File select/Load";
inline constexpr const char* save = "File output/Save";
inline constexpr const char* sliders = "2D Sliders";

}  // namespace vekt::pages
