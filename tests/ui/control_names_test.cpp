// Every control name the program's sources use is declared in the main window's control table.
// The sources are read as text: each call of a control accessor (the control model's readers and
// writers, the table's lookups, the helpers of controls/control_access.h) that passes a string literal,
// and every braced list of names that holds at least one control name, must name a declared
// control. A literal followed by `+` is the stem of a composed name and must begin one. Handles
// (`ctl::textBox4`) count as uses too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/assembly.h"
#include "controls/control_table.h"
#include "app/common/control_areas.h"

#ifndef VEKT_SOURCE_DIR
#error "VEKT_SOURCE_DIR must name the program's source folder"
#endif

namespace vekt {
namespace {

struct Token {
    enum Kind { Ident, String, Punct } kind;
    std::string text;  // identifier, the literal's contents, or the punctuation
    int line;
};

// Identifiers, string literals (contents only) and one-character punctuation; comments, character
// literals and numbers are dropped. `->` and `::` come out as two punctuation tokens each.
std::vector<Token> tokenize(const std::string& s) {
    std::vector<Token> out;
    int line = 1;
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            while (i < n && s[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            i += 2;
            while (i + 1 < n && !(s[i] == '*' && s[i + 1] == '/')) {
                if (s[i] == '\n') ++line;
                ++i;
            }
            i += 2;
        } else if (c == 'R' && i + 1 < n && s[i + 1] == '"') {
            // Raw string: R"delim( ... )delim"
            const std::size_t open = s.find('(', i + 2);
            const std::string close = ")" + s.substr(i + 2, open - (i + 2)) + "\"";
            const std::size_t end = s.find(close, open);
            const std::string body = s.substr(open + 1, end - open - 1);
            out.push_back({Token::String, body, line});
            line += static_cast<int>(std::count(body.begin(), body.end(), '\n'));
            i = end + close.size();
        } else if (c == '"') {
            std::string body;
            ++i;
            while (i < n && s[i] != '"') {
                if (s[i] == '\\' && i + 1 < n) {
                    body += s[i];
                    ++i;
                }
                body += s[i];
                ++i;
            }
            ++i;
            out.push_back({Token::String, body, line});
        } else if (c == '\'') {
            ++i;
            while (i < n && s[i] != '\'') i += s[i] == '\\' ? 2 : 1;
            ++i;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t j = i;
            while (j < n && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
            out.push_back({Token::Ident, s.substr(i, j - i), line});
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            while (i < n && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '.' || s[i] == '\'')) ++i;
        } else {
            out.push_back({Token::Punct, std::string(1, c), line});
            ++i;
        }
    }
    return out;
}

bool identifier_like(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; });
}

// Members of the control model and the control table that take a control's name.
const std::set<std::string>& model_members() {
    static const std::set<std::string> m = {
        "text",        "checked",     "value",       "selected",     "visible",      "enabled",
        "state",       "index_of",    "at",          "find",         "set_checked",  "set_value",
        "set_selected", "set_text",   "set_visible", "set_enabled",  "set_items",    "set_range",
    };
    return m;
}

// Free helpers whose second argument is a control's name.
const std::set<std::string>& name_helpers() {
    static const std::set<std::string> h = {
        "has_control",    "control_text", "control_int_or", "control_checked", "set_control_enabled",
        "set_control_visible", "set_control_text",     "set_control_checked", "set_control_value",
        "control_int64_or", "control_int_in", "control_double_or", "control_finite_or", "control_number",
    };
    return h;
}

struct Use {
    std::string file;
    int line;
    std::string name;
    bool stem;  // the literal begins a composed name
    std::string how;
};

std::size_t skip_group(const std::vector<Token>& t, std::size_t i) {
    // `i` is at an opening bracket; returns the index after its closing one.
    int depth = 0;
    for (; i < t.size(); ++i) {
        if (t[i].kind != Token::Punct) continue;
        const char c = t[i].text[0];
        if (c == '(' || c == '{' || c == '[') ++depth;
        if (c == ')' || c == '}' || c == ']') {
            if (--depth == 0) return i + 1;
        }
    }
    return i;
}

bool is_punct(const std::vector<Token>& t, std::size_t i, char c) {
    return i < t.size() && t[i].kind == Token::Punct && t[i].text[0] == c;
}

