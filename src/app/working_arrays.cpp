/*
 * Sizes the per-file arrays for a coming load, gives them their start contents and allocates the
 * ones taken at once. `allocate_memory_to_arrays` gathers the counts, plans each array as count
 * times factor, plans some again at the same size to attach start content, and last calls `get()`
 * on those that `allocated_with_the_load` picks. The order matters: the start contents read the
 * sizes just planned, and `get()` is what writes them into the storage. A failed allocation ends
 * in one message and the flags that close the program.
 */
#include "app/working_arrays.h"

#include <algorithm>
#include <array>
#include <unistd.h>

#include "app/workbench.h"
#include "controls/control_table.h"

namespace vekt {

// Page count times page size, for example 4,194,304 pages of 4,096 bytes make 17,179,869,184
// bytes.
std::uint64_t physical_memory_bytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    // `sysconf` gives -1 when it cannot tell; the largest value then stands for no budget limit.
    if (pages <= 0 || page <= 0) return UINT64_MAX;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page);
}

// Gives the count a basis stands for, which the caller multiplies by the table's factor. With 8
// slots and 1,000,000 events per split, `SlotSplit` gives 8,000,000, and an array of factor 3 gets
// 24,000,000 elements. The counts must be filled in before the call.
std::int64_t ArrayCounts::basis(ArrayBasis b) const {
    switch (b) {
        case ArrayBasis::Split: return events_per_file;
        case ArrayBasis::Burst: return num_burst_chans * events_per_file;
        case ArrayBasis::WholeFile: return total_events;
        case ArrayBasis::SlotSplit: return maxNumberOfVisualisations * events_per_file;
        case ArrayBasis::Slot: return maxNumberOfVisualisations;
        case ArrayBasis::GpsSlot: return GPS_coords * maxNumberOfVisualisations;
        case ArrayBasis::Bookmarks: return number_of_bookmarks;
        case ArrayBasis::Differential: return differential_channels_how_many_val_def;
        case ArrayBasis::Values: return number_of_values;
        case ArrayBasis::Channels: return number_of_channels;
        case ArrayBasis::Splits: return number_of_splits_in_file;
        case ArrayBasis::ImageWidth: return image_width;
        case ArrayBasis::TsMarkers: return time_series_markers_num_of_channels;
        // One, so that the factor alone is the element count.
        case ArrayBasis::Fixed: return 1;
    }
    return 0;
}

bool allocated_with_the_load(ArrayBasis basis, std::int64_t factor) {
    switch (basis) {
        // Multi-plane split arrays, such as `pass_data` with factor 27, wait for their first
        // `get()`.
        case ArrayBasis::Split: return factor == 1;
        case ArrayBasis::Differential:
        case ArrayBasis::Values:
        case ArrayBasis::Channels:
        case ArrayBasis::Splits:
        case ArrayBasis::ImageWidth:
        case ArrayBasis::TsMarkers: return true;
        // The bound is inclusive: `time_series_store` with 100,000 elements is taken at once,
        // `colourmap_bank_array` with 150,000 is not.
        case ArrayBasis::Fixed: return factor <= 100'000;
        default: return false;
    }
}

std::uint64_t WorkingArrays::allocated_bytes() const {
    std::uint64_t total = 0;
#define VEKT_SUM_ARRAY(name, type, basis, factor) total += name.allocated_bytes();
    VEKT_WORKING_ARRAYS(VEKT_SUM_ARRAY)
#undef VEKT_SUM_ARRAY
    return total;
}

int visualisation_slot_count(const std::string& text) {
    // "abc" gives 8, "0" gives 1 and "40" gives 18.
    return std::clamp(parse_int_or(text, 8), 1, max_visualisation_slots);
}

