/*
 * Assigns every loaded sample to a patch of a tiled sphere and sums quantities per patch. The
 * calculate button only prepares the shared SkySphere state; the frame loop then calls the step
 * function, which works through the samples in blocks and writes patch numbers into channel 113.
 * When the last block is done, the sums over the visible window follow by themselves, and the
 * adjust button repeats them for a new window. The patch selection kept in the same state turns
 * channel 113 into a filter for other plots.
 */
#include "app/kinds/sky_sphere_actions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/channels/channel_axes.h"
#include "app/common/workbench.h"
#include "app/kinds/sphere_actions.h"
#include "controls/control_names.h"
#include "controls/control_table.h"
#include "vis/channel_selection.h"
#include "vis/sphere_family.h"
#include "vis/vis_state.h"

namespace vekt {

namespace {

constexpr int patch_channel = 113;
constexpr const char* calculate_caption = "Calculate base data";
constexpr const char* running_caption = "Please wait/Cancel";

void say(Workbench& wb, const std::string& text) { wb.prompts().message(text); }

bool data_loaded(const Workbench& wb) { return wb.store.target_events > 0 && !wb.store.graph_data.empty(); }

// The vector the tiling places a sample by: 0 acceleration (0..2), 1 static acceleration
// (14..16), 2 magnetometer less its offsets (3..5), 3 smoothed magnetometer (108..110), 4 .. 7
// channels 90..92, 93..95, 102..104, 105..107, 8 the pointing direction from heading and pitch;
// each channel / 4096.
void vector_at(const ChannelSelectionSources& src, const ChannelStore& st, int choice, std::int64_t i, double out[3]) {
    // First channel of each vector; the other two components follow it directly, so choice 3 reads
    // 108, 109 and 110.
    constexpr int firsts[8] = {0, 14, 3, 108, 90, 93, 102, 105};
    if (choice >= 0 && choice < 8) {
        for (int k = 0; k < 3; ++k) out[k] = get_channel_value(src, i, firsts[choice] + k, 4096.0);
        return;
    }
    // Choice 8 ends here, as would any number outside 0 to 7. Heading is divided by 4096 but pitch
    // by 500.
    const auto p = osphere_point(st.at(133, i) / 4096.0, st.at(140, i) / 500.0, 1.0);
    for (int k = 0; k < 3; ++k) out[k] = p[static_cast<std::size_t>(k)];
}

// The first patch after patch 0 whose cap holds the direction, or -1. Patch 0 lies on the first
// ring, so only the first rings (those within two caps of it) can share a direction with it.
int later_patch_near_the_first(const SphereTiling& t, const double d[3]) {
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Written as a negation so that a length that is not a number is turned away along with zero.
    if (!(len > 0) || t.rings() == 0) return -1;
    // Ring angle plus two cap widths, with a little slack for rounding. At resolution 100 the cap
    // is asin(0.0628), about 0.063, so the search reaches about 0.126 past the first ring. The
    // limit of 1 keeps asin defined for very low resolutions.
    const double reach = t.ring_phi[0] + 2 * std::asin(std::min(2 * 3.14159265358979 / t.resolution, 1.0)) + 1e-6;
    // Stops at the first ring beyond reach, which relies on the ring angles rising with k.
    for (int k = 0; k < t.rings() && t.ring_phi[static_cast<std::size_t>(k)] <= reach; ++k) {
        const int first = t.ring_first[static_cast<std::size_t>(k)], m = t.ring_count[static_cast<std::size_t>(k)];
        for (int j = 0; j < m; ++j) {
            const int p = first + j;
            if (p == 0) continue;
            const double* c = &t.centres[static_cast<std::size_t>(p) * 3];
            // The dot product over the length is the cosine of the angle to the patch centre, so a
            // larger value means closer. This needs centres of unit length.
            if ((c[0] * d[0] + c[1] * d[1] + c[2] * d[2]) / len > t.cos_cap) return p;
        }
    }
    return -1;
}

// The one way out of a tiling, whether finished, stopped or overtaken by new data. Only a
// completed one becomes valid and raises the tilings count.
void end_tiling(Workbench& wb, bool completed) {
    SkySphere& s = wb.vis.sky;
    s.calculating = false;
    s.valid = completed;
    if (completed) ++s.tilings;
    wb.controls.set_text(ctl::sky_scraper_calculate, calculate_caption);
    ++wb.requests.redraw_screen;
}

}  // namespace

// Starts a tiling, or stops the one that is running. No sample is placed here: that happens block
// by block in step_sky_sphere_tiling once calculating is set.
void sky_scraper_calculate_Click(Workbench& wb) {
    SkySphere& s = wb.vis.sky;
    if (s.calculating) {
        // The second press stops the tiling; the patches assigned so far stay in channel 113.
        end_tiling(wb, false);
        return;
    }
    if (!data_loaded(wb)) return say(wb, "No data is loaded: there is nothing to place on the sky sphere");
    const int resolution = clamp_dubai_resolution(wb.controls.value(ctl::opengl_solid_sphere_resolution));
    s.tiling = make_sphere_tiling(resolution);
    s.centres.assign(s.tiling.centres.begin(), s.tiling.centres.end());
    // Sums and selection go by patch number, and the new tiling may number its patches
    // differently, so both start afresh.
    s.sums = {};
    std::fill(s.selected.begin(), s.selected.end(), std::uint8_t{1});
    s.vector = std::clamp(wb.controls.selected(ctl::sky_scraper_vector_select), 0, 8);
    // Kept so that each step can tell whether the loaded data has changed in the meantime.
    s.samples = wb.store.target_events;
    s.next = 0;
    s.assigned = 0;
    s.valid = false;
    s.calculating = true;
    // Clears old patch numbers first, so samples that a stopped tiling never reached read as patch
    // 0.
    std::fill_n(wb.store.channel(patch_channel), s.samples, 0);
    wb.controls.set_text(ctl::sky_scraper_calculate, running_caption);
}

bool step_sky_sphere_tiling(Workbench& wb) {
    SkySphere& s = wb.vis.sky;
    if (!s.calculating) return false;
    ChannelStore& st = wb.store;
    if (st.target_events != s.samples || st.graph_data.empty()) {
        // Another split came in under the tiling: it ends with what it had.
        end_tiling(wb, false);
        return false;
    }
    const ChannelSelectionSources src = channel_selection_sources(wb);
    // With 250000 samples the blocks end at 100000, 200000 and 250000; the third call finishes the
    // tiling and returns false.
    const std::int64_t end = std::min(s.samples, s.next + sky_tiling_block);
    std::int32_t* patch = st.channel(patch_channel);
    for (std::int64_t i = s.next; i < end; ++i) {
        double d[3];
        vector_at(src, st, s.vector, i, d);
        int p = sphere_patch_of(s.tiling, d[0], d[1], d[2]);
        // Patch 0 keeps only the samples no later patch takes (its number is also "none").
        if (p == 0) p = std::max(later_patch_near_the_first(s.tiling, d), 0);
        // A sample without a patch is stored as 0 too, so the channel can't tell it from patch 0.
        // The assigned count below leaves it out.
        patch[i] = p >= 0 ? p : 0;
        s.assigned += p >= 0;
    }
    s.next = end;
    if (s.next < s.samples) return true;
    end_tiling(wb, true);
    // Comes after the end of the tiling so that the fresh patches show sums without another press.
    sky_scraper_adjust_range_Click(wb);
    return false;
}

void sky_scraper_adjust_range_Click(Workbench& wb) {
    SkySphere& s = wb.vis.sky;
    if (!data_loaded(wb) || s.tiling.patches() == 0) return say(wb, "Please calculate the base data first (\"Calculate base data\")");
    const ChannelStore& st = wb.store;
    const TraceWindow& w = wb.traces.window;
    // The extremes may stand in either order, and the right one is included. Extremes 500 and 200
    // over 1000 samples give a = 200 and b = 501, so 301 samples.
    const std::int64_t a = std::clamp<std::int64_t>(std::min(w.Left_extreme_value, w.Right_extreme_value), 0, st.target_events);
    const std::int64_t b = std::clamp<std::int64_t>(std::max(w.Left_extreme_value, w.Right_extreme_value) + 1, a, st.target_events);
    const auto n = static_cast<std::size_t>(b - a);
    const ChannelSelectionSources src = channel_selection_sources(wb);
    std::array<std::vector<double>, dubai_planes - 1> q;
    for (auto& plane : q) plane.resize(n);
    std::vector<std::int32_t> patch(n);
    for (std::size_t j = 0; j < n; ++j) {
        const std::int64_t i = a + static_cast<std::int64_t>(j);
        // Kept within the present tiling, since the number is used to pick a patch in the sums.
        patch[j] = std::clamp(st.at(patch_channel, i), 0, s.tiling.patches() - 1);
        dubai_quantities_at(src, st, i, q, j);
    }
    std::array<std::span<const double>, dubai_planes - 1> spans;
    // The spans only look into q, so its vectors must not be resized after this point.
    for (std::size_t k = 0; k < q.size(); ++k) spans[k] = q[k];
    s.sums = accumulate_dubai(s.tiling.patches(), patch, spans);
    ++wb.requests.redraw_screen;
}

// The sums don't depend on the selection, so a new frame is enough.
void opengl_even_select_reset_Click(Workbench& wb) {
    SkySphere& s = wb.vis.sky;
    std::fill(s.selected.begin(), s.selected.end(), std::uint8_t{1});
    s.invert_selection = false;
    ++wb.requests.redraw_screen;
}

std::vector<std::uint8_t> sky_sphere_keep(const Workbench& wb, std::int64_t start, std::int64_t end) {
    const SkySphere& s = wb.vis.sky;
    // The empty result is the short form of "keep everything" and saves a pass over the samples.
    if (std::all_of(s.selected.begin(), s.selected.end(), [](std::uint8_t k) { return k != 0; })) return {};
    const ChannelStore& st = wb.store;
    // The range is cut to the loaded samples, and entry 0 belongs to the cut start: a start of -50
    // gives a result that begins at sample 0.
    start = std::clamp<std::int64_t>(start, 0, st.target_events);
    end = std::clamp<std::int64_t>(end, start, st.target_events);
    std::vector<std::uint8_t> keep(static_cast<std::size_t>(end - start), 1);
    const auto patches = static_cast<std::int32_t>(s.selected.size());
    for (std::int64_t i = start; i < end; ++i) {
        const std::int32_t p = st.at(patch_channel, i);
        // Samples whose patch number lies outside the selection keep their 1 and pass.
        if (p >= 0 && p < patches) keep[static_cast<std::size_t>(i - start)] = s.selected[static_cast<std::size_t>(p)];
    }
    return keep;
}

void add_sky_sphere_controls(ControlTable& t) {
    const char* page = "Unused";
    t.add(button(ctl::sky_scraper_calculate, calculate_caption, page)).on_click = sky_scraper_calculate_Click;
    t.add(button(ctl::sky_scraper_adjust_range, "Adjust to extremes", page, false)).on_click = sky_scraper_adjust_range_Click;
    t.add(button(ctl::opengl_even_select_reset, "Reset selection", page)).on_click = opengl_even_select_reset_Click;
    t.add(slider(ctl::opengl_solid_sphere_resolution, "Sky sphere resolution", page, dubai_resolution_min, dubai_resolution_max, 100));
    // This control is looked up, not added, so it has to be in the table before this call; if it
    // isn't, its setup is skipped.
    ControlDef* vector = t.find(ctl::sky_scraper_vector_select);
    if (vector != nullptr) {
        vector->page = page;
        vector->caption = "Sky sphere vector";
        // The position in this list is the choice number that vector_at receives, so the order
        // here and there has to stay the same.
        vector->initial.items = {"Acceleration", "Static acceleration", "Magnetometer", "Smoothed magnetometer", "Channels 90-92",
                                 "Channels 93-95", "Channels 102-104", "Channels 105-107", "Heading and pitch"};
        vector->initial.visible = true;
    }
}

}  // namespace vekt
