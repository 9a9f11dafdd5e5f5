#pragma once
// The prompts and console a pass on a worker thread talks to: its messages and questions wait
// for the window thread to show them, its console lines are written there in order.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vekt {

// A message or question waits until the window thread has shown it (`serve`); console lines are
// kept in order and written there too.
class HandedPrompts final : public Prompts, public Console {
public:
    void message(const std::string& text, const std::string& caption, MessageIcon icon) override {
        ask(Question{false, text, caption, icon});
    }
    Answer ask_yes_no(const std::string& text, const std::string& caption, MessageIcon icon) override {
        return ask(Question{true, text, caption, icon});
    }
    void write_line(const std::string& line) override {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        }
        poke_now();
    }

    // Window thread: writes the waiting lines and asks the waiting question through the real
    // prompts. A question already being asked (a nested event loop of its box) is left alone.
    void serve(Prompts& prompts, Console* console) {
        std::vector<std::string> lines;
        std::optional<Question> q;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            lines.swap(lines_);
            // The question is taken off the waiting list as it is asked: a serve that comes
            // before the pass has picked up the answer must not ask it again.
            if (pending_ && !asking_) {
                q = std::move(pending_);
                pending_.reset();
                asking_ = true;
            }
        }
        if (console != nullptr) {
            for (const std::string& l : lines) console->write_line(l);
        }
        if (!q) return;
        Answer a = Answer::No;
        if (q->yes_no) {
            a = prompts.ask_yes_no(q->text, q->caption, q->icon);
        } else {
            prompts.message(q->text, q->caption, q->icon);
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            answer_ = a;
            answered_ = true;
            asking_ = false;
        }
        cv_.notify_all();
    }

    void cancel() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            cancelled_ = true;
        }
        cv_.notify_all();
    }

    void set_poke(std::function<void()> p) {
        const std::lock_guard<std::mutex> lock(mutex_);
        poke_ = std::move(p);
    }

private:
    struct Question {
        bool yes_no = false;
        std::string text, caption;
        MessageIcon icon = MessageIcon::None;
    };

    Answer ask(Question q) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (cancelled_) return Answer::No;
        pending_ = std::move(q);
        answered_ = false;
        lock.unlock();
        poke_now();
        lock.lock();
        // A cancelled pass gets No and goes on to its next look at the cancel flag.
        cv_.wait(lock, [this] { return answered_ || cancelled_; });
        const Answer a = answered_ ? answer_ : Answer::No;
        pending_.reset();  // a cancelled pass's question nobody took
        answered_ = false;
        return a;
    }

    void poke_now() {
        std::function<void()> p;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            p = poke_;
        }
        if (p) p();
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::optional<Question> pending_;
    bool asking_ = false;
    bool answered_ = false;
    bool cancelled_ = false;
    Answer answer_ = Answer::No;
    std::vector<std::string> lines_;
    std::function<void()> poke_;
};

}  // namespace vekt