namespace {

// Arrays whose failure message does not ask to lower the number of events: their size does not
// depend on the file.
bool fixed_size_message(const std::string& name) {
    // `rfind` with position 0 tests for a prefix, so one entry covers all arrays whose names start
    // with `expression_build` or `colourscheme_2d`; the other entries must match whole names. The
    // names are the member names that `WorkingArrays` gives its arrays.
    return name.rfind("expression_build", 0) == 0 || name.rfind("colourscheme_2d", 0) == 0 ||
           name == "two_vec_array" || name == "mag_heading_array" || name == "bookmark_mark_bookmarked_data";
}

template <class T, class V>
typename WorkArray<T>::Fill value_fill(V v) {
    // `v` is captured by value because the fill is stored and may run long after this call, when
    // the array is first used.
    return [v](std::span<T> s) { std::fill(s.begin(), s.end(), static_cast<T>(v)); };
}

// RGB per marked-event value 1, 2, ...
constexpr std::array<std::int32_t, 60> marked_event_colours = {
    255, 0,   0,   0,   255, 0,   0,   0,   255, 255, 255, 0,   255, 0,   255, 0,   255, 255, 255, 128,
    0,   255, 0,   128, 0,   128, 255, 255, 0,   50,  0,   80,  128, 50,  0,   128, 80,  255, 80,  255,
    80,  128, 0,   50,  25,  255, 30,  120, 220, 0,   128, 70,  128, 0,   50,  0,   220, 0,   70,  255};

// RGB per bookmark category A ... N.
constexpr std::array<std::int32_t, 42> category_colours = {
    255, 0,   0,   0, 255, 0,   0,  0,   255, 255, 255, 0,  255, 0,   255, 0,   255, 255, 255, 128, 0,
    255, 0,   128, 0, 128, 255, 90, 128, 0,   255, 90,  128, 90, 128, 80,  80,  128, 255, 128, 80,  255};

// Attaches start content to arrays the table has already planned. Each call passes the array's own
// `size()`, so storage is kept and only the content rule changes. An array not named here starts
// with whatever the last load left when its storage is reused.
void plan_start_contents(WorkingArrays& a, int view_width, int view_height) {
    a.turning_points_detected.plan_zeroed(a.turning_points_detected.size(), &a.budget);
    a.turning_points_detected_angle.plan_zeroed(a.turning_points_detected_angle.size(), &a.budget);
    a.turning_points_detected_export.plan_zeroed(a.turning_points_detected_export.size(), &a.budget);
    a.turning_points_detected_angle_export.plan_zeroed(a.turning_points_detected_angle_export.size(), &a.budget);
    a.turning_point_array.plan_zeroed(a.turning_point_array.size(), &a.budget);
    a.behavioural_cascade_array.plan_zeroed(a.behavioural_cascade_array.size(), &a.budget);
    a.global_rotation_matrix.plan_zeroed(a.global_rotation_matrix.size(), &a.budget);
    a.global_rotation_matrix_marked_event_value.plan_zeroed(a.global_rotation_matrix_marked_event_value.size(), &a.budget);
    a.global_bitwise_matrix.plan_zeroed(a.global_bitwise_matrix.size(), &a.budget);
    a.kmeans_node_tag.plan_zeroed(a.kmeans_node_tag.size(), &a.budget);
    a.time_series_markers.plan_zeroed(a.time_series_markers.size(), &a.budget);
    a.expression_build_expression_values.plan_zeroed(a.expression_build_expression_values.size(), &a.budget);
    a.bookmark_selected_mag_correction.plan_zeroed(a.bookmark_selected_mag_correction.size(), &a.budget);
    a._2d_graphs_acc_mag_corrections_acc_offset_scale_vals.plan_zeroed(
        a._2d_graphs_acc_mag_corrections_acc_offset_scale_vals.size(), &a.budget);
    a.xrot_mat.plan_zeroed(a.xrot_mat.size(), &a.budget);
    a.yrot_mat.plan_zeroed(a.yrot_mat.size(), &a.budget);
    a.zrot_mat.plan_zeroed(a.zrot_mat.size(), &a.budget);

    a.turning_point_hist_array.plan(a.turning_point_hist_array.size(), &a.budget, value_fill<std::int32_t>(5));
    a.bookmark_categ_2d_enabled.plan(a.bookmark_categ_2d_enabled.size(), &a.budget, value_fill<flag8>(1));
    a.differential_channels_coeffs.plan(a.differential_channels_coeffs.size(), &a.budget, value_fill<double>(1.0));
    a.differential_channels_array_offset_slider.plan(a.differential_channels_array_offset_slider.size(), &a.budget,
                                                     value_fill<std::int32_t>(500));
    a.differential_channels_array_amplitude_slider.plan(a.differential_channels_array_amplitude_slider.size(),
                                                        &a.budget, value_fill<std::int32_t>(75));
    a.differential_channels_array_smoothing_slider.plan(a.differential_channels_array_smoothing_slider.size(),
                                                        &a.budget, value_fill<std::int32_t>(1));
    a.differential_channels_array_absolute.plan_zeroed(a.differential_channels_array_absolute.size(), &a.budget);
    a.differential_channels_array_channels_colours.plan(a.differential_channels_array_channels_colours.size(),
                                                        &a.budget, value_fill<std::int32_t>(128));
    a.marked_events_colours_array.plan(a.marked_events_colours_array.size(), &a.budget,
                                       [](std::span<std::int32_t> s) {
                                           // The array holds 10,000 elements but only the first 60
                                           // have a listed colour value; the rest start at 0.
                                           std::fill(s.begin(), s.end(), 0);
                                           std::copy(marked_event_colours.begin(), marked_event_colours.end(),
                                                     s.begin());
                                       });
    a.bookmark_categ_colour_array.plan(a.bookmark_categ_colour_array.size(), &a.budget,
                                       [](std::span<std::int32_t> s) {
                                           // Fills the array exactly: its 42 elements are 14
                                           // categories of three components. A longer list would
                                           // write past the end unless the table's factor grows
                                           // with it.
                                           std::copy(category_colours.begin(), category_colours.end(), s.begin());
                                       });
    // Seven colour-map control points along x = -2 .. 2, each a short vertical stroke.
    a.which_3d_colourmap_buttons_locations.plan(a.which_3d_colourmap_buttons_locations.size(), &a.budget,
                                                [](std::span<float> s) {
                                                    std::fill(s.begin(), s.end(), 0.f);
                                                    for (int i = 0; i <= 6; ++i) {
                                                        // i = 0 gives -2, i = 3 gives 0 and i = 6 gives 2.
                                                        const float x = static_cast<float>(i) / 6.f * 4.f - 2.f;
                                                        const float v[6] = {x, 0.6f, x, 0.55f, x, 0.5f};
                                                        std::copy(v, v + 6, s.begin() + i * 6);
                                                    }
                                                });
    a.which_3d_colourmap_buttons_value_0_255.plan(a.which_3d_colourmap_buttons_value_0_255.size(), &a.budget,
                                                  value_fill<std::int32_t>(192));
    // Desk positions in pixels: the first two slots side by side, the next seven at the view centre.
    a.vis_xy_loc_coords.plan(a.vis_xy_loc_coords.size(), &a.budget, [view_width, view_height](std::span<std::int32_t> s) {
        std::fill(s.begin(), s.end(), 0);
        s[0] = 305;
        s[1] = 250;
        s[2] = 806;
        s[3] = 250;
        // Slot 2 writes elements 4 and 5, slot 8 writes 16 and 17. The view size used is the one
        // captured at planning time.
        for (int slot = 2; slot <= 8; ++slot) {
            s[static_cast<std::size_t>(slot * 2)] = view_width / 2;
            s[static_cast<std::size_t>(slot * 2 + 1)] = view_height / 2;
        }
    });
    a.vis_xy_rot_coords.plan(a.vis_xy_rot_coords.size(), &a.budget, [](std::span<double> s) {
        std::fill(s.begin(), s.end(), 0.0);
        // Nine doubles per slot, so 900 elements hold 100 matrices; ones at offsets 0, 4 and 8
        // make each the identity.
        for (std::size_t slot = 0; slot < s.size() / 9; ++slot) {
            s[slot * 9 + 0] = s[slot * 9 + 4] = s[slot * 9 + 8] = 1.0;
        }
    });
    a.vis_xy_loc_coords_en.plan(a.vis_xy_loc_coords_en.size(), &a.budget, [](std::span<flag8> s) {
        std::fill(s.begin(), s.end(), 0);
        std::fill(s.begin(), s.begin() + 9, 1);
    });
}

}  // namespace