// The literal at `i` as a use, when it is one whole argument or the stem of a composed one.
void literal_argument(const std::vector<Token>& t, std::size_t i, const std::string& file, const std::string& how,
                      std::vector<Use>& uses) {
    if (i >= t.size() || t[i].kind != Token::String || !identifier_like(t[i].text)) return;
    if (is_punct(t, i + 1, ',') || is_punct(t, i + 1, ')')) uses.push_back({file, t[i].line, t[i].text, false, how});
    if (is_punct(t, i + 1, '+')) uses.push_back({file, t[i].line, t[i].text, true, how});
}

// Start of each top-level argument of the call whose '(' is at `open`.
std::vector<std::size_t> argument_starts(const std::vector<Token>& t, std::size_t open) {
    std::vector<std::size_t> starts;
    if (is_punct(t, open + 1, ')')) return starts;
    std::size_t j = open + 1;
    starts.push_back(j);
    while (j < t.size() && !is_punct(t, j, ')')) {
        const char c = t[j].kind == Token::Punct ? t[j].text[0] : ' ';
        if (c == '(' || c == '[' || c == '{') {
            j = skip_group(t, j);
        } else {
            if (c == ',') starts.push_back(j + 1);
            ++j;
        }
    }
    return starts;
}

// Functions and named lambdas of the sources that pass one of their text parameters on as a
// control name (directly or through another such function): argument positions by name.
using NameTakers = std::map<std::string, std::set<std::size_t>>;

// Whether the argument at `a` is the bare identifier `p`.
bool bare(const std::vector<Token>& t, std::size_t a, const std::string& p) {
    if (a >= t.size() || t[a].kind != Token::Ident || t[a].text != p) return false;
    if (is_punct(t, a + 1, ',') || is_punct(t, a + 1, ')')) return true;
    // A field of a loop variable over a table: `cp.name`.
    return is_punct(t, a + 1, '.') && a + 2 < t.size() && t[a + 2].kind == Token::Ident &&
           (is_punct(t, a + 3, ',') || is_punct(t, a + 3, ')'));
}

bool passes_as_name(const std::vector<Token>& t, std::size_t body, std::size_t end, const std::string& p,
                    const NameTakers& takers) {
    for (std::size_t i = body; i + 2 < end; ++i) {
        if (t[i].kind != Token::Ident || !is_punct(t, i + 1, '(')) continue;
        const bool member = i > 0 && (is_punct(t, i - 1, '.') || is_punct(t, i - 1, '>'));
        const std::vector<std::size_t> args = argument_starts(t, i + 1);
        if (member && model_members().count(t[i].text) != 0 && !args.empty() && bare(t, args[0], p)) return true;
        if (name_helpers().count(t[i].text) != 0 && args.size() > 1 && bare(t, args[1], p)) return true;
        auto it = takers.find(t[i].text);
        if (it == takers.end()) continue;
        for (std::size_t k : it->second)
            if (k < args.size() && bare(t, args[k], p)) return true;
    }
    return false;
}

// Adds the takers defined in `t`; true when it found a new one.
bool find_takers(const std::vector<Token>& t, NameTakers& takers) {
    bool added = false;
    for (std::size_t i = 1; i < t.size(); ++i) {
        if (!is_punct(t, i, '(')) continue;
        std::string fn;
        if (t[i - 1].kind == Token::Ident) {
            fn = t[i - 1].text;
        } else if (is_punct(t, i - 1, ']')) {
            // A named lambda: `auto name = [captures](parameters) {`.
            std::size_t k = i - 1;
            int depth = 0;
            while (k > 0) {
                if (is_punct(t, k, ']')) ++depth;
                if (is_punct(t, k, '[') && --depth == 0) break;
                --k;
            }
            if (k >= 2 && is_punct(t, k - 1, '=') && t[k - 2].kind == Token::Ident) fn = t[k - 2].text;
        }
        if (fn.empty() || fn == "if" || fn == "for" || fn == "while" || fn == "switch" || fn == "catch") continue;
        const std::size_t close = skip_group(t, i);
        std::size_t body = close;
        while (body < t.size() && body < close + 8 && !is_punct(t, body, '{') && !is_punct(t, body, ';') &&
               !is_punct(t, body, ',') && !is_punct(t, body, ')'))
            ++body;
        if (!is_punct(t, body, '{')) continue;
        const std::size_t end = skip_group(t, body);
        const std::vector<std::size_t> params = argument_starts(t, i);
        for (std::size_t k = 0; k < params.size(); ++k) {
            const std::size_t stop = k + 1 < params.size() ? params[k + 1] - 1 : close - 1;
            bool text_type = false;
            std::string name;
            for (std::size_t j = params[k]; j < stop; ++j) {
                if (is_punct(t, j, '=')) break;
                if (t[j].kind != Token::Ident) continue;
                text_type = text_type || t[j].text == "char" || t[j].text == "string";
                name = t[j].text;
            }
            if (!text_type || name.empty() || takers[fn].count(k) != 0) continue;
            if (passes_as_name(t, body + 1, end, name, takers)) {
                takers[fn].insert(k);
                added = true;
            }
        }
        if (takers[fn].empty()) takers.erase(fn);
    }
    return added;
}

