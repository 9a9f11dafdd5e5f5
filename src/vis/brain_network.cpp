/*
 * Scatters random points in a cube and links each to near ones, taking all randomness from the
 * caller's source through one counting wrapper. The order of the draws shapes the result: equal
 * settings and an equal sequence give an equal network, and an added or moved draw changes what
 * follows it.
 */
#include "vis/brain_network.h"

#include <algorithm>
#include <cmath>

namespace vekt {

BrainNetwork generate_brain(const BrainSettings& settings, const std::function<int()>& draw) {
    BrainNetwork b;
    const int N = std::clamp(settings.neurons, 2, 100'000);
    const int links = std::clamp(settings.links, 2, 100);
    const int allowed = std::max(1, settings.allowed_fails);
    const double reach = std::max(0, settings.interdist) / 1000.0;
    b.neurons = N;
    b.links = links;
    const auto n = static_cast<std::size_t>(N);
    const std::size_t slots = n * static_cast<std::size_t>(links);
    b.xyz.resize(3 * n);
    b.connections.assign(slots, 0);
    b.amount.assign(n, 0);
    b.weights.assign(slots, 0.0);
    b.thresholds.assign(n, 0.0);
    b.link_age.assign(slots, 0);

    auto r = [&] {
        // The total number of draws is cycles * 1,000,000 + draws, with draws kept in 0..999,999.
        if (++b.draws == 1'000'000) {
            ++b.cycles;
            b.draws = 0;
        }
        return std::clamp(draw(), 0, 32767);
    };
    // A point index from a draw, in 0 .. count - 1.
    auto pick = [](int v, int count) { return std::min(count - 1, static_cast<int>(v / (32768.0 / count))); };

    for (double& c : b.xyz) c = r() / 16384.0 - 1.0;

    for (int p = 0; p < N; ++p) {
        int L = links;
        // The largest pick is links - 1, so with 4 slots the redraw below could never exceed 3 and
        // would not end.
        if (links > 4) {
            do L = pick(r(), links);
            while (L <= 3);
        }
        const double* P = &b.xyz[3 * static_cast<std::size_t>(p)];
        const std::size_t row = static_cast<std::size_t>(p) * static_cast<std::size_t>(links);
        for (int j = 0; j < L; ++j) {
            double f = 1.0;
            int found = -1;
            // Starting from a reach of 0.5, the five limits are 0.5, 0.6, 0.72, 0.864 and 1.0368.
            for (int attempt = 0; attempt < 5 && found < 0; ++attempt, f *= 1.2) {
                const double limit = reach * f;
                for (int failed = 0; failed < allowed; ++failed) {
                    const int t = pick(r(), N);
                    const double* T = &b.xyz[3 * static_cast<std::size_t>(t)];
                    const double d = std::sqrt((P[0] - T[0]) * (P[0] - T[0]) + (P[1] - T[1]) * (P[1] - T[1]) +
                                               (P[2] - T[2]) * (P[2] - T[2]));
                    if (t != p && d < limit) {
                        found = t;
                        break;
                    }
                }
            }
            const std::size_t k = row + static_cast<std::size_t>(j);
            if (found >= 0) {
                b.connections[k] = found;
                b.weights[k] = r() / 32768.0;
                ++b.successes;
            } else {
                // The fallback is not compared with p, so a point may link to itself, and the
                // weight stays 0.
                b.connections[k] = pick(r(), N);
                ++b.failures;
            }
        }
        b.amount[static_cast<std::size_t>(p)] = L;
        b.thresholds[static_cast<std::size_t>(p)] = r() / 32768.0;
        for (int j = 0; j < std::min(3, links); ++j) b.link_age[row + static_cast<std::size_t>(j)] = 0;
    }
    return b;
}

}  // namespace vekt
