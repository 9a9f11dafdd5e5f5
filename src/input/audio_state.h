#pragma once
// The wave files loaded beside a logger file, the triggers' histogram, the last "Load audio
// file" match and the in-view strip's play markers.
#include <cstdint>
#include <string>
#include <vector>

#include "input/audio_file.h"

namespace vekt {

// The strip's state; scene x runs from -2 to 2 across the strip.
struct AudioVariables {
    bool panel_open = false;
    int file_index = 0;          // the loaded file whose waveform the strip shows
    float left_marker = -1.0f;   // play markers, scene x
    float right_marker = 1.0f;
    float window_left = -2.0f;   // the part of the sound the strip shows, scene x of the whole file
    float window_right = 2.0f;
    std::vector<std::string> file_names;  // the files chosen last
};

struct AudioState {
    AudioVariables audio_variables;
    std::vector<AudioData> audio_files_data;          // one per loaded file
    std::vector<std::vector<float>> wave_data_f_array;  // waveform x, y pairs per loaded file
    std::vector<std::int32_t> hist_of_audio_triggers_split = std::vector<std::int32_t>(400, 0);
    bool audio_files_sequential_loaded = false;       // the sequence was asked for in this load

    // The last "Load audio file" match (whole-file sample numbers).
    std::vector<std::int64_t> wave_file_start_event, wave_file_stop_event;
    std::int64_t wave_data_from_file_start_event = 0;
    bool wave_data_info_obtained = false;
    std::string matched_file;
    WaveLayout matched_layout;
};

}  // namespace vekt
