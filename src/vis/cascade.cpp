/*
 * Keeps trees of nodes whose bit-pattern addresses contain the address of their origin, and draws,
 * saves and loads them. cascade_root_check appends a root, the first cascade_add_sub_node on it
 * opens its lists, and later calls add a cell and a settings record. The lists of a root run in
 * parallel and in breadth-first cell order; adding, pointing, drawing and loading all depend on
 * that order. The text writer and reader mirror each other line by line, so a change to one needs
 * the same change in the other.
 */
#include "vis/cascade.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>

#include "frame/visualisation.h"

namespace vekt {

namespace {

// The upper end of the 32-bit range, used both to choose where a sample's address is stored and to
// check values read from a file before they are narrowed.
constexpr std::int64_t channel_max = std::numeric_limits<std::int32_t>::max();

}  // namespace

// A nonzero channel value is the address itself. Zero means either no address or one too large for
// 32 bits, and then the wide array decides; a wide array that does not reach sample i counts as
// zero.
std::int64_t CascadeSamples::address(std::int64_t i) const {
    const std::int32_t c = channel[static_cast<std::size_t>(i)];
    if (c != 0 || wide == nullptr || static_cast<std::int64_t>(wide->size()) <= i) return c;
    return (*wide)[static_cast<std::size_t>(i)];
}

// Stores an address in exactly one of the two arrays. 5 goes to the channel and clears the wide
// entry, while 2^40 goes to the wide array and leaves 0 in the channel, which is the sign
// address() looks for.
void CascadeSamples::set(std::int64_t i, std::int64_t address) {
    const bool fits = address >= std::numeric_limits<std::int32_t>::min() && address <= channel_max;
    channel[static_cast<std::size_t>(i)] = fits ? static_cast<std::int32_t>(address) : 0;
    // Without a wide array, an address that does not fit is stored as 0.
    if (wide == nullptr) return;
    // The wide array is created at full length only when the first address needs it, so data with
    // small addresses does not pay for it.
    if (!fits && static_cast<std::int64_t>(wide->size()) < size()) wide->assign(static_cast<std::size_t>(size()), 0);
    // A fitting address must clear the old wide entry. Otherwise storing 0 over a wide address
    // would let address() return the old one.
    if (static_cast<std::int64_t>(wide->size()) > i) (*wide)[static_cast<std::size_t>(i)] = fits ? 0 : address;
}

// Gives the bit's position, so 11 (binary 1011) gives 3. Both 0 and 1 give 0, and a negative value
// gives 63 because its sign bit is set.
int cascade_highest_bit(std::int64_t address) {
    const auto u = static_cast<std::uint64_t>(address);
    int b = 0;
    for (int k = 0; k < 64; ++k)
        if ((u >> k) & 1u) b = k;
    return b;
}

// Each root owns one bit: root 0 has address 1 and root 3 has address 8. An index outside the
// table gives 0, which is no valid address.
std::int64_t cascade_root_address(int root_index) {
    if (root_index < 0 || root_index >= cascade_max_roots) return 0;
    return std::int64_t{1} << root_index;
}

// Finds the first free child address by setting one bit above the origin's highest. From 5 (binary
// 101) the candidates are 13, 21, 37 and so on. The result 0 means that the origin is not positive
// or that each candidate is taken.
std::int64_t cascade_next_address(std::span<const std::int64_t> taken, std::int64_t origin) {
    if (origin <= 0) return 0;
    // O has no bit above b, so O + 2^k = O | 2^k; k stops at 62 so that the sum stays a positive
    // int64 (O + 2^63 would wrap to a negative address).
    for (int k = cascade_highest_bit(origin) + 1; k < 63; ++k) {
        const std::int64_t a = origin | (std::int64_t{1} << k);
        if (std::find(taken.begin(), taken.end(), a) == taken.end()) return a;
    }
    return 0;
}

// A value lies in a node when its low bits, up to the node's highest bit, equal the node's
// address. For node 5 the mask is 7: 13 & 7 is 5, so 13 is inside, while 9 & 7 is 1, so 9 is not.
bool cascade_in_node(std::int64_t v, std::int64_t address) {
    const int n = cascade_highest_bit(address);
    // Shifting a 64-bit value by 64 is undefined, so highest bit 63 takes the full mask directly.
    const std::uint64_t mask = n >= 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (n + 1)) - 1;
    return (static_cast<std::uint64_t>(v) & mask) == static_cast<std::uint64_t>(address);
}

int cascade_root_check(CascadeTree& t) {
    auto& roots = t.behavioural_cascade_roots;
    // A further root is added only once the last one has been opened, so at most one unopened root
    // exists and it stands at the end. The count is returned whether or not one was added.
    const bool add = roots.empty() || (t.behav_cascade_first_layer.back() != 0 && roots.size() < cascade_max_roots);
    if (add) {
        roots.push_back(static_cast<std::int32_t>(roots.size() + 1));
        t.behav_cascade_first_layer.push_back(0);
    }
    return static_cast<int>(roots.size());
}

