// The exchange machines between copies of the program.
#include "export/link_exchange.h"

#include "export/link_messages.h"

namespace vekt {

// Only the newest message waits: a start during a running exchange replaces the one queued before
// and returns nothing to send. feed then begins it when the current exchange ends.
std::vector<std::uint8_t> LinkSender::start(std::vector<std::uint8_t> head, std::int32_t count,
                                            std::vector<std::uint8_t> body) {
    next_ = Message{std::move(head), count, std::move(body)};
    if (stage_ != Stage::Idle) return {};
    pending_.clear();
    return begin_next();
}

// Returns the opening word for the peer, or nothing when no message is queued; the stage is then
// left as it was.
std::vector<std::uint8_t> LinkSender::begin_next() {
    std::vector<std::uint8_t> out;
    if (!next_) return out;
    current_ = std::move(*next_);
    next_.reset();
    stage_ = Stage::WaitAck;
    put_int32(out, link_wait_word);
    return out;
}

// Drops the queued message and any partial word, but keeps the completed and refused counts.
void LinkSender::reset() {
    stage_ = Stage::Idle;
    next_.reset();
    pending_.clear();
}

// Input may arrive in pieces of any size; bytes short of a full four-byte word stay in pending_
// for the next call. The returned bytes are what the caller has to send.
std::vector<std::uint8_t> LinkSender::feed(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    std::size_t at = 0;
    while (pending_.size() - at >= 4 && stage_ != Stage::Idle) {
        const std::int32_t word = get_int32(pending_.data() + at);
        at += 4;
        if (stage_ == Stage::WaitAck) {
            if (word == link_ack_word) {
                out.insert(out.end(), current_.head.begin(), current_.head.end());
                stage_ = Stage::WaitEcho;
            } else {
                // Any other word makes the sender ask again, one request per word received.
                put_int32(out, link_wait_word);
            }
            continue;
        }
        // The count's echo: the body follows only a right one.
        if (word == current_.count) {
            put_int32(out, current_.count);
            out.insert(out.end(), current_.body.begin(), current_.body.end());
            ++completed_;
        } else {
            // A wrong echo ends the exchange without the body; the message is dropped, not sent
            // again.
            ++refused_;
        }
        current_ = {};
        stage_ = Stage::Idle;
        // Words after the end of an exchange belong to none: a newer message starts afresh.
        at = pending_.size();
        const std::vector<std::uint8_t> more = begin_next();
        out.insert(out.end(), more.begin(), more.end());
    }
    // While idle even a partial word is discarded, since leftover bytes would shift the word
    // boundaries of the next exchange.
    if (stage_ == Stage::Idle) at = pending_.size();
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
    return out;
}

// For three limits the input is the wait word, 3, 3 again, then 12 bytes; the replies are the
// acknowledgement and one echo of 3. The loop runs until the buffered bytes no longer complete the
// next step.
std::vector<std::uint8_t> LimitsReceiver::feed(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    std::size_t at = 0;
    for (;;) {
        if (stage_ == Stage::WaitLimits) {
            // The list is taken only once it is there in full. A count of 0 needs no bytes and
            // gives an empty list at once.
            const auto need = static_cast<std::size_t>(count_) * 4;
            if (pending_.size() - at < need) break;
            std::vector<std::int32_t> limits(static_cast<std::size_t>(count_));
            for (std::size_t k = 0; k < limits.size(); ++k) limits[k] = get_int32(pending_.data() + at + 4 * k);
            at += need;
            // A list not yet taken is replaced by the newer one.
            ready_ = std::move(limits);
            stage_ = Stage::WaitWord;
            continue;
        }
        if (pending_.size() - at < 4) break;
        const std::int32_t word = get_int32(pending_.data() + at);
        at += 4;
        switch (stage_) {
            case Stage::WaitWord:
                if (word == link_wait_word) {
                    put_int32(out, link_ack_word);
                    stage_ = Stage::WaitCount;
                } else {
                    ++ignored_;
                }
                break;
            case Stage::WaitCount:
                // A repeated 65 is answered again; a count out of range ends the message.
                if (word == link_wait_word) {
                    put_int32(out, link_ack_word);
                } else if (word < 0 || word > max_count_) {
                    ++ignored_;
                    stage_ = Stage::WaitWord;
                } else {
                    // The range check above keeps the count from 0 to max_count_, which the size
                    // calculation for the list relies on.
                    count_ = word;
                    put_int32(out, word);
                    stage_ = Stage::WaitEchoBack;
                }
                break;
            case Stage::WaitEchoBack:
                if (word == count_) {
                    stage_ = Stage::WaitLimits;
                } else {
                    ++ignored_;
                    stage_ = Stage::WaitWord;
                }
                break;
            case Stage::WaitLimits:
                break;
        }
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
    return out;
}

std::optional<std::vector<std::int32_t>> LimitsReceiver::take() {
    auto r = std::move(ready_);
    // A moved-from optional still holds a value, so without the reset the next call would return
    // an emptied list as if it were new.
    ready_.reset();
    return r;
}

}  // namespace vekt
