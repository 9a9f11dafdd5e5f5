// Writer, strict reader and by-name applier of control-settings files.
#include "controls/control_settings_file.h"

#include <algorithm>
#include <charconv>

#include "controls/control_model.h"

namespace vekt {

namespace {

// The one mapping from control kind to file letter, used both when collecting and when applying; 0
// marks kinds with no saved state, such as labels and buttons. Combo boxes and sliders share N, so
// code that must tell them apart looks at ControlDef::kind.
char kind_letter(ControlKind k) {
    switch (k) {
        case ControlKind::TextBox: return 'T';
        case ControlKind::CheckBox:
        case ControlKind::RadioButton: return 'C';
        case ControlKind::ComboBox:
        case ControlKind::Slider: return 'N';
        case ControlKind::CheckedList: return 'L';
        default: return 0;
    }
}

// Tabs separate the fields and CR LF ends a line, so neither may appear raw in a text. The
// backslash is doubled so that unescape can undo this exactly: a typed backslash and n comes back
// as those two characters, not as a line feed.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default: out += c; break;
        }
    }
    return out;
}

bool unescape(std::string_view s, std::string& out) {
    out.clear();
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (s[k] != '\\') {
            out += s[k];
            continue;
        }
        if (++k >= s.size()) return false;
        switch (s[k]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'n': out += '\n'; break;
            default: return false;
        }
    }
    return true;
}

bool integer(std::string_view s, int& v) {
    if (s.empty()) return false;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be consumed: "12" passes, while "12x", " 12", "+12" and a number too
    // large for int fail.
    return ec == std::errc() && p == s.data() + s.size();
}

// "k,k,..." of ascending entries from 0; empty for none.
bool entry_list(std::string_view s, std::vector<int>& out) {
    out.clear();
    if (s.empty()) return true;
    std::size_t p = 0;
    for (;;) {
        // Without a further comma, find returns npos and min turns it into the end of the text, so
        // the last entry takes the same path. For "1," the second piece is empty and integer
        // refuses it.
        const std::size_t e = std::min(s.find(',', p), s.size());
        int v = 0;
        // Strictly ascending order rules out duplicates and lets ticks_fit look at the last entry
        // alone: "0,2,5" is accepted, "2,2" and "5,2" are not.
        if (!integer(s.substr(p, e - p), v) || v < 0 || (!out.empty() && v <= out.back())) return false;
        out.push_back(v);
        if (e == s.size()) return true;
        p = e + 1;
    }
}

std::string entry_text(const std::vector<int>& ticked) {
    std::string out;
    for (std::size_t k = 0; k < ticked.size(); ++k) out += (k ? "," : "") + std::to_string(ticked[k]);
    return out;
}

std::vector<int> ticked_entries(const ControlState& s) {
    std::vector<int> out;
    for (std::size_t i = 0; i < s.item_checked.size() && i < s.items.size(); ++i)
        if (s.item_checked[i]) out.push_back(static_cast<int>(i));
    return out;
}

// Whether the list holds every ticked entry.
bool ticks_fit(const ControlState& s, const std::vector<int>& ticked) {
    // The last entry is the largest, so it decides: 4 fits a list of 5 entries but not one of 4.
    // The empty test must come first, since back() needs an entry.
    return ticked.empty() || ticked.back() < static_cast<int>(s.items.size());
}

// Call only after ticks_fit has passed, because the entries index the tick vector unchecked.
// Entries not listed end up clear.
void set_ticks(ControlModel& model, int k, const std::vector<int>& ticked) {
    std::vector<bool> ticks(model.state(k).items.size(), false);
    for (int i : ticked) ticks[static_cast<std::size_t>(i)] = true;
    model.set_item_checked(k, std::move(ticks));
}

bool plain_name(std::string_view s) {
    if (s.empty() || s.size() > 200) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

}  // namespace

bool control_kept_in_settings(const ControlDef& d) {
    // Boxes the program writes for the user to read (disabled from the start) are results, not
    // settings.
    return kind_letter(d.kind) != 0 && d.initial.enabled;
}