// The first call for a root only opens it: its lists get their single root cell, no record is made
// and `address` stays 0. Later calls find a free address, append the record and insert the cell
// into the parallel lists.
SubNodeResult cascade_add_sub_node(CascadeTree& t, int L, std::int64_t origin, const CascadeRecord& record,
                                   std::int64_t& address) {
    address = 0;
    const int R = static_cast<int>(t.behavioural_cascade_roots.size());
    if (R == 0 || L < 0 || L >= R) return SubNodeResult::NoRoot;
    const auto l = static_cast<std::size_t>(L);
    if (t.behav_cascade_first_layer[l] == 0) {
        // Roots open in order, so the lists of root L are the next ones appended.
        if (t.behaviour_cascade_addresses.size() != l) return SubNodeResult::NoRoot;
        t.behav_cascade_first_layer[l] = 1;
        t.bc_rung_layer.push_back({1});
        t.bc_rung_stack.push_back({1});
        t.bc_spheres_per_rung.push_back({1});
        t.bc_rung_spheres.push_back({0});
        // The root cell takes just the highest bit of the origin, so an origin of 8 opens the root
        // with address 8.
        t.behaviour_cascade_addresses.push_back({std::int64_t{1} << cascade_highest_bit(origin)});
        return SubNodeResult::Opened;
    }
    auto& addr = t.behaviour_cascade_addresses[l];
    const std::int64_t A = cascade_next_address(addr, origin);
    // Both refusals come before the first change, so a full tree is left as it was.
    if (A == 0) return SubNodeResult::Full;
    if (static_cast<int>(t.cherry_struct.size()) >= cascade_max_records) return SubNodeResult::RecordsFull;
    address = A;
    CascadeRecord r = record;
    r.address = A;
    r.origin = origin;
    // The low 32 bits are kept beside the full origin, because the file's settings row has a place
    // for each.
    r.origin_low = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(origin)));
    // Records are in order of creation but cells are in breadth-first order, so a record's index
    // is not its cell's index. The address connects the two.
    t.cherry_struct.push_back(std::move(r));

    auto& layers = t.bc_rung_layer[l];
    auto& per_rung = t.bc_spheres_per_rung[l];
    auto& children = t.bc_rung_spheres[l];
    auto& stack = t.bc_rung_stack[l];
    const auto found = std::find(addr.begin(), addr.end(), origin);
    // If the origin is not in the list, the last cell serves as the parent, although the new
    // address was still built from the origin.
    const std::size_t p = found != addr.end() ? static_cast<std::size_t>(found - addr.begin()) : addr.size() - 1;
    std::size_t j = 0;
    // Finds the parent's layer by adding up cells per layer. With layers of 1, 2 and 1 cells,
    // parent 2 gives the sums 1 and 3 and stops at j = 1.
    for (std::int64_t sum = 0; j < per_rung.size(); ++j) {
        sum += per_rung[j];
        if (sum > static_cast<std::int64_t>(p)) break;
    }
    // Stored layer numbers start at 1 and j starts at 0, so the child's layer, one below the
    // parent's, is j + 2.
    const std::int32_t number = static_cast<std::int32_t>(j) + 2;
    const auto at = std::find(layers.begin(), layers.end(), number);
    const bool exists = at != layers.end();
    if (exists) layers.insert(at + 1, number);
    else layers.push_back(number);
    // The next layer either gains a cell or is created with one, which keeps the sum over the
    // layers equal to the number of cells.
    if (exists && j + 1 < per_rung.size()) ++per_rung[j + 1];
    else per_rung.push_back(1);
    // The new cell goes behind the existing children of cells 0..p, and the + 1 skips the root
    // cell. With child counts {2,1,0,0}, a new child of the root gives q = 2 and position 3, just
    // before the grandchild. The counts become {3,1,0,0,0} and the layers go from {1,2,1} cells to
    // {1,3,1}.
    const std::int64_t q = std::accumulate(children.begin(), children.begin() + static_cast<std::ptrdiff_t>(p) + 1, std::int64_t{0});
    const auto pos = static_cast<std::size_t>(std::min<std::int64_t>(q + 1, static_cast<std::int64_t>(addr.size())));
    if (exists) {
        children.insert(children.begin() + static_cast<std::ptrdiff_t>(pos), 0);
        addr.insert(addr.begin() + static_cast<std::ptrdiff_t>(pos), A);
    } else {
        children.push_back(0);
        addr.push_back(A);
    }
    // Index p is still right after the insertion: in breadth-first order a child always stands
    // behind its parent, so `pos` is greater than p.
    ++children[p];
    // Leaves the stack with positive values only and 1 at its front. A stack read from a file can
    // hold other values, so it is tidied here.
    std::erase_if(stack, [](std::int32_t v) { return v <= 0; });
    if (stack.empty()) stack.push_back(1);
    stack.front() = 1;
    return SubNodeResult::Added;
}

