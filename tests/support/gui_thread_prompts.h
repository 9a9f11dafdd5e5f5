#pragma once
// Prompts that record like the scripted fake and count those shown off the GUI thread (the thread
// that made them): a worker must hand every message and question to the window.
#include <string>
#include <thread>

#include "platform/fake/fake_platform.h"

namespace vekt::testing {

class GuiThreadPrompts : public ScriptedPrompts {
public:
    std::thread::id gui = std::this_thread::get_id();
    int off_thread = 0;
    void message(const std::string& text, const std::string& caption, MessageIcon icon) override {
        if (std::this_thread::get_id() != gui) ++off_thread;
        ScriptedPrompts::message(text, caption, icon);
    }
    Answer ask_yes_no(const std::string& text, const std::string& caption, MessageIcon icon) override {
        if (std::this_thread::get_id() != gui) ++off_thread;
        return ScriptedPrompts::ask_yes_no(text, caption, icon);
    }
};

}  // namespace vekt::testing
