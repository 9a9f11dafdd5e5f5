/*
 * Backs time, random draws from one generator seeded at construction, and console lines flushed at
 * once.
 */
#include "platform/system_services.h"

#include <cstdio>

namespace vekt {

std::chrono::system_clock::time_point SystemClock::now() const { return std::chrono::system_clock::now(); }

SystemRandom::SystemRandom() : gen_(std::random_device{}()) {}
// Clearing the top bit keeps draws within 0 to 2147483647.
std::uint32_t SystemRandom::next() { return gen_() & 0x7fffffffu; }
double SystemRandom::uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(gen_); }

void StdoutConsole::write_line(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace vekt