void scan_calls(const std::vector<Token>& t, const std::string& file, const NameTakers& takers,
                std::vector<Use>& uses) {
    for (std::size_t i = 0; i + 2 < t.size(); ++i) {
        if (t[i].kind != Token::Ident || !is_punct(t, i + 1, '(')) continue;
        const bool member = i > 0 && (is_punct(t, i - 1, '.') || is_punct(t, i - 1, '>'));
        if (member && model_members().count(t[i].text) != 0) {
            literal_argument(t, i + 2, file, t[i].text, uses);
            continue;
        }
        const std::vector<std::size_t> args = argument_starts(t, i + 1);
        if (name_helpers().count(t[i].text) != 0) {
            if (args.size() > 1) literal_argument(t, args[1], file, t[i].text, uses);
            continue;
        }
        auto it = takers.find(t[i].text);
        if (it == takers.end()) continue;
        // `std::string text("...")` declares a variable: a type name stands before it.
        const bool declaration = i > 0 && (t[i - 1].kind == Token::Ident ? t[i - 1].text != "return"
                                                                         : is_punct(t, i - 1, '>') && !is_punct(t, i - 2, '-'));
        if (declaration) continue;
        for (std::size_t k : it->second)
            if (k < args.size()) literal_argument(t, args[k], file, t[i].text, uses);
    }
}

// Braced lists: the literal heading each element (a bare literal, or the first of a nested
// brace such as {"name", handler}). Returns the heads of the list opened at `i`.
std::vector<std::size_t> list_heads(const std::vector<Token>& t, std::size_t i, std::size_t& end) {
    std::vector<std::size_t> heads;
    std::size_t j = i + 1;
    bool element_start = true;
    bool plain = true;  // every element is a literal or a nested brace
    while (j < t.size() && !is_punct(t, j, '}')) {
        if (element_start && t[j].kind == Token::String && (is_punct(t, j + 1, ',') || is_punct(t, j + 1, '}'))) {
            heads.push_back(j);
            ++j;
        } else if (element_start && is_punct(t, j, '{')) {
            // The element's first literal of its own level: {"name", handler}, {0, "name"}.
            const std::size_t close = skip_group(t, j);
            for (std::size_t k = j + 1; k + 1 < close; ++k) {
                if (is_punct(t, k, '(') || is_punct(t, k, '[') || is_punct(t, k, '{')) {
                    k = skip_group(t, k) - 1;
                } else if (t[k].kind == Token::String) {
                    heads.push_back(k);
                    break;
                }
            }
            j = close;
        } else if (is_punct(t, j, '(') || is_punct(t, j, '[') || is_punct(t, j, '{')) {
            plain = false;
            j = skip_group(t, j);
        } else {
            if (!is_punct(t, j, ',')) plain = false;
            ++j;
        }
        element_start = is_punct(t, j, ',');
        if (element_start) ++j;
    }
    end = j;
    if (!plain) heads.clear();
    return heads;
}

void scan_lists(const std::vector<Token>& t, const std::string& file, const std::set<std::string>& declared,
                std::vector<Use>& uses) {
    std::vector<char> open;  // brackets enclosing the current token
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != Token::Punct) continue;
        const char c = t[i].text[0];
        if (c == ')' || c == ']' || c == '}') {
            if (!open.empty()) open.pop_back();
            continue;
        }
        if (c == '(' || c == '[') open.push_back(c);
        if (c != '{') continue;
        // An element of an enclosing list ({"caption", "name"} inside a table) is judged by
        // the enclosing list through its first literal.
        const bool element = !open.empty() && open.back() == '{' && i > 0 && (is_punct(t, i - 1, '{') || is_punct(t, i - 1, ','));
        open.push_back(c);
        if (element) continue;
        std::size_t end = 0;
        const std::vector<std::size_t> heads = list_heads(t, i, end);
        if (heads.size() < 2) continue;
        bool names_only = true;
        bool holds_control = false;
        for (std::size_t h : heads) {
            names_only = names_only && identifier_like(t[h].text);
            holds_control = holds_control || declared.count(t[h].text) != 0;
        }
        if (!names_only || !holds_control) continue;
        for (std::size_t h : heads) uses.push_back({file, t[h].line, t[h].text, false, "list of control names"});
    }
}