// Turns a layer and a cell within it into an index in breadth-first order. With layers of 1, 2 and
// 1 cells, layer 1 and cell 1 give index 2. A root that is not opened yet answers with the address
// it will have by its index.
std::int64_t cascade_pointer_address(const CascadeTree& t, int root_index, int layer, int cell) {
    if (root_index < 0 || root_index >= static_cast<int>(t.behaviour_cascade_addresses.size()))
        return cascade_root_address(root_index);
    const auto& per_rung = t.bc_spheres_per_rung[static_cast<std::size_t>(root_index)];
    const auto& addr = t.behaviour_cascade_addresses[static_cast<std::size_t>(root_index)];
    if (per_rung.empty() || addr.empty()) return cascade_root_address(root_index);
    std::int64_t at = 0;
    for (int k = 0; k < layer && k < static_cast<int>(per_rung.size()); ++k)
        if (per_rung[static_cast<std::size_t>(k)] > 0) at += per_rung[static_cast<std::size_t>(k)];
    if (cell > 0) at += cell;
    // Positions past the end settle on the last cell. Within the tree, a cell number larger than
    // its layer runs on into the next layer.
    at = std::clamp<std::int64_t>(at, 0, static_cast<std::int64_t>(addr.size()) - 1);
    return addr[static_cast<std::size_t>(at)];
}

// Makes a flat copy of the addresses, wide ones included. It does not follow later calls of set(),
// so it has to be run again after samples change.
void cascade_refresh_rings(const CascadeSamples& s, std::vector<std::int64_t>& rings) {
    rings.resize(static_cast<std::size_t>(s.size()));
    for (std::int64_t i = 0; i < s.size(); ++i) rings[static_cast<std::size_t>(i)] = s.address(i);
}

namespace {

// Appends one segment: two points with z = 0, and one RGBA colour per point. The two arrays grow
// together by 6 doubles and 8 floats, so they must be added to only as a pair.
void line(std::vector<double>& ends, std::vector<float>& colours, double x0, double y0, double x1, double y1,
          const std::array<float, 4>& c) {
    ends.insert(ends.end(), {x0, y0, 0.0, x1, y1, 0.0});
    colours.insert(colours.end(), {c[0], c[1], c[2], c[3], c[0], c[1], c[2], c[3]});
}

}  // namespace

void cascade_tree_lines(const CascadeTree& t, CascadeScene& s) {
    s.ends.clear();
    s.colours.clear();
    const std::size_t roots = t.behaviour_cascade_addresses.size();
    if (roots == 0) {
        // An empty drawing gets one of two messages, depending on whether a root still has to be
        // created or only opened.
        s.status = t.behavioural_cascade_roots.empty() ? "No cascade root yet: create one" : "No root opened yet";
        return;
    }
    s.status.clear();
    constexpr std::array<float, 4> rung{0.55f, 0.55f, 0.6f, 1.f}, cell{1.f, 0.8f, 0.2f, 1.f};
    for (std::size_t r = 0; r < roots; ++r) {
        const auto& per_rung = t.bc_spheres_per_rung[r];
        const auto& children = t.bc_rung_spheres[r];
        const std::size_t cells = t.behaviour_cascade_addresses[r].size();
        // Each root has its own column; layer l of it lies at height 0.9 - 0.25 l.
        const double w = 1.8 / static_cast<double>(roots), x0 = -0.9 + w * static_cast<double>(r);
        std::vector<double> cx(cells), cy(cells);
        std::size_t at = 0;
        for (std::size_t l = 0; l < per_rung.size() && at < cells; ++l) {
            // A negative cell count is treated as an empty layer, because the cast would otherwise
            // make it huge.
            const auto n = static_cast<std::size_t>(std::max(per_rung[l], 0));
            for (std::size_t c = 0; c < n && at < cells; ++c, ++at) {
                // Cells sit at the centres of equal parts of the column. With one root the column
                // runs from -0.9 to 0.9, and a layer of two cells puts them at -0.45 and 0.45.
                cx[at] = x0 + w * (static_cast<double>(c) + 0.5) / static_cast<double>(n);
                cy[at] = 0.9 - 0.25 * static_cast<double>(l);
            }
        }
        // Breadth first: the children of cell p follow those of cells 0 .. p - 1.
        std::size_t next = 1;
        for (std::size_t p = 0; p < cells && p < children.size(); ++p)
            for (std::int32_t k = 0; k < children[p] && next < cells; ++k, ++next)
                line(s.ends, s.colours, cx[p], cy[p], cx[next], cy[next], rung);
        // The half size of a cell's cross is 0.04 until the columns get narrow; with 6 roots w is
        // 0.3 and the size drops to 0.0375.
        const double h = std::min(0.04, w / 8);
        for (std::size_t c = 0; c < cells; ++c) {
            line(s.ends, s.colours, cx[c] - h, cy[c] - h, cx[c] + h, cy[c] + h, cell);
            line(s.ends, s.colours, cx[c] - h, cy[c] + h, cx[c] + h, cy[c] - h, cell);
        }
    }
}

