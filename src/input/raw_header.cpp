// The header pass over a converted data file (".raw"): the variant letter and the sample count,
// checked against what the file can hold.
#include <string>

#include "controls/control_names.h"
#include "input/header_internal.h"
#include "input/raw_loader.h"

namespace vekt::header {

// Every check comes before the first write to the input state, so a refused file leaves its flags,
// count and widgets as they were. The has(0, 2) test must stay first, because both the marker and
// the variant letter are read straight from the mapped bytes.
void analyse_raw(Context& cx) {
    InputState& in = cx.in();
    LayoutFlags& f = cx.flags();
    const MappedFile& file = cx.file;
    if (!file.has(0, 2) || file.data()[0] != 'R') {
        cx.fail("this is not a converted data file (it does not begin with \"R\").");
        return;
    }
    const char v = static_cast<char>(file.data()[1]);
    RawHeader h;
    h.variant = v;
    Cursor cur{file, 2};
    int blocks = 0;  // int32 blocks of N values in the body
    switch (v) {
        case 'S':
        case 'U':
        case 'V':
        case 'W':
        case 'G':
            h.sample_count = cur.i32();
            blocks = v == 'G' ? 24 : (v == 'U' ? 26 : 18);
            break;
        // These two variants store the bookmark count ahead of the sample count, so the two reads
        // cannot change places.
        case 'M':
        case 'F':
            h.bookmark_count = cur.i32();
            h.sample_count = cur.i32();
            blocks = v == 'F' ? 24 : 18;
            break;
        default:
            cx.fail(std::string("this converted data file has an unknown variant \"") + v + "\".");
            return;
    }
    const std::int64_t n = h.sample_count;
    // The limit is found by division: an "S" file of 7206 bytes has 7200 left after its counts,
    // and 18 blocks take 72 bytes per sample, so 100 samples pass and 101 do not. Names and other
    // header fields are not subtracted, which makes this an upper bound.
    if (!cur.ok || n < 0 || h.bookmark_count < 0 ||
        n > (file.size() - cur.pos) / (4 * static_cast<std::int64_t>(blocks)) ||
        h.bookmark_count > file.size() / 44) {
        cx.fail("the converted data file announces " + int_text(n) + " samples, more than its " + int_text(file.size()) +
                " bytes can hold.");
        return;
    }
    in.raw_header = h;
    if (v == 'W') {
        f.rawpartial = true;
        f.raw = false;
    }
    if (v == 'F' || v == 'G') f.fly_wire_loaded = true;
    if (v == 'V' || v == 'W') f.fly_wire_loaded = false;
    cx.count = n;
    cx.shows.set_visible(ctl::finger_set_frequency_groupbox, true);
    cx.shows.set_enabled(ctl::bookmark_show_data, false);
}

}  // namespace vekt::header
