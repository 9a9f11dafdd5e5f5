#pragma once
// Desktop-independent implementations of the clock, random numbers and the console.
#include <random>

#include "platform/platform.h"

namespace vekt {

class SystemClock : public Clock {
public:
    std::chrono::system_clock::time_point now() const override;
};

class SystemRandom : public RandomSource {
public:
    SystemRandom();
    std::uint32_t next() override;
    double uniform() override;

private:
    std::mt19937 gen_;
};

class StdoutConsole : public Console {
public:
    void write_line(const std::string& line) override;
};

}  // namespace vekt