// Draws the samples of [first, end) as short radial ticks around one full turn. A larger address
// moves the tick inwards and makes it brighter, both relative to the largest address in the range.
void cascade_ring_lines(std::span<const std::int64_t> rings, std::int64_t first, std::int64_t end,
                        std::span<const float> colour, std::int64_t most, CascadeScene& s) {
    s.ring_ends.clear();
    s.ring_colours.clear();
    first = std::max<std::int64_t>(first, 0);
    end = std::min<std::int64_t>(end, static_cast<std::int64_t>(rings.size()));
    if (end <= first || most <= 0) return;
    double top = 0;
    // The maximum is taken over every sample, including those the step skips, so thinning the
    // ticks does not change the scale.
    for (std::int64_t i = first; i < end; ++i) top = std::max(top, static_cast<double>(rings[static_cast<std::size_t>(i)]));
    // The step is rounded up so that no more than `most` ticks are drawn: 1000 samples with a
    // limit of 300 give step 4 and 250 ticks.
    const std::int64_t n = end - first, step = std::max<std::int64_t>(1, (n + most - 1) / most);
    const float base[3] = {colour.size() >= 3 ? colour[0] : 0.2f, colour.size() >= 3 ? colour[1] : 0.6f,
                           colour.size() >= 3 ? colour[2] : 1.f};
    for (std::int64_t i = first; i < end; i += step) {
        const double v = top > 0 ? static_cast<double>(rings[static_cast<std::size_t>(i)]) / top : 0.0;
        const double a = 2 * 3.14159265358979323846 * static_cast<double>(i - first) / static_cast<double>(n);
        // Zero lies on the unit circle and the largest address at radius 0.3; each tick then
        // reaches 0.08 further in.
        const double r = 1.0 - 0.7 * v;
        const float k = static_cast<float>(0.4 + 0.6 * v);
        line(s.ring_ends, s.ring_colours, r * std::cos(a), r * std::sin(a), (r - 0.08) * std::cos(a),
             (r - 0.08) * std::sin(a), {std::min(base[0] * k * 1.5f, 1.f), std::min(base[1] * k * 1.5f, 1.f),
                                      std::min(base[2] * k * 1.5f, 1.f), 1.f});
    }
}

// ---------------------------------------------------------------------------------------------
// The structure file. Lines in order: "1"; R; the R opened flags (a list); per root a row of the
// five list lengths (layer numbers, stack, children, cells per layer, addresses) and the five
// lists; C; the C record addresses (a list); per record its rows (see write_record). A list line
// ends every value with ","; a row separates its values with "," and ends without one.

