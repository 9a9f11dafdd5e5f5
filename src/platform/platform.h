#pragma once
// The thin layer between the workbench and the desktop. Core code reaches the desktop only
// through these interfaces; vekt_gui provides Qt/Linux implementations and tests use the
// scripted fakes in platform/fake.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vekt {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class Answer { Yes, No };

// A colour as red, green, blue, each 0..255.
using Rgb = std::array<int, 3>;

class Prompts {
public:
    virtual ~Prompts() = default;
    // A modal message box with an OK button.
    virtual void message(const std::string& text, const std::string& caption = {},
                         MessageIcon icon = MessageIcon::None) = 0;
    // A modal Yes/No question.
    virtual Answer ask_yes_no(const std::string& text, const std::string& caption,
                              MessageIcon icon = MessageIcon::Question) = 0;
    // A modal choice of one of `options` (radio buttons, `initial` selected) confirmed with the
    // button captioned `button`. Returns the index of the chosen option, or -1 when the window was
    // closed without confirming. Prompts that cannot ask (a worker's collector) keep `initial`.
    virtual int choose_one(const std::string& text, const std::string& caption,
                           const std::vector<std::string>& options, const std::string& button, int initial) {
        (void)text;
        (void)caption;
        (void)options;
        (void)button;
        return initial;
    }
    // The desktop's colour picker, starting at `initial`. The chosen colour, or nothing when the
    // picker was closed without choosing. Prompts that cannot ask choose nothing.
    virtual std::optional<Rgb> choose_colour(const std::string& caption, const Rgb& initial) {
        (void)caption;
        (void)initial;
        return std::nullopt;
    }
};

struct FileChoice {
    bool accepted = false;
    std::string path;
    int filter_index = 0;  // entry of the filter list the user left selected, counted from 0
};

// A choice of one or more files, in the order the dialog gives them.
struct FileChoices {
    bool accepted = false;
    std::vector<std::string> paths;
    int filter_index = 0;
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // filters are "Caption (*.ext *.ext2)" entries; the chosen entry comes back in filter_index.
    virtual FileChoice open_file(const std::string& title, const std::vector<std::string>& filters,
                                 const std::string& initial_dir, int initial_filter = 0) = 0;
    virtual FileChoice save_file(const std::string& title, const std::vector<std::string>& filters,
                                 const std::string& initial_dir) = 0;
    // A choice of one or more existing files. Choosers that offer one file at a time give that one.
    virtual FileChoices open_files(const std::string& title, const std::vector<std::string>& filters,
                                   const std::string& initial_dir, int initial_filter = 0) {
        const FileChoice c = open_file(title, filters, initial_dir, initial_filter);
        FileChoices m;
        m.accepted = c.accepted;
        m.filter_index = c.filter_index;
        if (c.accepted) m.paths.push_back(c.path);
        return m;
    }
    virtual FileChoice choose_folder(const std::string& title, const std::string& initial_dir) = 0;
};

class Tray {
public:
    virtual ~Tray() = default;
    // False on desktops that have no system tray; balloons then go to the status bar.
    virtual bool available() const = 0;
    virtual void show_balloon(const std::string& title, const std::string& text, int milliseconds) = 0;
    // A balloon reporting a file just written: `text` as usual, plus the file's full path so the
    // user can find it. Without a path it is a plain balloon.
    virtual void show_file_balloon(const std::string& title, const std::string& text, int milliseconds,
                                   const std::string& path) {
        (void)path;
        show_balloon(title, text, milliseconds);
    }
    virtual void set_visible(bool visible) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;
};

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform integer in [0, 2^31 - 1].
    virtual std::uint32_t next() = 0;
    // Uniform in [0, 1).
    virtual double uniform() = 0;
};

// Lines the program writes to its standard output (the console trace and diagnostics).
class Console {
public:
    virtual ~Console() = default;
    virtual void write_line(const std::string& line) = 0;
};

// An open serial port. Its bytes are read on the ports' reader thread (one for all ports,
// started with the first opening) and handed to the handlers given at opening; nothing of it
// waits on the caller's thread for data. Destroying it closes the port.
class SerialConnection {
public:
    virtual ~SerialConnection() = default;
    // Drops what waits in the port's input; later bytes still arrive.
    virtual void discard_input() = 0;
};

// Called on the reader thread: bytes as they arrive, and once the port has gone (unplugged, the
// far end closed) the system's reason. No call follows `on_closed`.
struct SerialHandlers {
    std::function<void(const char* bytes, std::size_t n)> on_bytes;
    std::function<void(const std::string& reason)> on_closed;
};

struct SerialOpening {
    std::unique_ptr<SerialConnection> port;  // null when the port could not be opened
    bool refused = false;                    // another program holds the port, or no permission
    std::string error;                       // the system's words for the failure
};

// The serial ports of the machine.
class SerialPorts {
public:
    virtual ~SerialPorts() = default;
    virtual std::vector<std::string> port_names() = 0;
    // Opens `name` (a listed name or a device path) at `baud`, 8 data bits, no parity, 1 stop bit.
    virtual SerialOpening open_port(const std::string& name, int baud, SerialHandlers handlers) {
        (void)name;
        (void)baud;
        (void)handlers;
        SerialOpening o;
        o.error = "No serial port can be opened here";
        return o;
    }
};

