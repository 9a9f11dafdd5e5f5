#pragma once
// The visualisation rebuild: every operation that changes something a visualisation may show
// ends with a pass over the created slots that calls, for each slot, the builder of its kind.
// Builders register per kind; a kind without a registered builder is passed over, so a kind
// that is built later only registers its builder.
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "frame/vis_kind.h"

namespace vekt {

struct VisState;
struct Visualisation;

inline constexpr int vis_kind_limit = 51;  // kinds 0 .. 50
using VisKindSet = std::bitset<vis_kind_limit>;
// A kind's bit in a VisKindSet (and its builder's index); every kind's number is below the limit.
constexpr std::size_t kind_bit(VisKind k) {
    static_assert(kind_number(VisKind::NodeToNode) < vis_kind_limit);
    return static_cast<std::size_t>(kind_number(k));
}

// A kind that has a builder, and the builder's name.
struct VisBuilderName {
    VisKind kind;
    std::string_view builder;
};
// Kinds 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17 and 50, with their builders' names.
const std::array<VisBuilderName, 17>& vis_builder_names();

// The set of every kind that has a builder.
VisKindSet all_builder_kinds();
// That set without the given kinds.
VisKindSet builder_kinds_without(std::initializer_list<VisKind> kinds);
VisKindSet kind_set(std::initializer_list<VisKind> kinds);

class VisBuilderRegistry {
public:
    using Builder = std::function<void(int slot)>;
    // Registers the builder of `kind`; the kind must be one of vis_builder_names().
    void register_builder(VisKind kind, Builder b);
    bool registered(VisKind kind) const;
    // Calls the builder of `kind` when one is registered; false when the kind has none.
    bool build(VisKind kind, int slot) const;

private:
    std::array<Builder, vis_kind_limit> builders_{};
};

// The visible window and the white lines (offsets from the window's left end), samples of the
// loaded split.
struct RebuildWindow {
    std::int32_t Left_extreme_value = 0;
    std::int32_t Right_extreme_value = 0;
    std::int32_t values_slider_value = 0;
    std::int32_t values2_slider_value = 0;
};

enum class RebuildPass {
    VisibleWindow,        // W: range = visible window, build, data current
    VisibleWindowSphere,  // W+s: as W; a kind-2 plot with its sphere on computes centroid and share
    Tracking,             // T: build with the range kept, data current
    WhiteLines,           // L: build the slots that follow the white lines; all tracking slots current
    AllSlots,             // A: build every slot (tracking off leaves it unchanged)
    ColourMap,            // C: build the slots that take the designer's current map
    Heading,              // H: as T, and the point compass (kind 10) takes the orientation
};

struct RebuildExtras {
    bool marked_events = false;  // "+ME": the marked-event data after each slot visited
    std::function<void()> rebuild_marked_events;
    // Heading pass: the orientation at the left white line, or nothing when no heading or
    // magnetometer data are present (the values last fetched are kept then).
    std::function<bool(double& heading, double& pitch, double& roll)> orientation_at_left_line;
    double last_heading = 0, last_pitch = 0, last_roll = 0;
    bool before_main_loop = false;  // heading pass: only the point-compass step runs
};

// Builds one slot the way every builder starts: nothing when its tracking is off; a slot that
// follows the white lines takes them as its range first (except a GPS slot, kind 9). Returns
// true when a builder ran.
bool build_vis_slot(VisState& vs, const VisBuilderRegistry& reg, int slot, const RebuildWindow& w);

// One pass over slots 0 .. myVizCreated - 1 with the kinds of its site. Returns the number of
// builders called.
int run_rebuild_pass(VisState& vs, const VisBuilderRegistry& reg, RebuildPass pass, const VisKindSet& kinds,
                     const RebuildWindow& w, RebuildExtras extras = {});

// Single-slot rebuild: the builder of the slot's kind when the kind is in `kinds`.
bool rebuild_single_slot(VisState& vs, const VisBuilderRegistry& reg, int slot, const VisKindSet& kinds, const RebuildWindow& w);

// One step of the animated white line: the left line moves right towards the right one, or,
// with the lines in reverse order, the right line moves right towards the left one.
// `animate_step` is the box text (unparsable or below 1: 1), `slider_max` the largest
// white-line offset. Returns false once the animation has stopped (the moving line reached the
// other one or the maximum); after each left-line step the slots that mark their point at the
// left white line (kinds 1, 2, 6, 11) are rebuilt through `reg`.
struct WhiteLineAnimation {
    std::string_view animate_step = "1";
    std::int32_t slider_max = 0;
};
bool animate_white_line_step(VisState& vs, const VisBuilderRegistry& reg, RebuildWindow& w, const WhiteLineAnimation& a);

}  // namespace vekt