namespace {

// Writes six significant digits, so 0.1234567 is stored as 0.123457. std::to_chars ignores the
// locale, so the decimal sign cannot turn into a comma, which separates the values here.
void put_float(std::string& out, float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    out.append(buf, r.ptr);
}
template <class T>
void put_int(std::string& out, T v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}
// An empty sequence gives an empty line, which Lines::values reads back as a list of zero values.
template <class Seq>
void put_list(std::string& out, const Seq& v) {
    for (const auto& x : v) {
        put_int(out, static_cast<std::int64_t>(x));
        out += ',';
    }
    out += '\n';
}
template <class Seq>
void put_row(std::string& out, const Seq& v) {
    bool first = true;
    for (const auto& x : v) {
        if (!first) out += ',';
        first = false;
        if constexpr (std::is_floating_point_v<std::decay_t<decltype(x)>>) put_float(out, x);
        else put_int(out, static_cast<std::int64_t>(x));
    }
    out += '\n';
}

// Writes a record in exactly the order in which read_record takes it. The address is missing here
// because the file lists all record addresses beforehand. chosen_island and push_island are not
// written either, so a loaded record has their default values.
void write_record(std::string& out, const CascadeRecord& r) {
    put_row(out, std::array<std::int64_t, 7>{kind_number(r.kind), r.k, r.kmeans_mode, r.scale_mode, r.selected_cluster,
                                             r.clustering_on, r.hand_count});
    put_row(out, r.auto_limits);
    put_row(out, r.user_limits);
    // k is already in the first row; the reader compares the two and refuses a file in which they
    // differ.
    put_int(out, r.k);
    out += '\n';
    for (int i = 0; i < r.k && i < cascade_max_nodes_k; ++i) {
        const auto u = static_cast<std::size_t>(i);
        put_row(out, std::array<float, 3>{r.node_x[u], r.node_y[u], r.node_z[u]});
    }
    // Places 15 to 17 and 19 repeat values found elsewhere in the record, and the reader does not
    // take them from here. They still count towards the 20 values it expects. Place 18 is the full
    // 64-bit origin.
    put_row(out, std::array<std::int64_t, 20>{r.axes[0], r.axes[1], r.axes[2], r.origin_low, r.two_d, r.bins_x, r.bins_y,
                                              r.hist_axes[0], r.hist_axes[1], r.ranges_locked, r.selection_kind, r.islands,
                                              r.island_level, r.data_selection, r.island_detection, r.scale_mode,
                                              r.selected_cluster, r.clustering_on, r.origin, r.selection_kind});
    put_row(out, std::array<float, 8>{r.hist_auto_limits[0], r.hist_auto_limits[1], r.hist_auto_limits[2],
                                      r.hist_auto_limits[3], r.hist_user_limits[0], r.hist_user_limits[1],
                                      r.hist_user_limits[2], r.hist_user_limits[3]});
    // A grid of any other size, including an empty one, is written as zeros. The number of lines
    // is thus the same for each record, which the reader's size check relies on.
    const bool cells = static_cast<int>(r.selected_cells.size()) == cascade_cells;
    for (int line = 0; line < cascade_cells / 100; ++line) {
        for (int c = 0; c < 100; ++c) {
            put_int(out, cells ? r.selected_cells[static_cast<std::size_t>(line * 100 + c)] : 0);
            out += ',';
        }
        out += '\n';
    }
    for (int line = 0; line < cascade_bins / 3; ++line) {
        const auto b = static_cast<std::size_t>(line * 3);
        put_row(out, std::array<int, 3>{r.selected_bins[b], r.selected_bins[b + 1], r.selected_bins[b + 2]});
    }
}

// Reads the text line by line and the values of a line one by one.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}
    bool next() {
        if (pos_ >= text_.size()) return false;
        const std::size_t e = text_.find('\n', pos_);
        const std::size_t stop = e == std::string_view::npos ? text_.size() : e;
        line_ = text_.substr(pos_, stop - pos_);
        // Lets files with Windows line ends be read like the others.
        if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
        // For a last line without a newline this goes one past the end of the text, so next() and
        // remaining() compare with >=. A newline at the very end does not produce an extra empty
        // line.
        pos_ = stop + 1;
        ++number_;
        return true;
    }
    std::size_t remaining() const { return pos_ >= text_.size() ? 0 : text_.size() - pos_; }
    int number() const { return number_; }
    // The values of the current line: a list (each value followed by ",") or a row.
    bool values(std::vector<std::string_view>& out, bool list) const {
        out.clear();
        std::string_view l = line_;
        // A list must end in a comma, which is removed before splitting, and an empty line is an
        // empty list. An empty row, by contrast, gives one empty value, which parse then refuses.
        if (list) {
            if (l.empty()) return true;
            if (l.back() != ',') return false;
            l.remove_suffix(1);
        }
        for (std::size_t s = 0;;) {
            const std::size_t c = l.find(',', s);
            out.push_back(l.substr(s, c == std::string_view::npos ? std::string_view::npos : c - s));
            if (c == std::string_view::npos) break;
            s = c + 1;
        }
        return true;
    }
    std::string_view line() const { return line_; }

private:
    std::string_view text_;
    std::string_view line_;
    std::size_t pos_ = 0;
    int number_ = 0;
};

