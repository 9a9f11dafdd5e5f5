#include "platform/qt/qt_speech.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QObject>
#include <QPointer>
#include <QTextToSpeech>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/phrase_recognizer.h"

namespace vekt {
namespace {

// One listening: the microphone (or the file given instead), the listener decoding on its own
// thread, and the object on the window's thread that its results are posted to. The source stops
// first, then the listener's thread ends, then the relay goes with any result still posted.
class QtSpeechInput : public SpeechInput {
public:
    ~QtSpeechInput() override {
        if (source) source->stop();
        source.reset();
        listener.reset();
        relay.reset();
    }
    std::unique_ptr<QObject> relay = std::make_unique<QObject>();
    std::unique_ptr<SpeechListener> listener;
    std::unique_ptr<QAudioSource> source;
};

}  // namespace

QtSpeech::QtSpeech() = default;
QtSpeech::~QtSpeech() = default;

SpeechOpening QtSpeech::listen(const std::vector<std::string>& phrases, std::function<void(const HeardSpeech&)> heard) {
    SpeechOpening o;
    std::vector<std::int16_t> file_audio;
    QAudioDevice device;
    QAudioFormat format;
    format.setSampleRate(speech_rate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!file_.empty()) {
        file_audio = read_speech_file(file_, o.error);
        if (file_audio.empty()) {
            if (o.error.empty()) o.error = "\"" + file_ + "\" holds no sound";
            return o;
        }
    } else {
        device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) {
            o.error = "no microphone";
            return o;
        }
        if (!device.isFormatSupported(format)) {
            o.error = "the microphone \"" + device.description().toStdString() +
                      "\" does not take 16 kHz mono 16-bit sound";
            return o;
        }
    }
    auto recognizer = PhraseRecognizer::create(phrases, o.error);
    if (!recognizer) return o;
    auto input = std::make_unique<QtSpeechInput>();
    QPointer<QObject> relay = input->relay.get();
    input->listener = std::make_unique<SpeechListener>(std::move(recognizer), [relay, heard](const HeardSpeech& h) {
        // Posted to the window's thread; dropped when the relay has gone.
        if (relay) QMetaObject::invokeMethod(relay.data(), [heard, h] { heard(h); }, Qt::QueuedConnection);
    });
    if (!file_audio.empty()) {
        const std::vector<std::int16_t> silence(speech_rate, 0);
        input->listener->push(file_audio.data(), file_audio.size());
        input->listener->push(silence.data(), silence.size());
        input->listener->finish();
        o.input = std::move(input);
        return o;
    }
    input->source = std::make_unique<QAudioSource>(device, format);
    QIODevice* io = input->source->start();
    if (io == nullptr || input->source->error() != QAudio::NoError) {
        o.error = "the microphone \"" + device.description().toStdString() + "\" cannot be opened";
        return o;
    }
    SpeechListener* listener = input->listener.get();
    // A read may end inside a sample: its first byte waits for the next read.
    auto held = std::make_shared<QByteArray>();
    QObject::connect(io, &QIODevice::readyRead, input->relay.get(), [io, listener, held] {
        held->append(io->readAll());
        const qsizetype whole = held->size() / 2 * 2;
        std::vector<std::int16_t> s(static_cast<std::size_t>(whole / 2));
        std::memcpy(s.data(), held->constData(), static_cast<std::size_t>(whole));
        held->remove(0, whole);
        listener->push(s.data(), s.size());
    });
    o.input = std::move(input);
    return o;
}

std::string QtSpeech::say(const std::string& text) {
    if (!voice_tried_) {
        voice_tried_ = true;
        voice_ = std::make_unique<QTextToSpeech>();
    }
    if (!voice_ || voice_->state() == QTextToSpeech::Error) return "no speech synthesiser is available";
    if (voice_->availableVoices().isEmpty()) return "no voice is installed";
    voice_->say(QString::fromStdString(text));
    return {};
}

}  // namespace vekt