std::set<std::string> declared_names() {
    std::set<std::string> names;
    for (const ControlDef& d : main_window_controls().rows()) names.insert(d.name);
    return names;
}

bool use_declared(const Use& u, const std::set<std::string>& declared) {
    if (!u.stem) return declared.count(u.name) != 0;
    auto it = declared.lower_bound(u.name);
    return it != declared.end() && it->compare(0, u.name.size(), u.name) == 0;
}

// Lists a loop runs through to name controls: `for (const char* n : {"a", "b"}) c.set_visible(n, ...)`,
// the same over a named array, and an array indexed in an accessor call (`c.text(boxes[k])`).
// Every literal such a list holds is a control name, declared or not.
void scan_loops(const std::vector<Token>& t, const std::string& file, const NameTakers& takers, std::vector<Use>& uses) {
    std::map<std::string, std::size_t> named;  // array name -> its opening brace
    for (std::size_t i = 0; i + 3 < t.size(); ++i) {
        if (t[i].kind != Token::Ident) continue;
        std::size_t j = i + 1;
        if (is_punct(t, j, '[')) j = skip_group(t, j);
        if (is_punct(t, j, '=')) ++j;
        if (is_punct(t, j, '{') && j > i + 1) named.emplace(t[i].text, j);
    }
    auto add_list = [&](std::size_t open) {
        std::size_t end = 0;
        for (std::size_t h : list_heads(t, open, end))
            if (identifier_like(t[h].text)) uses.push_back({file, t[h].line, t[h].text, false, "list of control names"});
    };
    for (std::size_t i = 0; i + 3 < t.size(); ++i) {
        // Range-for whose loop variable reaches an accessor.
        if (t[i].kind == Token::Ident && t[i].text == "for" && is_punct(t, i + 1, '(')) {
            const std::size_t close = skip_group(t, i + 1);
            std::size_t colon = i + 2;
            while (colon < close && !is_punct(t, colon, ':')) ++colon;
            if (colon >= close || colon < 1 || t[colon - 1].kind != Token::Ident) continue;
            const std::string var = t[colon - 1].text;
            std::size_t open = 0;
            if (is_punct(t, colon + 1, '{')) {
                open = colon + 1;
            } else if (t[colon + 1].kind == Token::Ident && is_punct(t, colon + 2, ')')) {
                auto it = named.find(t[colon + 1].text);
                if (it != named.end()) open = it->second;
            }
            if (open == 0) continue;
            std::size_t body_end = close;
            if (is_punct(t, close, '{')) {
                body_end = skip_group(t, close);
            } else {
                while (body_end < t.size() && !is_punct(t, body_end, ';')) ++body_end;
            }
            if (passes_as_name(t, close, body_end, var, takers)) add_list(open);
        }
        // An array element as an accessor's name argument.
        if (t[i].kind == Token::Ident && is_punct(t, i + 1, '(') && i > 0 &&
            (is_punct(t, i - 1, '.') || is_punct(t, i - 1, '>')) && model_members().count(t[i].text) != 0 &&
            i + 3 < t.size() && t[i + 2].kind == Token::Ident && is_punct(t, i + 3, '[')) {
            auto it = named.find(t[i + 2].text);
            if (it != named.end()) add_list(it->second);
        }
    }
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Handles of the list of control names: `ctl::textBox4`. They compile only when listed; the scan
// checks the list against the table as well.
void scan_handles(const std::vector<Token>& t, const std::string& file, std::vector<Use>& uses) {
    for (std::size_t i = 0; i + 3 < t.size(); ++i) {
        if (t[i].kind != Token::Ident || t[i].text != "ctl" || !is_punct(t, i + 1, ':') || !is_punct(t, i + 2, ':') ||
            t[i + 3].kind != Token::Ident)
            continue;
        uses.push_back({file, t[i + 3].line, t[i + 3].text, false, "handle"});
    }
}

// Every use in a set of token streams, the name-taking functions found across all of them first.
std::vector<Use> uses_in(const std::vector<std::pair<std::string, std::vector<Token>>>& files,
                         const std::set<std::string>& declared) {
    NameTakers takers;
    for (int round = 0; round < 6; ++round) {
        bool added = false;
        for (const auto& f : files) added = find_takers(f.second, takers) || added;
        if (!added) break;
    }
    std::vector<Use> uses;
    for (const auto& f : files) {
        scan_calls(f.second, f.first, takers, uses);
        scan_lists(f.second, f.first, declared, uses);
        scan_loops(f.second, f.first, takers, uses);
        scan_handles(f.second, f.first, uses);
    }
    return uses;
}

std::vector<Use> all_uses(const std::set<std::string>& declared) {
    const std::filesystem::path root(VEKT_SOURCE_DIR);
    std::vector<std::filesystem::path> paths;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".cpp" || ext == ".h")) paths.push_back(e.path());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<std::pair<std::string, std::vector<Token>>> files;
    for (const auto& p : paths)
        files.emplace_back(std::filesystem::relative(p, root.parent_path()).string(), tokenize(read_file(p)));
    return uses_in(files, declared);
}

