#pragma once
// The audio-trigger timing file: the corrected date and time of every audio trigger of a
// recording, one line per trigger in list order ("dd/mm/yyyy,hh:mm:ss", CR LF, no title line), so
// that the triggers can be matched with sound recorded beside the logger.
#include <cstdint>
#include <span>
#include <string>

namespace vekt {

struct ChannelStore;

struct AudioTriggerLines {
    std::string text;
    std::int64_t written = 0;
    std::int64_t outside = 0;  // triggers past the whole-file time planes: no line
};

// The lines of `triggers` (whole-file sample numbers) from the store's whole-file time planes.
AudioTriggerLines format_audio_trigger_lines(const ChannelStore& st, std::span<const std::int64_t> triggers);

}  // namespace vekt
