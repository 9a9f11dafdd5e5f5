#pragma once
// The statistics groups of the bookmark summary table: for each group whose "What to save" choice
// is on, and each ticked statistic, one cell per channel of the group over the bookmark's samples.
// Groups, channels, divisors and title stems are data (`bookmark_stat_groups`). The pressure
// groups carry the plain pressure stem; the sensor-specific pressure text and the "/ HR" forms of
// the battery and light maxima are left to the table writer that knows the loaded sensor.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "controls/control_names.h"

namespace vekt {

struct ChannelStore;

struct BookmarkStatGroup {
    std::vector<int> channels;       // statistics channels of the group, in title order
    double divisor = 4096;           // channel value / divisor
    ControlId choice = ctl::save_accel_x;  // the "What to save" check box that switches the group on
    std::vector<std::string> stems;  // one title stem per channel
    bool circular = false;           // headings in degrees: circular mean, r values, bimodal mean
};

// The 66 statistics channels in their groups, in table order.
const std::vector<BookmarkStatGroup>& bookmark_stat_groups();

// The ticked statistic boxes of "Bookmarks header parameters".
struct BookmarkStatChoices {
    bool max = false, min = false, mean = false, median = false, stdev = false, max_event = false, min_event = false;
};

// Statistics of value = channel / divisor over samples a..b of the split (inclusive).
struct BookmarkStatValues {
    double max = 0, min = 0, mean = 0, median = 0, stdev = 0, variance = 0;
    std::int64_t max_index = 0, min_index = 0;  // first occurrence, split samples
    // Circular groups only (degrees): the circular mean replaces `mean`.
    double mean_r = 0, bimodal_mean = 0, bimodal_r = 0;
};
BookmarkStatValues bookmark_channel_statistics(const ChannelStore& st, int channel, double divisor, std::int64_t a,
                                               std::int64_t b, bool circular);
// The same statistics over values already scaled; `first_index` is the sample of v[0]. Empty
// input gives all zeros.
BookmarkStatValues bookmark_value_statistics(std::vector<double> v, std::int64_t first_index, bool circular);

// Titles of one group for the ticked statistics (each followed by a tab, as the table writes them).
std::string bookmark_stat_group_titles(const BookmarkStatGroup& g, const BookmarkStatChoices& c);

}  // namespace vekt