template <class T>
bool parse(std::string_view s, T& v) {
    if (s.empty()) return false;
    // The whole field must be used up, so "12x", " 12" and numbers too large for the type all
    // fail.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}
bool parse_bool(std::string_view s, bool& b) {
    std::int32_t v = 0;
    if (!parse(s, v) || (v != 0 && v != 1)) return false;
    b = v != 0;
    return true;
}

// Couples the line source with the first error message. Its methods return false on failure so
// that callers can pass the result straight up. `vals` holds views into the text and is
// overwritten by the next take().
struct Reader {
    Lines lines;
    std::string error;
    std::vector<std::string_view> vals;

    bool fail(const std::string& why) {
        error = "line " + std::to_string(lines.number()) + ": " + why;
        return false;
    }
    bool line(const char* what) {
        if (!lines.next()) {
            error = std::string("the file ends before ") + what;
            return false;
        }
        return true;
    }
    // The next line as a list (or a row) of exactly n values.
    bool take(std::size_t n, bool list, const char* what) {
        if (!line(what)) return false;
        if (!lines.values(vals, list) || vals.size() != n)
            return fail(std::string(what) + ": " + std::to_string(n) + " values expected");
        return true;
    }
    template <class T>
    bool ints(std::vector<T>& out, std::size_t n, bool list, const char* what) {
        if (!take(n, list, what)) return false;
        out.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            if (!parse(vals[i], out[i])) return fail(std::string(what) + ": not a whole number");
        return true;
    }
    template <std::size_t N>
    bool floats(std::array<float, N>& out, const char* what) {
        if (!take(N, false, what)) return false;
        for (std::size_t i = 0; i < N; ++i)
            if (!parse(vals[i], out[i])) return fail(std::string(what) + ": not a number");
        return true;
    }
    // A count that the rest of the file can hold (every value takes at least two characters)
    // and that the table holds.
    bool count(std::int64_t v, std::int64_t limit, const char* what) {
        if (v < 0 || v > limit) return fail(std::string(what) + " " + std::to_string(v) + " outside 0 .. " + std::to_string(limit));
        // Refuses absurd counts before anything is allocated for them. With 100 characters left at
        // most 51 values are accepted; the + 1 covers a last value with no separator behind it.
        if (v > static_cast<std::int64_t>(lines.remaining() / 2) + 1)
            return fail(std::string(what) + " " + std::to_string(v) + " more than the file holds");
        return true;
    }
};

// Cells a root can hold: the root cell and one per record.
constexpr std::int64_t max_cells = cascade_max_records + 1;
// Each cell value needs at least a digit and a comma, hence two characters per cell.
constexpr std::size_t min_record_chars = static_cast<std::size_t>(cascade_cells) * 2;

// Fills one record from its lines and stops at the first bad one, leaving the record half filled.
// That does no harm, as cascade_structure_read then drops the entire tree.
bool read_record(Reader& r, CascadeRecord& c) {
    std::vector<std::int64_t> v;
    if (!r.ints(v, 7, false, "record settings")) return false;
    const std::optional<VisKind> kind = vis_kind_from_number(v[0]);
    // An unknown number gives an empty optional, which equals neither kind and is therefore
    // refused too.
    if (kind != VisKind::DotPlot3d && kind != VisKind::Histogram)
        return r.fail("record kind " + std::to_string(v[0]) + " is neither 2 nor 4");
    c.kind = *kind;
    if (!r.count(v[1], cascade_max_nodes_k, "k-means nodes")) return false;
    c.k = static_cast<std::int32_t>(v[1]);
    // Values are read as 64-bit so that they can be checked here, before the casts below would
    // silently cut them.
    for (std::size_t i = 2; i < 7; ++i)
        if (v[i] < std::numeric_limits<std::int32_t>::min() || v[i] > channel_max) return r.fail("record value out of range");
    c.kmeans_mode = static_cast<std::int32_t>(v[2]);
    c.scale_mode = static_cast<std::int32_t>(v[3]);
    c.selected_cluster = static_cast<std::int32_t>(v[4]);
    c.clustering_on = v[5] != 0;
    c.hand_count = static_cast<std::int32_t>(v[6]);
    if (!r.floats(c.auto_limits, "automatic limits") || !r.floats(c.user_limits, "user limits")) return false;
    std::vector<std::int64_t> k;
    if (!r.ints(k, 1, false, "node count")) return false;
    if (k[0] != c.k) return r.fail("node count differs from the record's k");
    for (int i = 0; i < c.k; ++i) {
        std::array<float, 3> p{};
        if (!r.floats(p, "node coordinates")) return false;
        const auto u = static_cast<std::size_t>(i);
        c.node_x[u] = p[0];
        c.node_y[u] = p[1];
        c.node_z[u] = p[2];
    }
    if (!r.ints(v, 20, false, "axes and histogram settings")) return false;
    // Place 18 is left out of the check because the origin may use all 64 bits.
    for (std::size_t i = 0; i < 20; ++i)
        if (i != 18 && (v[i] < std::numeric_limits<std::int32_t>::min() || v[i] > channel_max)) return r.fail("record value out of range");
    c.axes = {static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]), static_cast<std::int32_t>(v[2])};
    c.origin_low = static_cast<std::int32_t>(v[3]);
    c.two_d = v[4] != 0;
    c.bins_x = static_cast<std::int32_t>(v[5]);
    c.bins_y = static_cast<std::int32_t>(v[6]);
    c.hist_axes = {static_cast<std::int32_t>(v[7]), static_cast<std::int32_t>(v[8])};
    c.ranges_locked = v[9] != 0;
    c.selection_kind = static_cast<std::int32_t>(v[10]);
    c.islands = static_cast<std::int32_t>(v[11]);
    c.island_level = static_cast<std::int32_t>(v[12]);
    c.data_selection = v[13] != 0;
    c.island_detection = v[14] != 0;
    c.origin = v[18];
    std::array<float, 8> h{};
    if (!r.floats(h, "histogram limits")) return false;
    std::copy(h.begin(), h.begin() + 4, c.hist_auto_limits.begin());
    std::copy(h.begin() + 4, h.end(), c.hist_user_limits.begin());
    std::vector<std::int32_t> cells(static_cast<std::size_t>(cascade_cells), 0), line;
    bool any = false;
    for (int l = 0; l < cascade_cells / 100; ++l) {
        if (!r.ints(line, 100, true, "selected cells")) return false;
        for (int i = 0; i < 100; ++i) {
            const std::int32_t x = line[static_cast<std::size_t>(i)];
            cells[static_cast<std::size_t>(l * 100 + i)] = x;
            any |= x != 0;
        }
    }
    // A grid of zeros becomes an empty vector, so records without selected cells stay small in
    // memory; write_record expands it to zeros again.
    if (any) c.selected_cells = std::move(cells);
    else c.selected_cells.clear();
    for (int l = 0; l < cascade_bins / 3; ++l) {
        if (!r.take(3, false, "selected bins")) return false;
        for (std::size_t i = 0; i < 3; ++i) {
            bool b = false;
            if (!parse_bool(r.vals[i], b)) return r.fail("selected bins: 0 or 1 expected");
            c.selected_bins[static_cast<std::size_t>(l * 3) + i] = b;
        }
    }
    return true;
}

}  // namespace

