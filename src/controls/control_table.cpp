/*
 * Builds table rows, parses numbers out of text and keeps the rows findable by name and by handle.
 * The builders fill a ControlDef that add appends; add also records the row number in index_ under
 * the name and, for a name on the handle list, in by_slot_ under its slot. Row numbers stay valid
 * because rows are only appended, while references and pointers to rows can be relied on only
 * until the next add.
 */
#include "controls/control_table.h"

#include "controls/control_names.h"

#include <charconv>
#include <unordered_map>
#include <stdexcept>


namespace vekt {

namespace {
// Fields not set here keep the ControlState defaults, such as enabled, value 0 and range 0 to 100;
// the builders override what their kind needs.
ControlDef make(std::string name, ControlKind kind, std::string caption, std::string page, bool visible) {
    ControlDef d;
    d.name = std::move(name);
    d.kind = kind;
    d.caption = std::move(caption);
    d.page = std::move(page);
    d.initial.visible = visible;
    return d;
}
}  // namespace

ControlDef check_box(std::string name, std::string caption, std::string page, bool ticked, bool visible) {
    ControlDef d = make(std::move(name), ControlKind::CheckBox, std::move(caption), std::move(page), visible);
    d.initial.value = ticked ? 1 : 0;
    d.initial.maximum = 1;
    return d;
}

ControlDef text_box(std::string name, std::string caption, std::string page, std::string text, bool visible) {
    ControlDef d = make(std::move(name), ControlKind::TextBox, std::move(caption), std::move(page), visible);
    d.initial.text = std::move(text);
    return d;
}

ControlDef slider(std::string name, std::string caption, std::string page, int minimum, int maximum, int value,
                  bool visible) {
    ControlDef d = make(std::move(name), ControlKind::Slider, std::move(caption), std::move(page), visible);
    d.initial.minimum = minimum;
    d.initial.maximum = maximum;
    d.initial.value = value;
    return d;
}

ControlDef combo_box(std::string name, std::string caption, std::string page, std::vector<std::string> items,
                     int selected, bool visible) {
    ControlDef d = make(std::move(name), ControlKind::ComboBox, std::move(caption), std::move(page), visible);
    d.initial.items = std::move(items);
    d.initial.value = selected;
    return d;
}

ControlDef button(std::string name, std::string caption, std::string page, bool visible) {
    // The caption is copied here and moved only afterwards, because it is needed twice: as the
    // row's caption and as the start text of the live state, which set_text can change.
    ControlDef d = make(std::move(name), ControlKind::Button, caption, std::move(page), visible);
    d.initial.text = std::move(caption);
    return d;
}

ControlDef label(std::string name, std::string caption, std::string page, bool visible) {
    ControlDef d = make(std::move(name), ControlKind::Label, caption, std::move(page), visible);
    d.initial.text = std::move(caption);
    return d;
}

ControlDef progress_bar(std::string name, std::string caption, std::string page, bool visible) {
    ControlDef d = make(std::move(name), ControlKind::ProgressBar, std::move(caption), std::move(page), visible);
    d.initial.maximum = 100;
    return d;
}

ControlDef indicator(std::string name, std::string caption, std::string page, int minimum, int maximum, int start) {
    ControlDef d = make(std::move(name), ControlKind::Indicator, std::move(caption), std::move(page), true);
    d.initial.minimum = minimum;
    d.initial.maximum = maximum;
    d.initial.value = start;
    return d;
}

namespace {

// Leading and trailing blanks are allowed and a leading '+'; anything else makes the text
// unparsable.
template <class T>
T parse_or(const std::string& text, T fallback) {
    std::size_t b = text.find_first_not_of(" \t");
    std::size_t e = text.find_last_not_of(" \t");
    // Empty or all-blank text has no first character to point at, so it must leave before the
    // pointers are formed.
    if (b == std::string::npos) return fallback;
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    // std::from_chars takes a minus sign but no plus, so the plus is stepped over.
    if (*first == '+') ++first;
    T v{};
    auto r = std::from_chars(first, last, v);
    // Both tests are needed: overflow shows in ec, a leftover tail in ptr. With fallback 0, " +12
    // " gives 12, while "12x" and "1,5" stop early and give 0, whatever the locale.
    if (r.ec != std::errc() || r.ptr != last) return fallback;
    return v;
}

}  // namespace

int parse_int_or(const std::string& text, int fallback) { return parse_or<int>(text, fallback); }

std::int64_t parse_int64_or(const std::string& text, std::int64_t fallback) { return parse_or<std::int64_t>(text, fallback); }

double parse_double_or(const std::string& text, double fallback) { return parse_or<double>(text, fallback); }

namespace {

// The slot of each name of the list of handles: its place in the list, as the handles count it.
int slot_of(std::string_view name) {
    // Built once, on the first call. The keys are views of string literals, which last as long as
    // the program.
    static const std::unordered_map<std::string_view, int> slots = [] {
        std::unordered_map<std::string_view, int> m;
        int place = 0;
#define VEKT_CONTROL_SLOT(n) m.emplace(#n, place++);
        VEKT_CONTROL_NAMES(VEKT_CONTROL_SLOT)
#undef VEKT_CONTROL_SLOT
        return m;
    }();
    const auto it = slots.find(name);
    return it == slots.end() ? -1 : it->second;
}

}  // namespace

ControlDef& ControlTable::add(ControlDef def) {
    // Thrown before anything is stored, so a duplicate leaves the table as it was.
    if (index_.count(def.name) != 0) throw std::logic_error("duplicate control: " + def.name);
    index_.emplace(def.name, static_cast<int>(rows_.size()));
    if (const int s = slot_of(def.name); s >= 0) {
        // Slots without a row must read -1. If the vector has 3 entries and slot 7 arrives, it
        // grows to 8 and entries 3 to 6 stay -1.
        if (static_cast<std::size_t>(s) >= by_slot_.size()) by_slot_.resize(static_cast<std::size_t>(s) + 1, -1);
        by_slot_[static_cast<std::size_t>(s)] = static_cast<int>(rows_.size());
    }
    // Comes last, because the lines above use rows_.size() as the new row's number and still need
    // def.name.
    rows_.push_back(std::move(def));
    return rows_.back();
}

int ControlTable::index_of(std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? -1 : it->second;
}

const ControlDef& ControlTable::at(std::string_view name) const {
    int i = index_of(name);
    if (i < 0) throw std::out_of_range("unknown control: " + std::string(name));
    return rows_[static_cast<std::size_t>(i)];
}

// The name must not be changed through the pointer, because index_ keeps its own copy as the key.
ControlDef* ControlTable::find(std::string_view name) {
    int i = index_of(name);
    return i < 0 ? nullptr : &rows_[static_cast<std::size_t>(i)];
}

}  // namespace vekt
