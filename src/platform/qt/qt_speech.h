#pragma once
// Spoken commands on the desktop: the default microphone through Qt Multimedia (16 kHz mono
// 16-bit) feeding the phrase listener, whose results come back on the window's thread, and
// answers spoken through Qt Text to Speech.
#include <memory>
#include <string>

#include "platform/platform.h"

class QTextToSpeech;

namespace vekt {

class QtSpeech : public Speech {
public:
    QtSpeech();
    ~QtSpeech() override;
    SpeechOpening listen(const std::vector<std::string>& phrases,
                         std::function<void(const HeardSpeech&)> heard) override;
    std::string say(const std::string& text) override;

    // The sound of `path` is taken in place of the microphone's at the next `listen`: read whole,
    // brought to 16 kHz mono and pushed through the same queue, followed by a second of silence.
    void take_audio_from_file(const std::string& path) { file_ = path; }

private:
    std::unique_ptr<QTextToSpeech> voice_;
    bool voice_tried_ = false;
    std::string file_;
};

}  // namespace vekt
