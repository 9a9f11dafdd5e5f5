#pragma once
// Scripted stand-ins for the desktop, for tests and for running the core without a window.
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vekt {

class ScriptedPrompts : public Prompts {
public:
    struct Shown {
        std::string text;
        std::string caption;
        MessageIcon icon;
        bool question;
    };
    // Answers given to the next questions, in order; when empty, `default_answer` is used.
    std::deque<Answer> answers;
    Answer default_answer = Answer::No;
    std::vector<Shown> shown;

    void message(const std::string& text, const std::string& caption, MessageIcon icon) override {
        shown.push_back({text, caption, icon, false});
    }
    Answer ask_yes_no(const std::string& text, const std::string& caption, MessageIcon icon) override {
        shown.push_back({text, caption, icon, true});
        if (answers.empty()) return default_answer;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::string last_text() const { return shown.empty() ? std::string() : shown.back().text; }

    // Choices offered (kept apart from the messages and questions above), and the answers given
    // to the next ones, in order: an option index, or -1 for a window closed without a choice.
    // When `choices` is empty the preselected option is confirmed.
    struct Offered {
        std::string text, caption;
        std::vector<std::string> options;
        std::string button;
        int initial;
    };
    std::vector<Offered> offered;
    std::deque<int> choices;
    int choose_one(const std::string& text, const std::string& caption, const std::vector<std::string>& options,
                   const std::string& button, int initial) override {
        offered.push_back({text, caption, options, button, initial});
        if (choices.empty()) return initial;
        const int k = choices.front();
        choices.pop_front();
        return k;
    }

    // Colours the picker returns, in order (nothing: closed without choosing); when empty the
    // picker is closed without choosing. Each request is noted with its starting colour.
    struct ColourAsked {
        std::string caption;
        Rgb initial;
    };
    std::vector<ColourAsked> colours_asked;
    std::deque<std::optional<Rgb>> colours;
    std::optional<Rgb> choose_colour(const std::string& caption, const Rgb& initial) override {
        colours_asked.push_back({caption, initial});
        if (colours.empty()) return std::nullopt;
        std::optional<Rgb> c = colours.front();
        colours.pop_front();
        return c;
    }
};

class ScriptedFileChooser : public FileChooser {
public:
    std::deque<FileChoice> choices;  // returned in order; a cancelled choice when empty
    struct Asked {
        std::string title;
        std::vector<std::string> filters;
        std::string initial_dir;
    };
    std::vector<Asked> asked;

    FileChoice open_file(const std::string& title, const std::vector<std::string>& filters,
                         const std::string& initial_dir, int) override {
        return take(title, filters, initial_dir);
    }
    FileChoice save_file(const std::string& title, const std::vector<std::string>& filters,
                         const std::string& initial_dir) override {
        return take(title, filters, initial_dir);
    }
    FileChoice choose_folder(const std::string& title, const std::string& initial_dir) override {
        return take(title, {}, initial_dir);
    }
    // Choices of several files, in order; when empty, a choice of several files takes the next
    // entry of `choices` as a choice of that one file.
    std::deque<FileChoices> multiple;
    FileChoices open_files(const std::string& title, const std::vector<std::string>& filters,
                           const std::string& initial_dir, int initial_filter) override {
        if (multiple.empty()) return FileChooser::open_files(title, filters, initial_dir, initial_filter);
        asked.push_back({title, filters, initial_dir});
        FileChoices c = multiple.front();
        multiple.pop_front();
        return c;
    }

private:
    FileChoice take(const std::string& title, const std::vector<std::string>& filters,
                    const std::string& initial_dir) {
        asked.push_back({title, filters, initial_dir});
        if (choices.empty()) return {};
        FileChoice c = choices.front();
        choices.pop_front();
        return c;
    }
};

class RecordingTray : public Tray {
public:
    bool has_tray = true;
    bool visible = true;
    struct Balloon {
        std::string title, text;
        int ms;
        std::string path;  // the file a "files created" balloon names
    };
    std::vector<Balloon> balloons;
    bool available() const override { return has_tray; }
    void show_balloon(const std::string& title, const std::string& text, int ms) override {
        balloons.push_back({title, text, ms, {}});
    }
    void show_file_balloon(const std::string& title, const std::string& text, int ms, const std::string& path) override {
        balloons.push_back({title, text, ms, path});
    }
    void set_visible(bool v) override { visible = v; }
};

class FixedClock : public Clock {
public:
    std::chrono::system_clock::time_point t{};
    std::chrono::system_clock::time_point now() const override { return t; }
};

class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(unsigned seed = 12345) : gen_(seed) {}
    std::uint32_t next() override { return gen_() & 0x7fffffffu; }
    double uniform() override { return std::uniform_real_distribution<double>(0.0, 1.0)(gen_); }

private:
    std::mt19937 gen_;
};

class CapturedConsole : public Console {
public:
    std::vector<std::string> lines;
    void write_line(const std::string& line) override { lines.push_back(line); }
};

class ListedSerialPorts : public SerialPorts {
public:
    std::vector<std::string> names;
    std::vector<std::string> port_names() override { return names; }
};

class ListedBlockDevices : public BlockDevices {
public:
    std::vector<BlockDevice> devices;
    std::vector<BlockDevice> removable() override { return devices; }
};

// A sound output that keeps what it was asked to play; `device` false answers as a machine
// without an output device does.
class RecordingAudio : public AudioOutput {
public:
    struct Played {
        std::vector<std::int16_t> samples;
        int channels = 0;
        int rate = 0;
    };
    bool device = true;
    bool is_playing = false;
    int stops = 0;
    std::vector<Played> played;
    std::string play(std::vector<std::int16_t> samples, int channels, int rate) override {
        if (!device) return "No audio output device";
        played.push_back({std::move(samples), channels, rate});
        is_playing = true;
        return {};
    }
    void stop() override {
        ++stops;
        is_playing = false;
    }
    bool playing() const override { return is_playing; }
};

// All fakes in one bundle, wired into a Platform.
struct FakePlatform {
    ScriptedPrompts prompts;
    ScriptedFileChooser files;
    RecordingTray tray;
    FixedClock clock;
    SeededRandom random;
    CapturedConsole console;
    ListedSerialPorts serial;
    ListedBlockDevices block_devices;
    RecordingAudio audio;
    Platform platform() {
        return Platform{&prompts, &files, &tray, &clock, &random, &console, &serial, &block_devices, &audio};
    }
};

}  // namespace vekt
