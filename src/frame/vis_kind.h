#pragma once
// The kind of a visualisation slot. The numbers are part of the saved files (the cascade's
// records) and are the bit positions of the kind sets (`KindSet`, `VisKindSet`): never renumber.
// Code names the kinds; a number is taken or given only through the two helpers below.
#include <cstdint>
#include <optional>

namespace vekt {

enum class VisKind : std::int32_t {
    General = 0,               // no kind: a record before creation ("General vis")
    DotPlot2d = 1,             // "X or XY": one channel against time, or two against each other
    DotPlot3d = 2,             // "XYZ": three channels as a cloud of points
    Ball = 3,                  // "XYZ Norm'd + Height mod": points on the unit sphere, height-modulated
    Histogram = 4,             // "1D/2D histogram"
    Dubai = 5,                 // "Dubai plot": the sphere tiled by counts
    OrientationSphere = 6,     // "Orientation sphere"
    Rose = 7,                  // "Rose plot" (also "Bearing error")
    Histogram3d = 8,           // "3D histogram"
    GpsScene = 9,              // "GPS": the fixes as a track
    PointCompass = 10,         // "Point compass"
    DeadReckoning = 11,        // "Dead reckoning": the dead-reckoned track
    RotationCorrection = 12,   // "Rotation correction": a dot plot of the rotated axes
    DeviceOrientation = 13,    // "Device orientation": the housing and the animal
    BehaviouralCascade = 14,   // "Behavioural cascade": the tree of sample groups
    FullMagnetometry = 15,     // "Full magnetometry": the whole-file sub-spheres
    ParallelCoordinates = 16,  // "Parallel coordinates"
    CentripetalTrack = 17,     // "Centripetal track"
    NodeToNode = 50,           // "Node-to-node": the transition graph of another slot's clusters
};

// The number of a kind, as files store it and kind sets index it.
constexpr std::int32_t kind_number(VisKind k) { return static_cast<std::int32_t>(k); }

// The kind a number names (0 .. 17 and 50); nothing for any other number, so that a number
// read from a file never becomes a kind the program does not have.
constexpr std::optional<VisKind> vis_kind_from_number(std::int64_t n) {
    if ((n >= 0 && n <= kind_number(VisKind::CentripetalTrack)) || n == kind_number(VisKind::NodeToNode))
        return static_cast<VisKind>(n);
    return std::nullopt;
}

}  // namespace vekt
