// The questions of a pass on a worker thread are asked by the window thread: each is asked once,
// however often the window serves before the pass has picked up its answer, and each answer
// reaches the question it answers.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/load/handed_prompts.h"
#include "platform/fake/fake_platform.h"

namespace vekt {
namespace {

TEST(HandedPrompts, EachQuestionIsAskedOnceAndItsAnswerReachesThePass) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        HandedPrompts handed;
        ScriptedPrompts window;
        window.answers = {Answer::No, Answer::Yes};  // then No to any question asked again
        std::atomic<bool> done{false};
        Answer first = Answer::Yes, second = Answer::No;
        std::thread pass([&] {
            first = handed.ask_yes_no("First question?", "Pass", MessageIcon::Question);
            handed.message("Between the questions.", "Pass", MessageIcon::Information);
            second = handed.ask_yes_no("Second question?", "Pass", MessageIcon::Question);
            done = true;
        });
        // The window serves as fast as it can: many serves come between an answer and the
        // moment the pass wakes up to take it.
        while (!done) handed.serve(window, nullptr);
        pass.join();
        std::vector<std::string> texts;
        for (const ScriptedPrompts::Shown& s : window.shown) texts.push_back(s.text);
        EXPECT_EQ(texts, (std::vector<std::string>{"First question?", "Between the questions.", "Second question?"}));
        EXPECT_EQ(first, Answer::No);
        EXPECT_EQ(second, Answer::Yes);
    }
}

}  // namespace
}  // namespace vekt
