#include "annotate/bookmark_table.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <numeric>

namespace vekt {

std::array<BookmarkCategory, bookmark_category_total> default_bookmark_categories() {
    static constexpr std::array<std::array<int, 3>, bookmark_category_total> rgb = {{
        {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}, {0, 255, 255}, {255, 128, 0},
        {255, 0, 128}, {0, 128, 255}, {90, 128, 0}, {255, 90, 128}, {90, 128, 80}, {80, 128, 255}, {128, 80, 255},
    }};
    std::array<BookmarkCategory, bookmark_category_total> c;
    for (int k = 0; k < bookmark_category_total; ++k) {
        c[static_cast<std::size_t>(k)].name = std::string("Category ") + static_cast<char>('A' + k);
        c[static_cast<std::size_t>(k)].rgb = rgb[static_cast<std::size_t>(k)];
    }
    return c;
}

void BookmarkTable::touch() {
    // One counter for the process: a number, once given, names one state of one table.
    static std::atomic<std::uint64_t> next{1};
    generation_ = next.fetch_add(1, std::memory_order_relaxed);
}

bool BookmarkTable::add(Bookmark b) {
    if (full()) return false;
    touch();
    b.order = static_cast<std::int32_t>(rows_.size());
    rows_.push_back(b);
    return true;
}

void BookmarkTable::sort_by_start() {
    touch();
    if (!is_sorted_by_start()) {
        // The row number (about to become the order anyway) breaks ties, so an in-place sort
        // gives the stable result without a second buffer of rows.
        for (std::size_t k = 0; k < rows_.size(); ++k) rows_[k].order = static_cast<std::int32_t>(k);
        std::sort(rows_.begin(), rows_.end(), [](const Bookmark& a, const Bookmark& b) {
            return a.start < b.start || (a.start == b.start && a.order < b.order);
        });
    }
    for (std::size_t k = 0; k < rows_.size(); ++k) rows_[k].order = static_cast<std::int32_t>(k);
}

bool BookmarkTable::is_sorted_by_start() const {
    return std::is_sorted(rows_.begin(), rows_.end(), [](const Bookmark& a, const Bookmark& b) { return a.start < b.start; });
}

void BookmarkTable::erase(std::size_t k) {
    touch();
    if (k < rows_.size()) rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(k));
}

std::size_t BookmarkTable::erase_range(std::size_t a, std::size_t b) {
    touch();
    if (rows_.empty() || a >= rows_.size() || b < a) return 0;
    b = std::min(b, rows_.size() - 1);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(a), rows_.begin() + static_cast<std::ptrdiff_t>(b) + 1);
    return b - a + 1;
}

std::size_t BookmarkTable::erase_if(const std::function<bool(std::size_t, const Bookmark&)>& drop) {
    touch();
    std::size_t w = 0;
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        if (drop(k, rows_[k])) continue;
        if (w != k) rows_[w] = rows_[k];
        ++w;
    }
    const std::size_t removed = rows_.size() - w;
    rows_.resize(w);
    return removed;
}

std::size_t BookmarkTable::merge_neighbours(std::int64_t proximity) {
    touch();
    sort_by_start();
    if (rows_.size() < 2) return 0;
    // One pass: joining k and k + 1 changes only the pairs after k, so the first joinable pair
    // from k on is always the next one this pass looks at.
    std::size_t w = 0;
    for (std::size_t k = 1; k < rows_.size(); ++k) {
        Bookmark& cur = rows_[w];
        const Bookmark& next = rows_[k];
        if (next.category == cur.category && next.start - cur.stop <= proximity) {
            cur.stop = std::max(cur.stop, next.stop);
            continue;
        }
        ++w;
        if (w != k) rows_[w] = next;
    }
    const std::size_t removed = rows_.size() - (w + 1);
    rows_.resize(w + 1);
    for (std::size_t k = 0; k < rows_.size(); ++k) rows_[k].order = static_cast<std::int32_t>(k);
    return removed;
}

void BookmarkTable::clear_mag_correction_flags() {
    touch();
    for (Bookmark& b : rows_) b.mag_correction = false;
}

void BookmarkTable::clear_exported_flags() {
    touch();
    for (Bookmark& b : rows_) b.exported = false;
}

SampleWindow bookmark_split_window(std::int64_t split, std::int64_t split_size, std::int64_t total_events) {
    SampleWindow w;
    if (split < 1 || split_size < 1) return w;
    w.first = ((split - 1) / 2) * split_size + (split % 2 == 0 ? split_size / 2 : 0);
    w.last = w.first + split_size - 1;
    if (total_events > 0) w.last = std::min(w.last, total_events - 1);
    return w;
}

