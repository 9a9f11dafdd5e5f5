#pragma once
// Visualisation slots: creation, copy, deletion, board arrangement, transitions.
// Live slots are always myViz[0 .. myVizCreated-1]; operations keep them without gaps.
#include <cstdint>
#include <string>

#include "vis/vis_state.h"

namespace vekt {

class RandomSource;
class Console;
class Prompts;

// What creation needs from the rest of the program.
struct VisEnv {
    std::int32_t Left_extreme_value = 0;
    std::int32_t Right_extreme_value = 0;
    std::int32_t target_events = 0;
    std::int64_t events_per_file = 0;
    std::int64_t GPS_coords = 0;
    std::int32_t split_loaded = 1;  // number in `split_loaded_tb`
    std::int32_t lidar_bins = 0;
    // The housing and orientation last applied: a device-orientation slot starts with them.
    std::int32_t device_orientation_selection_value = 0;
    std::int32_t device_24_orientation_value = 0;
    int W = 1111;  // view size in pixels
    int H = 500;
    RandomSource* random = nullptr;
    Console* console = nullptr;
};

struct CreateArgs {
    VisKind kind = VisKind::General;
    bool marked_events_tf = false;
    std::int32_t marked_events_val = 0;
    bool assign_axes = false;
    std::int32_t assign_axis_1 = 0, assign_axis_2 = 0, assign_axis_3 = 0;
    bool kmeans_is_consecutive_visual = false;
    bool bearing_error_roseplot = false;
    // A node-to-node graph (kind 50): the slot it is built from and linked to; -1 the slot made
    // just before it.
    std::int32_t n2n_source = -1;
};

// The name a new slot of `kind` receives ("X or XY", "XYZ", ...; "General vis" for unknown kinds).
std::string kind_name(VisKind kind, bool bearing_error_roseplot = false);

// Fills `visualisation_names` (index 0 "Deleted" .. 14 "Full Magnetometry").
void set_visualisation_names(VisState& vs);

// The slot limit from the hidden box's text: unparsable gives 8; the result is clamped to 1..18
// because the record array has 18 entries. Writes the console line.
std::int32_t parse_slot_limit(const std::string& text, Console* console);

// The message shown when a visualisation cannot be made because `limit` slots are in use.
std::string vis_limit_message(std::int32_t limit);

// Appends a slot; returns its index, or -1 when refused (limit reached, second kind 16).
int create_new_visualisation(VisState& vs, const VisEnv& env, const CreateArgs& args);

// Appends a copy of `slot`; the copy gets a fresh ident and no links. -1 when refused.
int which_3d_copy_instance(VisState& vs, const VisEnv& env, int slot);

// Removes `slot`, shifting later slots (records and all their blocks) down. Returns false when
// refused (a dead-reckoning slot with a linked rose plot, a Dubai plot being computed).
bool delete_visualisation(VisState& vs, int slot);

// Arranges the slots; the movement is animated by step_vis_animations, one step per frame.
void which_3d_clear_the_board(VisState& vs, int type, int spare, int mother);

// Advances growth and board animations by one step. True while something is still moving.
bool step_vis_animations(VisState& vs);

// One step of every running transition; true when a frame is wanted.
bool check_3d_transitions(VisState& vs, std::int32_t target_events, std::int64_t events_per_file);

// Resets the orientation and menu values of every slot up to the limit.
void initialise_ab_store(VisState& vs);

// desk -> pixel centres of the live slots, for a W x H view.
void calculate_xy_object_position(VisState& vs, int W, int H);

// The message a refused deletion leaves for the next mouse release.
inline constexpr const char* delete_linked_roseplot_message =
    "Please first delete the roseplot, and then delete the dead-reckoning visualisation";

// Shows and clears the pending deletion warning (called on mouse release).
void show_pending_vis_warnings(VisState& vs, Prompts& prompts);

// Slot index of a live slot with this ident, or -1.
int slot_of_ident(const VisState& vs, std::int32_t ident);

}  // namespace vekt