TEST(ControlNames, EveryNameTheSourcesUseIsDeclared) {
    const std::set<std::string> declared = declared_names();
    const std::vector<Use> uses = all_uses(declared);
    // The scan must see the program's own accessor calls, or it proves nothing.
    ASSERT_GT(uses.size(), 300u);
    std::ostringstream undeclared;
    int count = 0;
    for (const Use& u : uses) {
        if (use_declared(u, declared)) continue;
        ++count;
        undeclared << "  " << u.file << ":" << u.line << ": \"" << u.name << "\"" << (u.stem ? " (stem)" : "") << " in "
                   << u.how << "\n";
    }
    EXPECT_EQ(count, 0) << "control names used but not declared in the control table:\n" << undeclared.str();
}

// The scanner itself: each way of naming a control is found, and only those.
TEST(ControlNames, ScannerFindsEveryKindOfUse) {
    const std::set<std::string> declared = {"convertnow", "textBox2", "opengl_colourmap_red_slider_1"};
    const std::string code = R"src(
        void f(Workbench& wb, ControlModel& c) {
            c.set_enabled("convertnow", true);                 // declared
            wb.controls.text("no_such_box");                   // member call
            set_control_text(wb.controls, "misspelt_box", "x");     // helper, second argument
            control_int_or(cx.controls(), "helper_nested", 3); // helper with a call as first argument
            c.value("opengl_colourmap_red_slider_" + std::to_string(i));  // stem of a declared name
            c.value("bad_stem_" + std::to_string(i));
            wb.controls.table().at("missing_row");
            for (const char* n : {"convertnow", "not_a_control"}) c.set_visible(n, false);
            constexpr const char* buttons[] = {"textBox2", "other_button",};
            const std::pair<const char*, Handler> clicks[] = {{"convertnow", h}, {"handler_row", g}};
            constexpr Row rows[] = {{0, "textBox2"}, {1, "numbered_row"}};
            constexpr Cover covers[] = {{"cover_a", 1, 1}, {"cover_b", 0, 0}};
            std::vector<std::string> captions = {"Jet", "Gray"};    // no control in the list: not a name list
            // c.text("in_a_comment");
            c.set_text("textBox2", "the text is not a name");
            c.set_text(ctl::textBox2, "a handle");
            c.set_visible(vekt::ctl::unlisted_handle, false);
        }
        void show(ControlModel& c, const char* box, bool on) { c.set_visible(box, on); }
        void show_both(ControlModel& c, const std::string& which) { show(c, which, true); }
        void g(ControlModel& c) {
            show(c, "hidden_box", true);       // through a helper of the sources
            show_both(c, "second_level");      // through a helper of that helper
            auto pick = [&c](const char* name, int k) { c.set_selected(name, k); };
            pick("lambda_combo", 2);
            trace(wb, "not_a_control_function");  // a text that never reaches a control
            std::string text("a_variable_declaration");
            for (const char* b : {"loop_one", "loop_two"}) c.set_enabled(b, false);  // no declared name in it
            const char* boxes[3] = {"array_x", "array_y", "array_z"};
            for (int k = 0; k < 3; ++k) c.text(boxes[k]);
            for (const Cover& cp : covers) c.set_visible(cp.name, true);
        }
    )src";
    std::vector<Use> uses = uses_in({{"x.cpp", tokenize(code)}}, declared);
    std::set<std::string> bad;
    for (const Use& u : uses)
        if (!use_declared(u, declared)) bad.insert(u.name);
    const std::set<std::string> expected = {"no_such_box", "misspelt_box", "helper_nested", "bad_stem_",
                                            "missing_row", "hidden_box", "second_level", "lambda_combo",
                                            "not_a_control", "other_button", "handler_row", "numbered_row",
                                            "cover_a", "cover_b", "loop_one", "loop_two",
                                            "array_x", "array_y", "array_z", "unlisted_handle"};
    EXPECT_EQ(bad, expected);
}

}  // namespace
}  // namespace vekt
