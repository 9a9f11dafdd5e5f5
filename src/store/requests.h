#pragma once
// Pending-request flags that Parts raise for the next pass of the main loop.
#include <atomic>
#include <cstdint>

namespace vekt {

// A flag shared with another thread. Copying a record that holds it copies the value, so the
// record can still be reset by assigning a fresh one.
class SharedFlag {
public:
    SharedFlag() = default;
    SharedFlag(bool v) : v_(v) {}  // NOLINT: used like a bool
    SharedFlag(const SharedFlag& o) : v_(o.v_.load()) {}
    SharedFlag& operator=(const SharedFlag& o) {
        v_ = o.v_.load();
        return *this;
    }
    SharedFlag& operator=(bool v) {
        v_ = v;
        return *this;
    }
    bool load() const { return v_.load(); }
    operator bool() const { return v_.load(); }  // NOLINT

private:
    std::atomic<bool> v_{false};
};

struct Requests {
    std::int32_t redraw_screen = 0;  // change-pass request counter; each change pass consumes one
    bool load_new_data = false;
    bool opengl_state_change = false;
    // A pass asked for a frame while something the view shows had changed. The frames are drawn
    // by the view after the pass, when `opengl_state_change` is already clear again; the next
    // frame request takes this instead and clears it.
    bool frame_due = false;

    // Split requests and the hidden exit buttons of the main loop.
    std::int32_t selecting_data_split_value = 1;  // 1-based split asked for with `load_new_data`
    bool next_portion = false;
    bool previous_split_trigger = false;
    bool set_split_enabled = false;

    // Raised by the limits reader thread of a linked copy; the only flags a thread shares with
    // the main loop, hence atomic.
    SharedFlag main_data_array_updated;
    SharedFlag copying_across;

    bool grab_serial_port_data = false;
    bool servicing_serial_port = false;
    std::int32_t speech_response_val = 0;  // spoken command code 1 ... 21
    bool detected_speech_rotate = false;
    bool detected_speech_stop_rotate = false;
    bool load_and_save_all_data = false;  // a batch run is active
    bool set_acc_offsets = false;
    bool animate_left_white_line = false;
    bool export_all_bookmarks_as_raw_val = false;
    bool saving_bookmarks_notification = false;
    bool opengl_auto_stretch_x = false;
    std::int32_t which_3d_continuous_update = 0;
    std::int32_t top_banner_bar_counter_val = 0;
    bool dolphin_animate = false;
    bool apply_median_filter = false;

    // Typed keys waiting for the view's active entry.
    bool keypressed = false;
    bool keypressed_del = false;
    bool keypressed_dec = false;
    bool keypressed_sub = false;
    bool keypressed_back = false;
    int key_code = 0;
};

}  // namespace vekt