// Writes a flag for every root but list blocks only for opened ones. The reader expects as many
// blocks as there are flags set to 1, so the two must agree.
std::string cascade_structure_text(const CascadeTree& t) {
    std::string out = "1\n";
    const std::size_t R = t.behavioural_cascade_roots.size();
    put_int(out, R);
    out += '\n';
    put_list(out, t.behav_cascade_first_layer);
    for (std::size_t i = 0; i < t.behaviour_cascade_addresses.size(); ++i) {
        put_row(out, std::array<std::size_t, 5>{t.bc_rung_layer[i].size(), t.bc_rung_stack[i].size(),
                                                t.bc_rung_spheres[i].size(), t.bc_spheres_per_rung[i].size(),
                                                t.behaviour_cascade_addresses[i].size()});
        put_list(out, t.bc_rung_layer[i]);
        put_list(out, t.bc_rung_stack[i]);
        put_list(out, t.bc_rung_spheres[i]);
        put_list(out, t.bc_spheres_per_rung[i]);
        put_list(out, t.behaviour_cascade_addresses[i]);
    }
    put_int(out, t.cherry_struct.size());
    out += '\n';
    std::vector<std::int64_t> addresses;
    for (const CascadeRecord& r : t.cherry_struct) addresses.push_back(r.address);
    put_list(out, addresses);
    for (const CascadeRecord& r : t.cherry_struct) write_record(out, r);
    return out;
}

// Reads into a separate tree and checks as it goes. `out` is replaced only when the whole text has
// passed, and on failure only `error` changes, so a bad file leaves the current tree in place.
bool cascade_structure_read(std::string_view text, CascadeTree& out, std::string& error) {
    Reader r{Lines(text), {}, {}};
    CascadeTree t;
    const auto done = [&](bool ok) {
        if (ok) out = std::move(t);
        else error = r.error;
        return ok;
    };
    std::vector<std::int64_t> v;
    // For an empty text line() has already set the message; otherwise the version line is wrong
    // and fail() writes one.
    if (!r.line("the first line") || r.lines.line() != "1") return done(r.error.empty() ? r.fail("not a cascade structure file") : false);
    if (!r.ints(v, 1, false, "the number of roots")) return done(false);
    if (!r.count(v[0], cascade_max_roots, "roots")) return done(false);
    const auto R = static_cast<std::size_t>(v[0]);
    if (!r.ints(v, R, true, "the opened flags")) return done(false);
    std::size_t opened = 0;
    for (std::size_t i = 0; i < R; ++i) {
        if (v[i] != 0 && v[i] != 1) return done(r.fail("opened flags: 0 or 1 expected"));
        // Roots open in order: an opened root never follows an unopened one.
        if (v[i] == 1 && opened != i) return done(r.fail("an opened root follows an unopened one"));
        opened += static_cast<std::size_t>(v[i]);
        t.behavioural_cascade_roots.push_back(static_cast<std::int32_t>(i + 1));
        t.behav_cascade_first_layer.push_back(static_cast<std::uint8_t>(v[i]));
    }
    for (std::size_t i = 0; i < opened; ++i) {
        std::vector<std::int64_t> n;
        if (!r.ints(n, 5, false, "the list lengths of a root")) return done(false);
        for (const std::int64_t c : n)
            if (!r.count(c, max_cells, "list length")) return done(false);
        // Layer numbers, children and addresses hold one value per cell, so their lengths must
        // match and include at least the root cell. The stack and the cells per layer have lengths
        // of their own.
        if (n[0] != n[2] || n[0] != n[4] || n[0] == 0) return done(r.fail("the cell lists of a root differ in length"));
        std::vector<std::int32_t> layers, stack, children, per_rung;
        std::vector<std::int64_t> addresses;
        if (!r.ints(layers, static_cast<std::size_t>(n[0]), true, "layer numbers") ||
            !r.ints(stack, static_cast<std::size_t>(n[1]), true, "stack") ||
            !r.ints(children, static_cast<std::size_t>(n[2]), true, "children per cell") ||
            !r.ints(per_rung, static_cast<std::size_t>(n[3]), true, "cells per layer") ||
            !r.ints(addresses, static_cast<std::size_t>(n[4]), true, "addresses"))
            return done(false);
        std::int64_t cells = 0, kids = 0;
        for (const std::int32_t c : per_rung) {
            if (c < 0) return done(r.fail("a negative cell count"));
            cells += c;
        }
        for (const std::int32_t c : children) {
            if (c < 0) return done(r.fail("a negative child count"));
            kids += c;
        }
        // Every cell except the root is the child of exactly one cell. Four cells with layers
        // {1,2,1} and child counts {2,1,0,0} pass, as 1 + 2 + 1 = 4 and 2 + 1 = 3.
        // cascade_tree_lines and cascade_add_sub_node build on these sums.
        if (cells != n[0] || kids != n[0] - 1) return done(r.fail("the cell counts of a root do not add up"));
        for (const std::int64_t a : addresses)
            if (a <= 0) return done(r.fail("an address that is not positive"));
        t.bc_rung_layer.push_back(std::move(layers));
        t.bc_rung_stack.push_back(std::move(stack));
        t.bc_rung_spheres.push_back(std::move(children));
        t.bc_spheres_per_rung.push_back(std::move(per_rung));
        t.behaviour_cascade_addresses.push_back(std::move(addresses));
    }
    if (!r.ints(v, 1, false, "the number of records")) return done(false);
    if (!r.count(v[0], cascade_max_records, "records")) return done(false);
    const auto C = static_cast<std::size_t>(v[0]);
    // Every record takes at least its 900 lines of 100 cell values.
    if (C > 0 && r.lines.remaining() / C < min_record_chars)
        return done(r.fail("records " + std::to_string(C) + " more than the file holds"));
    std::vector<std::int64_t> addresses;
    if (!r.ints(addresses, C, true, "the record addresses")) return done(false);
    t.cherry_struct.resize(C);
    for (std::size_t i = 0; i < C; ++i) {
        t.cherry_struct[i].address = addresses[i];
        if (!read_record(r, t.cherry_struct[i])) return done(false);
    }
    return done(true);
}

