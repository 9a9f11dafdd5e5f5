/*
 * Collects the texts that stand in a dead-reckoned track's scene. Bookmarks are first painted into
 * one category number per sample of the split, which is then read at the track's own samples to
 * place the labels. The slot's lists are refilled from its scene blocks, so the points, box and
 * graphs must be built beforehand.
 */
#include "app/kinds/dr_scene_labels.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "annotate/bookmark_table.h"
#include "app/kinds/turning_point_actions.h"
#include "app/common/workbench.h"
#include "vis/dr_scene_texts.h"

namespace vekt {

std::vector<DrKmlLabel> dr_track_bookmark_labels(const Workbench& wb, const Visualisation& z) {
    const std::int64_t T = wb.store.target_events, first = split_first_sample(wb.split);
    // One entry per sample of the split, where 0 means no bookmark; categories are therefore
    // stored plus 1.
    std::vector<std::int32_t> categories(static_cast<std::size_t>(std::max<std::int64_t>(T, 0)), 0);
    const BookmarkTable& table = wb.bookmarks.table;
    for (const Bookmark& b : table) {
        // With first = 1000 and T = 500, a bookmark ending at 1499 counts and one ending at 1500
        // is skipped whole, not clipped.
        if (b.start < first || b.stop >= first + T || b.stop < b.start) continue;
        // The stop sample is included. Where bookmarks overlap, the later one in the table wins.
        std::fill(categories.begin() + (b.start - first), categories.begin() + (b.stop - first) + 1, b.category + 1);
    }
    // Hidden categories are listed too, so that positions in both lists still match the category
    // numbers.
    std::vector<std::string> names;
    std::vector<std::uint8_t> shown;
    for (const BookmarkCategory& c : table.categories) {
        names.push_back(c.name);
        shown.push_back(c.enabled_3d ? 1 : 0);
    }
    return dr_bookmark_labels(categories, z.dr_track.sample, names, shown);
}

void dr_labels_into_slot(const Workbench& wb, const Visualisation& z, VisSlotBlocks& b) {
    DrSceneLayers& L = b.dr_layers;
    const bool depth = z.dr_settings.dr_3d && z.dr_settings.dr_height_mode == 3 && z.dr_height_is_vedba == 0;
    L.axis_texts = dr_axis_texts(L.scene_box, depth);
    L.graph_texts = dr_graph_texts(L.error_graph, L.speed_plot);
    // The array may hold more than the track, so the view ends after three values for each track
    // point.
    const std::span<const double> points(b.new_3d_data_array.data(),
                                         std::min(b.new_3d_data_array.size(), 3 * z.dr_track.longitude.size()));
    // Cleared before the test, so switching the option off also removes the old labels.
    L.bookmark_texts.clear();
    if (z.dr_show_bookmark_categories)
        for (DrKmlLabel& l : dr_track_bookmark_labels(wb, z))
            add_point_text(L.bookmark_texts, points, l.point, std::move(l.name), {1.f, 0.9f, 0.3f, 1.f});
    L.turning_texts.clear();
    // Numbered as the rows of the turning-point summaries file.
    if (z.turning_points_shown) {
        const std::vector<DrTurn> turns = dr_track_turns(wb, z);
        for (std::size_t k = 0; k < turns.size(); ++k)
            add_point_text(L.turning_texts, points, turns[k].point, std::to_string(k + 1), {1.f, 0.5f, 1.f, 1.f});
    }
}

}  // namespace vekt
