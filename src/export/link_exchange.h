#pragma once
// The two ends of an exchange between copies of the program, as byte-in, bytes-out machines
// with no waiting of their own: the caller hands over what the peer sent and writes out what
// comes back.
//
// The sending end (the samples of the visible window, or the limits of a primary copy) writes
// the word 65 and repeats it for every other reply until the peer answers 67; then it writes its
// head (the 16-byte header, or the limits' count) and reads one int32: when it equals the
// expected count it writes that count back and then the body, otherwise the exchange ends with
// nothing sent. The receiving end of the limits reads words until a 65, answers 67, echoes the
// count, reads the echo back and then count int32 limits.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vekt {

class LinkSender {
public:
    // The exchange to make: its head, the count the peer must echo, and the body after it.
    // Starting while one is under way keeps only the newest to follow it. Returns the bytes to
    // write now.
    std::vector<std::uint8_t> start(std::vector<std::uint8_t> head, std::int32_t count, std::vector<std::uint8_t> body);
    // The peer's bytes; returns the bytes to write in answer.
    std::vector<std::uint8_t> feed(std::span<const std::uint8_t> bytes);
    bool idle() const { return stage_ == Stage::Idle; }
    std::int64_t completed() const { return completed_; }  // exchanges whose body was written
    std::int64_t refused() const { return refused_; }      // exchanges ended by a wrong echo
    // A new peer: whatever was under way is dropped.
    void reset();

private:
    enum class Stage { Idle, WaitAck, WaitEcho };
    struct Message {
        std::vector<std::uint8_t> head;
        std::int32_t count = 0;
        std::vector<std::uint8_t> body;
    };
    std::vector<std::uint8_t> begin_next();
    Stage stage_ = Stage::Idle;
    Message current_;
    std::optional<Message> next_;
    std::vector<std::uint8_t> pending_;  // a reply word not yet whole
    std::int64_t completed_ = 0, refused_ = 0;
};

class LimitsReceiver {
public:
    explicit LimitsReceiver(std::int32_t max_count = 1024) : max_count_(max_count) {}
    // The peer's bytes; returns the bytes to write in answer. Completed limits are kept in
    // `take()` (only the newest).
    std::vector<std::uint8_t> feed(std::span<const std::uint8_t> bytes);
    std::optional<std::vector<std::int32_t>> take();
    std::int64_t words_ignored() const { return ignored_; }

private:
    enum class Stage { WaitWord, WaitCount, WaitEchoBack, WaitLimits };
    Stage stage_ = Stage::WaitWord;
    std::int32_t max_count_;
    std::int32_t count_ = 0;
    std::vector<std::uint8_t> pending_;
    std::optional<std::vector<std::int32_t>> ready_;
    std::int64_t ignored_ = 0;
};

}  // namespace vekt