// The settings of an XYZ plot, as a sub-node made from it records them.
CascadeRecord cascade_record_of_dot_plot(const Visualisation& z) {
    // Address and origin stay unset here; cascade_add_sub_node fills them in when it stores the
    // record.
    CascadeRecord r;
    r.kind = VisKind::DotPlot3d;
    // The record's node arrays hold cascade_max_nodes_k entries, so k is limited before it is used
    // as a loop bound.
    r.k = std::clamp(z.kmeans_node_count, 0, cascade_max_nodes_k);
    r.kmeans_mode = z.cluster_mode;
    for (std::size_t i = 0; i < static_cast<std::size_t>(r.k) && i < z.kmeans_hand_x.size(); ++i) {
        r.node_x[i] = z.kmeans_hand_x[i];
        r.node_y[i] = z.kmeans_hand_y[i];
        r.node_z[i] = z.kmeans_hand_z[i];
    }
    r.axes = {z.channel_1, z.channel_2, z.channel_3};
    r.scale_mode = z.scale_mode;
    r.selected_cluster = z.cascade_push_cluster;
    for (std::size_t i = 0; i < 6; ++i) {
        r.auto_limits[i] = static_cast<float>(z.auto_limits[i]);
        // The plot keeps both sets in one array: automatic limits at 0..5 and user limits at
        // 8..13.
        r.user_limits[i] = static_cast<float>(z.auto_limits[8 + i]);
    }
    r.clustering_on = z.clustering_on;
    r.hand_count = z.kmeans_nodes_added;
    return r;
}

// The settings of a 1D/2D histogram, as a sub-node made from it records them.
CascadeRecord cascade_record_of_histogram(const Visualisation& z) {
    CascadeRecord r;
    r.kind = VisKind::Histogram;
    r.island_level = z.hist_water_level;
    r.two_d = z.hist_is_2d;
    r.bins_x = z.bins_x;
    r.bins_y = z.bins_y;
    for (std::size_t i = 0; i < 4; ++i) {
        r.hist_auto_limits[i] = static_cast<float>(z.hist_limits[i]);
        // The same layout with four values each: automatic limits at 0..3 and user limits at
        // 8..11.
        r.hist_user_limits[i] = static_cast<float>(z.hist_limits[8 + i]);
    }
    r.ranges_locked = z.hist_lock_ranges;
    r.selection_kind = z.hist_selection_kind;
    r.hist_axes = {z.channel_1, z.channel_2};
    r.islands = z.selection_divider_value;
    r.chosen_island = z.hist_island;
    r.data_selection = z.hist_data_selection;
    r.island_detection = z.hist_island_detection;
    r.push_island = z.hist_selection_kind == 0;
    // The cells painted in the view, kept only when there are any.
    const auto& painted = z.hist_selected_cells;
    if (std::find(painted.begin(), painted.end(), std::uint8_t{1}) != painted.end()) {
        // The grid must have exactly cascade_cells entries, since write_record writes any other
        // size as zeros. Cells beyond a smaller painted view stay 0.
        r.selected_cells.assign(static_cast<std::size_t>(cascade_cells), 0);
        for (std::size_t k = 0; k < painted.size() && k < r.selected_cells.size(); ++k) r.selected_cells[k] = painted[k] != 0;
    }
    return r;
}

}  // namespace vekt
