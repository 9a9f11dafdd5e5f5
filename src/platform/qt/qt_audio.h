#pragma once
// The sound output through Qt Multimedia: the default output device, 16-bit PCM from memory.
#include <QByteArray>

#include <memory>

#include "platform/platform.h"

class QAudioSink;
class QBuffer;

namespace vekt {

class QtAudioOutput : public AudioOutput {
public:
    QtAudioOutput();
    ~QtAudioOutput() override;
    std::string play(std::vector<std::int16_t> samples, int channels, int rate) override;
    void stop() override;
    bool playing() const override;

private:
    QByteArray bytes_;
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QAudioSink> sink_;
};

}  // namespace vekt
