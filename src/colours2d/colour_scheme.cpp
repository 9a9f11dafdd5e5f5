/*
 * Holds a table of built-in colours, fills a ColourScheme2d from it, and turns the live array into
 * CSV text and back. The accessors translate between the stored blue, green, red order and the
 * red, green, blue order of Rgb8. create_2d_colourscheme_array has to run before
 * reset_colourscheme_to_defaults, which copies back what the former stored; without it the reset
 * gives an all-zero scheme. Loading a CSV changes the live array and not the defaults, so a reset
 * still brings back the built-in colours.
 */
#include "colours2d/colour_scheme.h"

#include <charconv>

namespace vekt {

namespace {

// The table rows are initialised by position, so reordering these members would silently swap
// colour channels.
struct RoleDefault {
    const char* name;  // empty for the unnamed roles 107..112
    int blue, green, red;
};

// The built-in scheme. Names are those the designer offers; colours are blue, green, red.
constexpr RoleDefault role_defaults[colourscheme_2d_array_limit] = {
    {"Acc X", 0, 0, 200},  // 0
    {"Acc Y", 0, 200, 0},  // 1
    {"Acc Z", 200, 0, 0},  // 2
    {"Acc smoothed X", 75, 75, 200},  // 3
    {"Acc smoothed Y", 180, 200, 75},  // 4
    {"Acc smoothed Z", 200, 75, 75},  // 5
    {"Mag X", 50, 100, 150},  // 6
    {"Mag Y", 150, 50, 100},  // 7
    {"Mag Z", 100, 50, 150},  // 8
    {"Mag smoothed X", 80, 0, 200},  // 9
    {"Mag smoothed Y", 0, 80, 200},  // 10
    {"Mag smoothed Z", 200, 0, 80},  // 11
    {"Mag Norm X", 50, 100, 150},  // 12
    {"Mag Norm Y", 150, 50, 100},  // 13
    {"Mag Norm Z", 100, 50, 150},  // 14
    {"Mag Median X", 50, 100, 150},  // 15
    {"Mag Median Y", 150, 50, 100},  // 16
    {"Mag Median Z", 100, 50, 150},  // 17
    {"Temperature white bkgd", 255, 0, 150},  // 18
    {"Temperature", 0, 255, 255},  // 19
    {"Pressure", 50, 0, 250},  // 20
    {"Pressure smoothed", 75, 75, 250},  // 21
    {"Pressure median", 0, 75, 250},  // 22
    {"Analogue", 50, 100, 250},  // 23
    {"Analogue smoothed", 50, 100, 200},  // 24
    {"VeDBA", 100, 0, 150},  // 25
    {"VeDBA smoothed", 150, 250, 100},  // 26
    {"VeSBA", 0, 150, 150},  // 27
    {"VeSBA+", 130, 150, 5},  // 28
    {"ODBA", 130, 150, 75},  // 29
    {"GPS Vel", 200, 200, 75},  // 30
    {"GPS no-fix", 0, 0, 75},  // 31
    {"GPS fix", 200, 200, 75},  // 32
    {"GPS Red dot", 0, 0, 255},  // 33
    {"Vel/VeDBA", 100, 0, 150},  // 34
    {"FFT on the fly", 0, 200, 255},  // 35
    {"Light", 0, 200, 255},  // 36
    {"Battery", 80, 0, 200},  // 37
    {"Event saved", 0, 255, 0},  // 38
    {"Event not saved", 0, 0, 255},  // 39
    {"Tagged marker", 30, 120, 50},  // 40
    {"Tortuosity", 120, 244, 200},  // 41
    {"Tort acc X", 50, 50, 200},  // 42
    {"Tort acc Y", 50, 200, 50},  // 43
    {"Tort acc Z", 200, 50, 50},  // 44
    {"Pitch angle", 30, 80, 200},  // 45
    {"Acc dyn X", 50, 25, 200},  // 46
    {"Acc dyn Y", 50, 200, 25},  // 47
    {"Acc dyn Z", 200, 50, 25},  // 48
    {"Speed mag X", 50, 20, 150},  // 49
    {"Speed mag Y", 150, 50, 20},  // 50
    {"Speed mag Z", 150, 20, 50},  // 51
    {"Speed mag vec_sum", 200, 200, 200},  // 52
    {"Mag vec_sum", 200, 50, 200},  // 53
    {"Mag vec_sum smoothed", 160, 25, 75},  // 54
    {"Mag vec_sum - vec_sum smoothed", 160, 200, 75},  // 55
    {"Bookmark enh non-white bkgd rect", 80, 80, 60},  // 56
    {"Bookmark enh white bkgd rect", 175, 175, 160},  // 57
    {"Bookmark non-enh non-white bkgd rect", 80, 80, 80},  // 58
    {"Bookmark non-enh white bkgd rect", 200, 200, 215},  // 59
    {"White lines rect", 255, 50, 0},  // 60
    {"Acc X differential", 0, 0, 200},  // 61
    {"Acc Y differential", 0, 200, 0},  // 62
    {"Acc Z differential", 200, 0, 0},  // 63
    {"Mag X differential", 75, 75, 200},  // 64
    {"Mag Y differential", 75, 200, 75},  // 65
    {"Mag Z differential", 200, 75, 75},  // 66
    {"Behaviour build marked events", 250, 0, 250},  // 67
    {"Acc vectorial sum", 250, 250, 250},  // 68
    {"2D Backdrop", 0, 0, 0},  // 69
    {"Bookmark tag", 128, 255, 255},  // 70
    {"Activity", 20, 110, 110},  // 71
    {"Speed mag av X", 90, 20, 150},  // 72
    {"Speed mag av Y", 150, 90, 20},  // 73
    {"Speed mag av Z", 150, 20, 90},  // 74
    {"Left horizontal line", 170, 210, 90},  // 75
    {"Right horizontal line", 90, 255, 170},  // 76
    {"Accel X Smoothed for compass heading", 140, 20, 250},  // 77
    {"Accel Y Smoothed for compass heading", 20, 250, 140},  // 78
    {"Accel Z Smoothed for compass heading", 250, 140, 20},  // 79
    {"Variance", 75, 140, 20},  // 80
    {"Mag heading", 75, 200, 20},  // 81
    {"Roll", 75, 200, 80},  // 82
    {"AAV", 180, 200, 20},  // 83
    {"cumulative heading", 25, 200, 20},  // 84
    {"Pitch smoothed", 80, 200, 20},  // 85
    {"Roll smoothed", 90, 155, 20},  // 86
    {"Mag heading smoothed", 173, 55, 20},  // 87
    {"Cumulative (smoothed) heading", 50, 80, 200},  // 88
    {"Variance", 50, 220, 200},  // 89
    {"GPS Gnd speed (doppler)", 200, 50, 200},  // 90
    {"Acceleration vectorial sum+", 55, 50, 90},  // 91
    {"Acceleration smoothed vectorial sum+", 55, 50, 90},  // 92
    {"PPAM - Power Above Minimum VeDBA", 255, 50, 90},  // 93
    {"Gyro X", 128, 50, 45},  // 94
    {"Gyro Y", 50, 128, 45},  // 95
    {"Gyro Z", 50, 45, 128},  // 96
    {"Euler Orientation X", 50, 150, 45},  // 97
    {"Euler Orientation Y", 150, 50, 45},  // 98
    {"Euler Orientation Z", 128, 96, 50},  // 99
    {"PPAM Sm - Power Above Minimum VeDBA", 40, 96, 180},  // 100
    {"VeSBA smoothed", 60, 50, 180},  // 101
    {"VeSBA+ smoothed", 20, 50, 180},  // 102
    {"ODBA smoothed", 60, 50, 20},  // 103
    {"Acc smoothed vectorial sum", 0, 180, 180},  // 104
    {"Variance smoothed", 130, 50, 160},  // 105
    {"Turning points", 130, 220, 160},  // 106
    {"", 130, 20, 160},  // 107
    {"", 130, 160, 20},  // 108
    {"", 255, 160, 20},  // 109
    {"", 255, 50, 20},  // 110
    {"", 255, 120, 20},  // 111
    {"", 255, 255, 255},  // 112
};

// Guards the index arithmetic in role and set_role: the highest role, 112, starts at 3 * 112 = 336
// and ends at 338, the last entry of the array.
bool valid_role(int r) { return r >= 0 && r < colourscheme_2d_array_limit; }

}  // namespace

// An invalid role gives a default Rgb8, which is black, so a caller can't tell it from a role that
// is really black, such as 69 by default.
Rgb8 ColourScheme2d::role(int r) const {
    if (!valid_role(r)) return {};
    const auto b = static_cast<std::size_t>(3 * r);
    // The offsets run backwards because red is stored last: default role 0 is stored as 0, 0, 200
    // and comes back as red 200, green 0, blue 0.
    return {colourscheme_2d_array[b + 2], colourscheme_2d_array[b + 1], colourscheme_2d_array[b]};
}

// An invalid role is ignored without a report. The components are stored as given, with no
// clamping, so keeping them in 0..255 is up to the caller. The defaults copy is not touched.
void ColourScheme2d::set_role(int r, Rgb8 c) {
    if (!valid_role(r)) return;
    const auto b = static_cast<std::size_t>(3 * r);
    colourscheme_2d_array[b] = c.blue;
    colourscheme_2d_array[b + 1] = c.green;
    colourscheme_2d_array[b + 2] = c.red;
}

// Dividing by 255 maps the full byte value to exactly 1. Default role 3 (red 200, green 75, blue
// 75) gives about 0.784, 0.294, 0.294; an invalid role gives three zeros.
std::array<float, 3> ColourScheme2d::role_f(int r) const {
    Rgb8 c = role(r);
    return {static_cast<float>(c.red) / 255.0f, static_cast<float>(c.green) / 255.0f,
            static_cast<float>(c.blue) / 255.0f};
}

// The limit here is the count of named roles, not of all roles, so 107 and above give an empty
// view just as a negative role does. The view points at a string literal and stays valid for the
// whole run. Names are not unique ("Variance" is both 80 and 89), so they can't serve as keys.
std::string_view colourscheme_role_name(int role) {
    if (role < 0 || role >= colourscheme_2d_named_roles) return {};
    return role_defaults[role].name;
}

void create_2d_colourscheme_array(ColourScheme2d& s) {
    for (int r = 0; r < colourscheme_2d_array_limit; ++r) {
        const RoleDefault& d = role_defaults[r];
        // The table lists blue first while Rgb8 lists red first, so the members are passed by name
        // in reversed order.
        s.set_role(r, Rgb8{d.red, d.green, d.blue});
    }
    // The copy must follow the loop; taken earlier, it would keep the array's previous contents as
    // the defaults.
    s.colourscheme_2d_array_defaults = s.colourscheme_2d_array;
}

void reset_colourscheme_to_defaults(ColourScheme2d& s) { s.colourscheme_2d_array = s.colourscheme_2d_array_defaults; }

std::string colourscheme_to_csv(const ColourScheme2d& s) {
    std::string out;
    // Values of 0..255 need at most three digits and a comma, so 339 * 4 = 1356 characters hold
    // the whole line without another allocation.
    out.reserve(colourscheme_2d_values * 4);
    char buf[16];
    for (std::int32_t v : s.colourscheme_2d_array) {
        // The longest 32-bit integer takes 11 characters, so the conversion always fits in buf and
        // its error code needs no check. to_chars writes no terminating zero; r.ptr marks the end.
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, r.ptr);
        out.push_back(',');
    }
    return out;
}

