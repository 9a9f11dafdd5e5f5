// Sound output on Qt Multimedia's default device. The sink reads from a buffer the output owns,
// so play() returns at once and the sound runs on while the window works.
#include "platform/qt/qt_audio.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

namespace vekt {

QtAudioOutput::QtAudioOutput() = default;

QtAudioOutput::~QtAudioOutput() { stop(); }

std::string QtAudioOutput::play(std::vector<std::int16_t> samples, int channels, int rate) {
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return "No audio output device: the sound cannot be played.";
    if (channels < 1 || rate < 1) return "No sound to play.";
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    bytes_ = QByteArray(reinterpret_cast<const char*>(samples.data()),
                        static_cast<qsizetype>(samples.size() * sizeof(std::int16_t)));
    buffer_ = std::make_unique<QBuffer>(&bytes_);
    buffer_->open(QIODevice::ReadOnly);
    sink_ = std::make_unique<QAudioSink>(device, format);
    sink_->start(buffer_.get());
    if (sink_->error() != QAudio::NoError) {
        stop();
        return "The audio output device \"" + device.description().toStdString() + "\" cannot play " +
               std::to_string(rate) + " samples per second.";
    }
    return {};
}

void QtAudioOutput::stop() {
    if (sink_) sink_->stop();
    sink_.reset();
    buffer_.reset();
    bytes_.clear();
}

bool QtAudioOutput::playing() const {
    return sink_ && (sink_->state() == QAudio::ActiveState || sink_->state() == QAudio::IdleState) &&
           buffer_ && !buffer_->atEnd();
}

}  // namespace vekt