// Picks the text, shows it, then raises both exit flags. It returns normally, so the caller has to
// stop its own work.
void report_allocation_failure(Workbench& wb, const std::string& array_name, bool loading) {
    const std::string prefix = loading && !fixed_size_message(array_name)
                                   ? "Please lower the number of events you are trying to load. Memory allocation error:  "
                                   : "Memory allocation error:  ";
    wb.prompts().message(prefix + array_name, "", MessageIcon::Error);
    // The window ends the program after the current handler; nothing else runs on a half-built load.
    wb.shell.exit_app = true;
    wb.shell.quit_now = true;
}

// Loading again with other counts releases the storage of each array whose size changed before
// anything new is allocated, since all planning is done ahead of the first `get()`.
bool allocate_memory_to_arrays(Workbench& wb, const LoadSizes& sizes) {
    trace(wb, "allocate_memory_to_arrays");
    WorkingArrays& a = wb.arrays;
    ArrayCounts& c = a.counts;
    // During "load/export by days" the longest day stands in for the split size.
    c.events_per_file = sizes.load_and_split_by_day_max_events ? sizes.max_events_in_one_day : sizes.events_per_file;
    c.events_per_file = std::max<std::int64_t>(c.events_per_file, 0);
    c.total_events = std::max<std::int64_t>(sizes.total_events, 0);
    c.maxNumberOfVisualisations = visualisation_slot_count(wb.controls.text("numvisualisations"));
    c.GPS_coords = std::max<std::int64_t>(sizes.GPS_coords, 0);
    c.number_of_bookmarks = wb.base.bookmarks.number_of_bookmarks;
    c.bookmark_fields = wb.base.bookmarks.bookmark_fields;
    c.number_of_values = wb.base.store.number_of_values;
    c.number_of_channels = wb.base.store.number_of_channels;
    c.differential_channels_how_many_val_def = wb.base.derived.differential_channels_how_many_val_def;
    c.time_series_markers_num_of_channels = wb.base.time_gps.time_series_markers_num_of_channels;
    c.image_width = wb.base.store.image_width;
    // A file needing n split lengths offers 2n - 1 half-overlapping splits; there is always one.
    c.number_of_splits_in_file = std::max<std::int64_t>(2 * sizes.xfiles - 1, 1);
    c.num_burst_chans = std::max<std::int64_t>(sizes.num_burst_chans, 0);

// The third parameter is named `kind` because the body calls `c.basis`: a parameter named `basis`
// would be substituted there as well.
#define VEKT_PLAN_ARRAY(name, type, kind, factor) \
    a.name.plan(c.basis(ArrayBasis::kind) * static_cast<std::int64_t>(factor), &a.budget);
    VEKT_WORKING_ARRAYS(VEKT_PLAN_ARRAY)
#undef VEKT_PLAN_ARRAY
    // The bookmark table holds start and stop per bookmark: its factor is `bookmark_fields`.
    a.bookmarked_values.plan(c.number_of_bookmarks * c.bookmark_fields, &a.budget);
    // These tables were already planned with the table's factor 2; this plan sets the size
    // actually used.
    a.bookmarked_values_temp.plan(c.number_of_bookmarks * c.bookmark_fields, &a.budget);
    a.bookmarked_values_sorted.plan(c.number_of_bookmarks * c.bookmark_fields, &a.budget);
    a.bookmarked_values_spare.plan(c.number_of_bookmarks * c.bookmark_fields, &a.budget);

    // Slots start at the centre of the view, whose size the view settings hold.
    plan_start_contents(a, wb.vis.opengl_3d_width_val, wb.vis.opengl_3d_height_val);

    try {
// Arrays are taken in table order, each charged to the budget; the first that does not fit throws
// and the later ones are not taken.
#define VEKT_TAKE_ARRAY(name, type, basis, factor) \
    if (allocated_with_the_load(ArrayBasis::basis, factor)) a.name.get();
        VEKT_WORKING_ARRAYS(VEKT_TAKE_ARRAY)
#undef VEKT_TAKE_ARRAY
    } catch (const AllocationFailure& e) {
        report_allocation_failure(wb, e.name, true);
        // The arrays taken so far keep their storage, and `split_loaded_arrays_created` is not set
        // here.
        return false;
    }

    // Bytes left over at the end of a 512-byte sector for the record length in use.
    const std::int32_t bl = std::max(wb.base.store.byte_length, 1);
    // With 20-byte records 25 fit in a sector, 500 bytes, leaving 12; with 32-byte records nothing
    // is left. The lower bound of 1 above avoids a division by zero.
    a.skip_length = 512 - (512 / bl) * bl;
    wb.base.window.split_loaded_arrays_created = 1;
    return true;
}

}  // namespace vekt