// Fields are written straight into the array as they are parsed, so a bad field does not undo
// earlier ones. For "10, 20 ,x,300," entries 0 and 1 become 10 and 20, entries 2 and 3 stay as
// they were, and the result is 2 read, 2 bad.
SchemeLoadResult colourscheme_from_csv(ColourScheme2d& s, std::string_view text) {
    SchemeLoadResult res;
    // Without a line break find_first_of returns npos and the whole text is the line. Cutting at
    // either character also keeps the "\r" of a Windows line end out of the last field.
    std::string_view line = text.substr(0, text.find_first_of("\r\n"));
    std::size_t pos = 0;
    int field = 0;
    // pos may equal line.size() after a final comma; substr allows that and gives an empty field.
    // The field limit keeps the index at 338 or below, and further fields are ignored uncounted.
    while (field < colourscheme_2d_values && pos <= line.size()) {
        std::size_t comma = line.find(',', pos);
        std::string_view f = line.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        // The last field of a well-formed file is the empty text after the final comma.
        if (comma == std::string_view::npos && f.find_first_not_of(" \t") == std::string_view::npos) break;
        while (!f.empty() && (f.front() == ' ' || f.front() == '\t')) f.remove_prefix(1);
        while (!f.empty() && (f.back() == ' ' || f.back() == '\t')) f.remove_suffix(1);
        // from_chars accepts no leading blanks, which is why the field was trimmed first.
        int v = 0;
        auto r = std::from_chars(f.data(), f.data() + f.size(), v);
        // Requiring r.ptr at the field's end rejects text that merely starts with a number, such
        // as "12a" or "1.5". A number too large for int fails through r.ec.
        if (!f.empty() && r.ec == std::errc() && r.ptr == f.data() + f.size() && v >= 0 && v <= 255) {
            s.colourscheme_2d_array[static_cast<std::size_t>(field)] = v;
            ++res.fields_read;
        } else {
            ++res.fields_bad;
        }
        // Bad fields advance the index too, so later values keep their place: in "1,,3" the 3
        // still goes to entry 2.
        ++field;
        // A last value without a trailing comma has been stored by now, so "5,6" reads two fields.
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    return res;
}

}  // namespace vekt