std::vector<ControlSetting> collect_control_settings(const ControlModel& model, const std::vector<ControlSetting>& deferred) {
    std::vector<ControlSetting> out;
    const auto& rows = model.table().rows();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const ControlDef& d = rows[k];
        if (!control_kept_in_settings(d)) continue;
        const auto held = std::find_if(deferred.begin(), deferred.end(), [&](const ControlSetting& c) {
            return c.name == d.name && c.kind == kind_letter(d.kind);
        });
        // The held setting wins over the live state, which may show only part of it: a slider
        // stopped at 100 while the file said 250 is still written as 250.
        if (held != deferred.end()) {
            out.push_back(*held);
            continue;
        }
        const ControlState& s = model.state(static_cast<int>(k));
        ControlSetting c;
        c.name = d.name;
        c.kind = kind_letter(d.kind);
        if (c.kind == 'T') {
            c.text = s.text;
        } else if (c.kind == 'L') {
            c.ticked = ticked_entries(s);
        } else {
            // Any non-zero tick is written as 1, since the reader accepts only 0 and 1.
            c.value = c.kind == 'C' ? (s.value != 0 ? 1 : 0) : s.value;
        }
        out.push_back(std::move(c));
    }
    return out;
}

std::string write_control_settings(const std::vector<ControlSetting>& s) {
    std::string out = std::string(control_settings_first_line) + "\r\n";
    for (const ControlSetting& c : s) {
        out += c.name + "\t" + c.kind + "\t";
        out += c.kind == 'T' ? escape(c.text) : c.kind == 'L' ? entry_text(c.ticked) : std::to_string(c.value);
        out += "\r\n";
    }
    return out;
}

ControlSettingsRead read_control_settings(std::string_view text) {
    ControlSettingsRead r;
    std::vector<ControlSetting> out;
    std::size_t p = 0, line_no = 0;
    // Fills only the error. The rows gathered so far are still in out, so a refused file hands
    // none of them to the caller.
    auto refuse = [&](const std::string& why) {
        r.error = "line " + std::to_string(line_no) + ": " + why;
        return r;
    };
    while (p < text.size()) {
        const std::size_t e = text.find("\r\n", p);
        ++line_no;
        // Even the last line needs its CR LF, which catches a file cut off in the middle of a
        // line.
        if (e == std::string_view::npos) return refuse("it does not end with a line end");
        const std::string_view line = text.substr(p, e - p);
        p = e + 2;
        if (line_no == 1) {
            if (line != control_settings_first_line) {
                r.error = "it is not a control-settings file (its first line is not \"" +
                          std::string(control_settings_first_line) + "\")";
                return r;
            }
            continue;
        }
        if (line_no > control_settings_max_lines) return refuse("the file holds too many lines");
        const std::size_t t1 = line.find('\t');
        // The kind is exactly one character between two tabs, so the value starts at t1 + 3. A row
        // with name "a", kind T and empty text is 4 characters long with t1 at 1, so it just
        // passes.
        if (t1 == std::string_view::npos || line.size() < t1 + 3 || line[t1 + 2] != '\t')
            return refuse("expected name, kind and value separated by tabs");
        ControlSetting c;
        const std::string_view name = line.substr(0, t1);
        if (!plain_name(name)) return refuse("the control name is not a plain name");
        c.name = std::string(name);
        c.kind = line[t1 + 1];
        const std::string_view value = line.substr(t1 + 3);
        switch (c.kind) {
            case 'T':
                if (!unescape(value, c.text)) return refuse("the text holds a backslash that escapes nothing");
                break;
            case 'C':
                if (!integer(value, c.value) || (c.value != 0 && c.value != 1)) return refuse("a tick is 0 or 1");
                break;
            case 'N':
                if (!integer(value, c.value)) return refuse("expected a whole number");
                break;
            case 'L':
                if (!entry_list(value, c.ticked)) return refuse("expected ascending entry numbers separated by commas");
                break;
            default: return refuse("the kind is not T, C, N or L");
        }
        out.push_back(std::move(c));
    }
    if (line_no == 0) {
        r.error = "the file is empty";
        return r;
    }
    // A file holding just the first line gets here with an empty list, which is a successful read
    // and differs from settings being unset.
    r.settings = std::move(out);
    return r;
}

