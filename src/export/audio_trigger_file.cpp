/*
 * Looks up each trigger's date and time in the store's time planes and appends one line per
 * trigger, while counting the triggers written and those skipped.
 */
#include "export/audio_trigger_file.h"

#include <cstdio>

#include "store/channel_store.h"

namespace vekt {

AudioTriggerLines format_audio_trigger_lines(const ChannelStore& st, std::span<const std::int64_t> triggers) {
    AudioTriggerLines out;
    const std::int64_t n = st.time_plane_samples();
    for (const std::int64_t t : triggers) {
        // With n samples in the planes the last usable trigger is n - 1; the check keeps the copy
        // below inside them.
        if (t < 0 || t >= n) {
            ++out.outside;
            continue;
        }
        std::uint16_t day = 0;
        std::uint8_t hour = 0, minute = 0, second = 0, month = 0, year = 0;
        st.copy_time_planes(t, 1, {&day, &hour, &minute, &second, &month, &year});
        char line[64];
        std::snprintf(line, sizeof line, "%02d/%02d/%04d,%02d:%02d:%02d\r\n", day, month, 2000 + year, hour, minute,
                      second);
        out.text += line;
        ++out.written;
    }
    return out;
}

}  // namespace vekt