namespace {

// The two splits whose windows can hold a sample x: the odd split of the split length x falls in
// and the even split whose half-shifted window covers x (0 when x lies before the first one).
// Odd windows tile the file, and so do even ones, so no other window of either kind holds x.
struct SplitsAt {
    std::int64_t odd = 0;
    std::int64_t even = 0;
};
SplitsAt splits_at(std::int64_t x, std::int64_t split_size) {
    const std::int64_t k = x / split_size;
    const std::int64_t half = split_size / 2;
    SplitsAt s;
    s.odd = 2 * k + 1;
    if (x >= k * split_size + half) {
        s.even = 2 * k + 2;
    } else if (k >= 1) {
        s.even = 2 * k;
    }
    return s;
}

}  // namespace

std::int64_t bookmark_split_number(const Bookmark& b, std::int64_t split_size) {
    if (split_size < 1) return 1;
    const std::int64_t start = std::max<std::int64_t>(0, b.start);
    const SplitsAt at = splits_at(start, split_size);
    // A start in the second half of its split length is listed in the even split that begins in
    // that half, unless the odd split already holds the whole bookmark.
    if (at.even == at.odd + 1 && !bookmark_split_window(at.odd, split_size, 0).contains(start, b.stop)) return at.even;
    return at.odd;
}

bool bookmark_fits_a_split(const Bookmark& b, std::int64_t split_size, std::int64_t total_events) {
    if (b.start < 0 || b.stop < b.start || split_size < 1) return false;
    if (total_events > 0 && b.stop >= total_events) return false;
    const SplitsAt at = splits_at(b.start, split_size);
    for (std::int64_t s : {at.odd, at.even})
        if (s >= 1 && bookmark_split_window(s, split_size, total_events).contains(b.start, b.stop)) return true;
    return false;
}

std::string bookmark_listing_item(std::size_t k, const Bookmark& b, std::int64_t split_size) {
    return "Bookmark no. " + std::to_string(k + 1) + ": Split: " + std::to_string(bookmark_split_number(b, split_size)) +
           " D'point " + std::to_string(b.start + 1) + " to " + std::to_string(b.stop + 1);
}

namespace {
std::int32_t component(double v) {
    const double c = std::clamp(v, 0.0, 1.0) * 255.0;
    return static_cast<std::int32_t>(c);
}
}  // namespace

std::int32_t pack_bookmark_colour(const std::array<double, 4>& colour) {
    return component(colour[0]) + 256 * component(colour[1]) + 65536 * component(colour[2]);
}

std::int32_t pack_category_colour(const std::array<int, 3>& rgb) {
    auto c = [](int v) { return std::clamp(v, 0, 255); };
    return c(rgb[0]) + 256 * c(rgb[1]) + 65536 * c(rgb[2]);
}

std::vector<std::int32_t> hist_of_bookmarks(const BookmarkTable& t, std::int64_t start, std::int64_t stop) {
    std::vector<std::int32_t> bins(bookmark_hist_bins, 0);
    if (stop <= start) return bins;
    const double span = static_cast<double>(stop - start);
    auto bin = [&](std::int64_t s) {
        const double x = static_cast<double>(s - start) / span * bookmark_hist_bins;
        return static_cast<int>(std::clamp(x, 0.0, static_cast<double>(bookmark_hist_bins - 1)));
    };
    const auto rows = t.rows();
    auto it = std::lower_bound(rows.begin(), rows.end(), start,
                               [](const Bookmark& b, std::int64_t s) { return b.start < s; });
    for (; it != rows.end() && it->start <= stop; ++it) {
        const int a = bin(it->start), e = bin(it->stop);
        for (int k = a; k <= e; ++k) ++bins[static_cast<std::size_t>(k)];
    }
    return bins;
}

void BookmarkStartIndex::rebuild(const BookmarkTable& t) {
    const std::size_t n = t.size();
    by_start_.resize(n);
    std::iota(by_start_.begin(), by_start_.end(), 0u);
    std::stable_sort(by_start_.begin(), by_start_.end(), [&t](std::uint32_t a, std::uint32_t b) { return t[a].start < t[b].start; });
    starts_.resize(n);
    max_stop_.resize(n);
    std::int64_t running = std::numeric_limits<std::int64_t>::min();
    for (std::size_t i = 0; i < n; ++i) {
        const Bookmark& b = t[by_start_[i]];
        starts_[i] = b.start;
        running = std::max(running, b.stop);
        max_stop_[i] = running;
    }
    generation_ = t.generation();
    table_ = &t;
}

std::optional<std::size_t> BookmarkStartIndex::first_holding(const BookmarkTable& t, std::int64_t sample,
                                                             const std::function<bool(const Bookmark&)>& accept) {
    if (table_ != &t || generation_ != t.generation() || by_start_.size() != t.size()) rebuild(t);
    // Rows starting after the sample cannot hold it; walking down from the last row that starts
    // at or before it, the running maximum of the stops says when no earlier row reaches it.
    std::size_t i = static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), sample) - starts_.begin());
    std::optional<std::size_t> best;
    while (i > 0 && max_stop_[i - 1] >= sample) {
        --i;
        const std::size_t row = by_start_[i];
        const Bookmark& b = t[row];
        if (b.stop >= sample && (!best || row < *best) && accept(b)) best = row;
    }
    return best;
}

}  // namespace vekt
