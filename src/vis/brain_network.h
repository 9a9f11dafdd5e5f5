#pragma once
// The network demonstration: points scattered in the cube [-1, 1)^3, each linked to a few others
// that lie near it, with random weights, thresholds and link ages. Plain values; the window
// keeps the network and draws it.
#include <cstdint>
#include <functional>
#include <vector>

namespace vekt {

struct BrainSettings {
    int neurons = 1000;        // points, 2 .. 100,000
    int links = 33;            // link slots per point, 2 .. 100
    int interdist = 500;       // the nearness of a linked point, distance x 1000
    int allowed_fails = 100;   // failed draws of a target before an attempt gives up
};

struct BrainNetwork {
    int neurons = 0;
    int links = 0;                          // slots per point
    std::vector<double> xyz;                // X, Y, Z per point
    std::vector<std::int32_t> connections;  // `links` target points per point
    std::vector<std::int32_t> amount;       // links used per point
    std::vector<double> weights;            // per slot
    std::vector<double> thresholds;         // per point
    std::vector<std::int32_t> link_age;     // per slot
    std::int64_t successes = 0;             // links to a near point
    std::int64_t failures = 0;              // links that fell back to a random point
    std::int64_t cycles = 0;                // whole millions of draws
    std::int64_t draws = 0;                 // draws beyond the last whole million
};

// `draw` gives a random integer 0 .. 32767. Each point gets a link count drawn below the slot
// count, drawn again until it exceeds 3; when the slots are too few for that (4 or fewer), every
// slot is used. Each link tries up to 5 times, each attempt drawing targets until one lies nearer
// than interdist / 1000 (widened by 1.2 per failed attempt) and is not the point itself, or
// `allowed_fails` draws (at least 1) have failed; when every attempt fails the link goes to a
// random point and counts as a failure.
BrainNetwork generate_brain(const BrainSettings& s, const std::function<int()>& draw);

}  // namespace vekt