// A byte stream to a peer: a TCP connection on the loopback address or a local socket. It is
// served by the caller's event loop: `send` queues, the handlers run on the caller's thread, and
// nothing waits for the peer. Destroying it closes the connection without a handler call.
class PeerLink {
public:
    virtual ~PeerLink() = default;
    virtual void send(const std::uint8_t* bytes, std::size_t n) = 0;
    virtual bool connected() const = 0;
};

struct PeerHandlers {
    std::function<void()> on_connected;
    std::function<void(const std::uint8_t* bytes, std::size_t n)> on_bytes;
    // The peer went away, refused the connection or sent past its end: the system's reason.
    // No handler runs afterwards.
    std::function<void(const std::string& reason)> on_closed;
};

// A listening local socket. Destroying it stops the listening; links it handed over stay theirs.
class PeerServer {
public:
    virtual ~PeerServer() = default;
};

struct PeerServerHandlers {
    // The handlers of each peer that connects, made before any of its bytes are read.
    std::function<PeerHandlers()> handlers_for_peer;
    std::function<void(std::unique_ptr<PeerLink> peer)> on_peer;
};

class Network {
public:
    virtual ~Network() = default;
    // Connects to `port` on 127.0.0.1 only.
    virtual std::unique_ptr<PeerLink> connect_loopback(int port, PeerHandlers handlers) = 0;
    // Listens on the local socket `name` in the user's own runtime folder, reachable by the same
    // user only. Nothing, with `error` set, when the name is served by another copy or the
    // socket cannot be made.
    virtual std::unique_ptr<PeerServer> listen_local(const std::string& name, PeerServerHandlers handlers,
                                                     std::string& error) {
        (void)name;
        (void)handlers;
        error = "local sockets are not available here";
        return nullptr;
    }
    // Connects to the local socket `name` of the same folder; a refusal arrives as `on_closed`.
    virtual std::unique_ptr<PeerLink> connect_local(const std::string& name, PeerHandlers handlers) {
        (void)name;
        (void)handlers;
        return nullptr;
    }
    // Where `name` lives, for peers outside the program.
    virtual std::string local_path(const std::string& name) const { return name; }
};

// A removable block device of the machine (an SD card in its reader).
struct BlockDevice {
    std::string path;   // "/dev/sdb"
    std::string model;  // as the device reports it, "" when it does not
    std::int64_t bytes = 0;
};

// The removable block devices of the machine, for the choice of a card.
class BlockDevices {
public:
    virtual ~BlockDevices() = default;
    virtual std::vector<BlockDevice> removable() = 0;
};

// The sound output (wave-out). Playing never blocks the caller: the samples are handed over and
// play while the window runs.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Starts playing signed 16-bit `samples` (interleaved, `channels` per frame) at `rate` frames
    // per second, in place of anything playing. An empty text when it plays; otherwise why not
    // (no output device, a rate the device refuses).
    virtual std::string play(std::vector<std::int16_t> samples, int channels, int rate) = 0;
    virtual void stop() = 0;
    virtual bool playing() const = 0;
};

// What one utterance was taken for: a phrase of the recogniser's list (as written there), or
// speech it rejected.
struct HeardSpeech {
    bool rejected = true;
    std::string phrase;
    double confidence = 0.0;  // 0 .. 1
};

// Listening for spoken phrases; destroying it stops the listening, and no handler runs afterwards.
class SpeechInput {
public:
    virtual ~SpeechInput() = default;
};

struct SpeechOpening {
    std::unique_ptr<SpeechInput> input;  // null when nothing listens
    std::string error;                   // why not (no microphone, no speech model)
};

// Spoken commands: a recogniser of fixed phrases on the default microphone, decoding off the
// caller's thread, and a voice that answers aloud.
class Speech {
public:
    virtual ~Speech() = default;
    // Starts listening for `phrases`; `heard` runs on the caller's thread once per utterance.
    virtual SpeechOpening listen(const std::vector<std::string>& phrases,
                                 std::function<void(const HeardSpeech&)> heard) = 0;
    // Says `text` without waiting for the end. Empty when a voice speaks it; otherwise why not.
    virtual std::string say(const std::string& text) = 0;
};

// The desktop facilities one workbench uses. The workbench does not own them.
struct Platform {
    Prompts* prompts = nullptr;
    FileChooser* files = nullptr;
    Tray* tray = nullptr;
    Clock* clock = nullptr;
    RandomSource* random = nullptr;
    Console* console = nullptr;
    SerialPorts* serial = nullptr;  // may be null: no ports
    BlockDevices* block_devices = nullptr;  // may be null: no removable devices listed
    AudioOutput* audio = nullptr;   // may be null: no sound output
    Network* network = nullptr;     // may be null: no links to peers
    Speech* speech = nullptr;       // may be null: no spoken commands
};

}  // namespace vekt