ControlSettingsApplied apply_control_settings(ControlModel& model, const std::vector<ControlSetting>& s,
                                              const std::vector<std::string>& skip) {
    ControlSettingsApplied a;
    for (const ControlSetting& c : s) {
        if (std::find(skip.begin(), skip.end(), c.name) != skip.end()) continue;
        const int k = model.table().index_of(c.name);
        if (k < 0) {
            a.unknown.push_back(c.name);
            continue;
        }
        const ControlDef& d = model.table().rows()[static_cast<std::size_t>(k)];
        if (!control_kept_in_settings(d) || kind_letter(d.kind) != c.kind) {
            a.refused.push_back(c.name + " (another kind of control)");
            continue;
        }
        if (c.kind == 'T') {
            model.set_text(k, c.text);
        } else if (c.kind == 'C') {
            model.set_checked(k, c.value != 0);
        } else if (c.kind == 'L') {
            // Ticks are set all or none: if the last entry has no place yet, the live ticks stay
            // untouched and the whole setting waits.
            if (!ticks_fit(model.state(k), c.ticked)) {
                a.deferred.push_back(c);
                continue;
            }
            set_ticks(model, k, c.ticked);
        } else if (d.kind == ControlKind::Slider) {
            // A slider's range may come only with a file (the white lines, the visible window):
            // a position outside today's range is taken as far as it goes and again after the
            // next load.
            const ControlState& st = model.state(k);
            // With a range of 0 to 100, a file value of 250 puts the slider at 100 and is also
            // deferred as 250. It is not counted in restored here; the count comes when the
            // deferred list is applied.
            model.set_value(k, c.value);
            if (c.value < st.minimum || c.value > st.maximum) {
                a.deferred.push_back(c);
                continue;
            }
        } else {
            const int n = static_cast<int>(model.state(k).items.size());
            if (c.value < -1) {
                a.refused.push_back(c.name + " (entry " + std::to_string(c.value) + " is not in its list)");
                continue;
            }
            // -1: no entry chosen, which any list can show. Past the end of a list the program
            // fills (empty now, or empty until a file fills it), the choice waits for the next
            // load, which would otherwise put its own start entry there; a list of fixed entries
            // simply has no such entry.
            if (c.value >= n) {
                // Entries in the table's start state mark a list as fixed. With 4 start entries,
                // choice 6 is refused; with none at the start and 4 loaded by now, it is deferred.
                if (n > 0 && !d.initial.items.empty()) {
                    a.refused.push_back(c.name + " (entry " + std::to_string(c.value) + " is not in its list)");
                    continue;
                }
                // Only an empty list takes the index at once; a filled one keeps its present
                // selection while the choice waits.
                if (n == 0) model.set_selected(k, c.value);
                a.deferred.push_back(c);
                continue;
            }
            model.set_selected(k, c.value);
        }
        ++a.restored;
    }
    return a;
}

// The second pass, for after a load has filled lists and ranges. Nothing is deferred again: a
// choice that still does not fit is refused, except that sliders are clamped and an empty
// drop-down list takes the index as it is.
ControlSettingsApplied apply_deferred_control_settings(ControlModel& model, const std::vector<ControlSetting>& deferred) {
    ControlSettingsApplied a;
    for (const ControlSetting& c : deferred) {
        const int k = model.table().index_of(c.name);
        if (k < 0) continue;
        const ControlState& s = model.state(k);
        const int n = static_cast<int>(s.items.size());
        if (c.kind == 'N' && model.table().rows()[static_cast<std::size_t>(k)].kind == ControlKind::Slider) {
            model.set_value(k, c.value);  // as far as the range of this file goes
        } else if (c.kind == 'L') {
            if (!ticks_fit(s, c.ticked)) {
                // back() has an entry to return, because ticks_fit accepts every empty list.
                a.refused.push_back(c.name + " (entry " + std::to_string(c.ticked.back()) + " is not in its list)");
                continue;
            }
            set_ticks(model, k, c.ticked);
        } else if (c.kind == 'N') {
            if (n > 0 && c.value >= n) {
                a.refused.push_back(c.name + " (entry " + std::to_string(c.value) + " is not in its list)");
                continue;
            }
            model.set_selected(k, c.value);
        } else {
            // T and C settings are never deferred by apply_control_settings, so they are passed
            // over and not counted.
            continue;
        }
        ++a.restored;
    }
    return a;
}

}  // namespace vekt
