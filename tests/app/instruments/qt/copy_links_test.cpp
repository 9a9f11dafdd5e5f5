// Links between running copies over local sockets, as a user makes them: "Transmit data" and
// "Live" send the visible window to a listener process started here (a Python program speaking
// the handshake over the socket), and a second copy ticked as a client follows the first copy's
// window when the first is turned with the wheel. The records are checked against the loaded
// channels read here; a peer that goes away is reported once and the copy keeps running.
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/common/workbench.h"
#include "app/instruments/instruments_state.h"
#include "app/instruments/link_actions.h"
#include "app/load/load_pipeline.h"
#include "app/view/view_input.h"
#include "export/link_exchange.h"
#include "platform/qt/qt_platform.h"
#include "support/page_hand.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "vis/interaction_state.h"

namespace vekt::testing {
namespace {

// Connects to the socket, answers the handshake (a wrong reply first, which the sender must
// answer with its word again), and appends each message (header, echo back, records) to `out`.
constexpr const char* listener_script = R"(
import os, socket, struct, sys
path, out = sys.argv[1], sys.argv[2]
s = socket.socket(socket.AF_UNIX)
s.connect(path)
open(out + '.connected', 'w').close()
def exact(n):
    b = b''
    while len(b) < n:
        c = s.recv(n - len(b))
        if not c:
            sys.exit(0)
        b += c
    return b
got = b''
first = True
while True:
    word = struct.unpack('<i', exact(4))[0]
    if word != 65:
        continue
    if first:
        first = False
        s.sendall(struct.pack('<i', 0))
        assert struct.unpack('<i', exact(4))[0] == 65
    s.sendall(struct.pack('<i', 67))
    header = exact(16)
    n, offset, diff, only = struct.unpack('<4i', header)
    s.sendall(struct.pack('<i', n))
    echo = exact(4)
    body = exact(80 * (1 if only else n))
    got += header + echo + body
    with open(out + '.tmp', 'wb') as f:
        f.write(got)
    os.replace(out + '.tmp', out)
)";

struct Message {
    std::int32_t count, offset, differentials, only, echo;
    std::vector<std::array<double, 10>> records;
};

std::vector<Message> messages_in(const std::string& bytes) {
    std::vector<Message> out;
    std::size_t at = 0;
    auto i32 = [&](std::size_t p) {
        std::int32_t v;
        std::memcpy(&v, bytes.data() + p, 4);
        return v;
    };
    while (at + 20 <= bytes.size()) {
        Message m{i32(at), i32(at + 4), i32(at + 8), i32(at + 12), i32(at + 16), {}};
        at += 20;
        const std::size_t k = m.only ? 1 : static_cast<std::size_t>(m.count);
        for (std::size_t r = 0; r < k && at + 80 <= bytes.size(); ++r, at += 80) {
            std::array<double, 10> d;
            std::memcpy(d.data(), bytes.data() + at, 80);
            m.records.push_back(d);
        }
        out.push_back(m);
    }
    return out;
}

// The record of sample i as the layout gives it, without a dead-reckoned track.
std::array<double, 10> expected_record(const Workbench& wb, std::int64_t i) {
    const ChannelStore& s = wb.store;
    return {999.0, 999.0, 0.0, s.at(67, i) / 500.0, s.at(68, i) / 500.0, s.at(69, i) / 4096.0,
            s.at(9, i) / 4096.0, s.at(6, i) / 10000.0, s.at(7, i) / 1000000.0, static_cast<double>(s.at(87, i))};
}

// A private runtime folder for the sockets, as the desktop session gives one.
std::string runtime_folder(TempDir& dir) {
    const std::filesystem::path run = dir.file("run");
    std::filesystem::create_directories(run);
    std::filesystem::permissions(run, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(run.string()));
    return run.string();
}

void tick(Workbench& wb, const char* name, bool on) {
    wb.controls.set_checked(name, on);
    const auto& d = wb.controls.table().at(name);
    if (d.on_change) d.on_change(wb);
}

void wheel(Workbench& wb, double at, int notches) {
    constexpr int W = 1150, H = 600;
    PointerInput in;
    in.W = W, in.H = H;
    in.px = static_cast<int>(W * at), in.py = H / 3;
    panel1_MouseMove(wb, in);
    for (int k = 0; k < std::abs(notches); ++k) panel1_MouseWheel(wb, in, notches > 0 ? 120 : -120, 3);
}

// The loop of each copy served while the sockets' events are read, until `done`.
template <class F>
bool serve_until(std::initializer_list<Workbench*> copies, F done, int ms = 60000) {
    return wait_for(
        [&] {
            for (Workbench* wb : copies) {
                ++wb->requests.redraw_screen;
                run_pipeline(*wb, 2);
            }
            return done();
        },
        ms);
}

TEST(CopyLinks, TransmitAndLiveSendTheVisibleWindowToAListener) {
    if (QStandardPaths::findExecutable("python3").isEmpty()) GTEST_SKIP() << "python3 is not installed";
    TempDir dir;
    runtime_folder(dir);
    TestBench t;
    Workbench& wb = t.wb;
    QtNetwork network;
    wb.platform.network = &network;
    ASSERT_TRUE(load_example_recording(t));
    wheel(wb, 0.4, 6);  // a narrower window
    const TraceWindow& w = wb.traces.window;
    const std::int64_t L = w.Left_extreme_value, R = w.Right_extreme_value;
    ASSERT_GT(R - L + 1, 10);
    ASSERT_LT(R - L + 1, wb.store.target_events);

    // Pressed before any listener: the message waits for one.
    press(wb, "transmit_data_button");
    const std::string path = network.local_path(copy_data_socket);
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    const std::string out = dir.file("received");
    QProcess listener;
    listener.start("python3", {"-c", listener_script, QString::fromStdString(path), QString::fromStdString(out)});
    ASSERT_TRUE(listener.waitForStarted());
    ASSERT_TRUE(serve_until({&wb}, [&] { return messages_in(read_text_file(out)).size() == 1; }));
    {
        const Message m = messages_in(read_text_file(out))[0];
        EXPECT_EQ(m.count, R - L + 1);
        EXPECT_EQ(m.echo, m.count);
        EXPECT_EQ(m.offset, w.values_slider_value);
        EXPECT_EQ(m.differentials, 0);
        EXPECT_EQ(m.only, 0);
        ASSERT_EQ(static_cast<std::int64_t>(m.records.size()), R - L + 1);
        for (std::int64_t i = L; i <= R; ++i) ASSERT_EQ(m.records[static_cast<std::size_t>(i - L)], expected_record(wb, i)) << i;
    }

    // "Live": the window is sent when it changes; the white line alone sends its one sample.
    tick(wb, "transmit_live_cb", true);
    ASSERT_TRUE(serve_until({&wb}, [&] { return messages_in(read_text_file(out)).size() == 2; }));
    wb.controls.set_value("values_slider", 37);
    if (const auto& d = wb.controls.table().at("values_slider"); d.on_change) d.on_change(wb);
    ASSERT_TRUE(serve_until({&wb}, [&] { return messages_in(read_text_file(out)).size() == 3; }));
    {
        const Message m = messages_in(read_text_file(out))[2];
        EXPECT_EQ(m.only, 1);
        EXPECT_EQ(m.offset, w.values_slider_value);
        EXPECT_GT(w.values_slider_value, 0);
        ASSERT_EQ(m.records.size(), 1u);
        EXPECT_EQ(m.records[0], expected_record(wb, L + w.values_slider_value));
    }

    // The listener goes away: said once, the copy keeps running, a new press waits again.
    const std::size_t before = t.fakes.prompts.shown.size();
    listener.kill();
    listener.waitForFinished();
    ASSERT_TRUE(serve_until({&wb}, [&] { return t.fakes.prompts.shown.size() > before; }));
    EXPECT_NE(t.fakes.prompts.last_text().find("has gone"), std::string::npos) << t.fakes.prompts.last_text();
    serve_until({&wb}, [] { return false; }, 300);
    EXPECT_EQ(t.fakes.prompts.shown.size(), before + 1);
    EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
    EXPECT_FALSE(instruments(wb).copies.data_peer);
}

TEST(CopyLinks, ASecondCopyFollowsTheFirstCopysWindow) {
    TempDir dir;
    runtime_folder(dir);
    TestBench a, b;
    QtNetwork network_a, network_b;
    a.wb.platform.network = &network_a;
    b.wb.platform.network = &network_b;
    ASSERT_TRUE(load_example_recording(a));
    ASSERT_TRUE(load_example_recording(b));

    // No primary copy yet: the client says so and stays off.
    enter(b.wb, "textBox19", "2");
    tick(b.wb, "vekt_client", true);
    ASSERT_TRUE(serve_until({&b.wb}, [&] { return !b.wb.controls.checked("vekt_client"); }));
    EXPECT_NE(b.fakes.prompts.last_text().find("Error linking to server"), std::string::npos) << b.fakes.prompts.last_text();

    // A seat number outside 1..4 is refused.
    enter(b.wb, "textBox19", "7");
    tick(b.wb, "vekt_client", true);
    EXPECT_FALSE(b.wb.controls.checked("vekt_client"));
    EXPECT_NE(b.fakes.prompts.last_text().find("1 to 4"), std::string::npos);

    tick(a.wb, "vekt_primary_server", true);
    ASSERT_TRUE(a.wb.controls.checked("vekt_primary_server"));
    enter(b.wb, "textBox19", "2");
    tick(b.wb, "vekt_client", true);
    const TraceWindow& wa = a.wb.traces.window;
    const TraceWindow& wb_ = b.wb.traces.window;
    // The follower takes the primary's window on connecting, and again after each wheel turn.
    ASSERT_TRUE(serve_until({&a.wb, &b.wb}, [&] { return instruments(b.wb).copies.limits_applied >= 0 &&
                                                         wb_.Left_extreme_value == wa.Left_extreme_value &&
                                                         wb_.Right_extreme_value == wa.Right_extreme_value; }));
    for (double at : {0.3, 0.7, 0.5}) {
        wheel(a.wb, at, 4);
        ASSERT_TRUE(serve_until({&a.wb, &b.wb}, [&] {
            return wb_.Left_extreme_value == wa.Left_extreme_value && wb_.Right_extreme_value == wa.Right_extreme_value;
        })) << "primary " << wa.Left_extreme_value << ".." << wa.Right_extreme_value << ", follower "
            << wb_.Left_extreme_value << ".." << wb_.Right_extreme_value;
    }
    EXPECT_LT(wa.Right_extreme_value - wa.Left_extreme_value + 1, a.wb.store.target_events);
    EXPECT_GE(instruments(b.wb).copies.limits_applied, 3);

    // The primary stops serving: the follower says so once and lets go.
    const std::size_t before = b.fakes.prompts.shown.size();
    tick(a.wb, "vekt_primary_server", false);
    ASSERT_TRUE(serve_until({&a.wb, &b.wb}, [&] { return b.fakes.prompts.shown.size() > before; }));
    EXPECT_NE(b.fakes.prompts.last_text().find("The copy followed has gone"), std::string::npos) << b.fakes.prompts.last_text();
    EXPECT_FALSE(b.wb.controls.checked("vekt_client"));
    EXPECT_EQ(b.wb.loop.phase, LoopPhase::Running);
}

// A listener that never reads and floods the socket with words other than 67, each of which the
// sender answers with its 65: it is dropped once what waits for it would pass the limit, said on
// the console, and the bytes held for it never grow past the limit. The peer runs on
// its own thread and stops after 16 MB, 30 s, or when the socket is closed under it.
TEST(CopyLinks, AListenerThatFloodsAndNeverReadsIsDropped) {
    TempDir dir;
    runtime_folder(dir);
    TestBench t;
    Workbench& wb = t.wb;
    QtNetwork network;
    wb.platform.network = &network;
    ASSERT_TRUE(load_example_recording(t));
    press(wb, "transmit_data_button");  // waits for a listener
    const std::string path = network.local_path(copy_data_socket);
    ASSERT_LT(path.size(), sizeof(sockaddr_un{}.sun_path));

    constexpr std::int64_t flood_bytes = std::int64_t{16} << 20;
    std::atomic<bool> connected{false}, broken{false}, finished{false}, release{false};
    std::atomic<std::int64_t> written{0};
    std::thread peer([&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path, path.c_str(), path.size());
        if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
            connected = true;
            timeval tv{0, 200000};  // a blocked write gives up after 0.2 s and looks at the clock
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
            const std::vector<std::uint8_t> zeros(64 * 1024, 0);  // the word 0, again and again
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (written < flood_bytes && std::chrono::steady_clock::now() < until) {
                const ssize_t n = ::send(fd, zeros.data(), zeros.size(), MSG_NOSIGNAL);
                if (n > 0) {
                    written += n;
                } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    broken = true;
                    break;
                }
            }
        }
        finished = true;
        // Still never reading: the socket stays open until the test ends.
        while (!release && !broken) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (fd >= 0) ::close(fd);
    });
    struct Join {
        std::thread& th;
        std::atomic<bool>& release;
        ~Join() {
            release = true;
            th.join();
        }
    } join{peer, release};

    const std::string said = "The listener of this copy's samples has gone";
    const auto on_console = [&] {
        const auto& lines = t.fakes.console.lines;
        return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(said, 0) == 0; }) !=
               lines.end();
    };
    std::int64_t finished_at_pass = -1;
    const bool dropped = serve_until(
        {&wb},
        [&] {
            const CopyLinksState& c = instruments(wb).copies;
            if (finished && finished_at_pass < 0) finished_at_pass = wb.loop.passes;
            // Once the peer has written all it will, a few more passes show whether it was dropped.
            if (finished_at_pass >= 0 && wb.loop.passes > finished_at_pass + 200) return true;
            return connected && !c.data_peer && on_console();
        },
        60000);
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(connected);
    EXPECT_FALSE(instruments(wb).copies.data_peer) << "still held after " << written << " bytes";
    EXPECT_TRUE(on_console());
    // An answer that would take what waits past the limit drops the peer instead.
    EXPECT_GT(network.most_queued(), 0u);
    EXPECT_LE(network.most_queued(), QtNetwork::peer_queue_limit) << "bytes held for the peer";
    EXPECT_LT(written.load(), flood_bytes) << "the peer was never cut off";
    EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
    // The copy keeps serving: a new press waits for the next listener.
    press(wb, "transmit_data_button");
    EXPECT_TRUE(instruments(wb).copies.data_waiting);
}

// The handshake ends of the exchange, fed in pieces and with nonsense.
TEST(CopyLinkExchange, SenderRepeatsItsWordAndSendsTheBodyOnlyAfterTheRightEcho) {
    auto word = [](std::int32_t v) {
        std::vector<std::uint8_t> b(4);
        std::memcpy(b.data(), &v, 4);
        return b;
    };
    auto cat = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
        std::vector<std::uint8_t> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const std::vector<std::uint8_t> head{1, 2, 3}, body{9, 9};
    LinkSender s;
    EXPECT_EQ(s.start(head, 5, body), word(65));
    EXPECT_EQ(s.feed(word(12)), word(65));            // not 67: the word again
    const auto ack = word(67);
    EXPECT_TRUE(s.feed({ack.data(), 2}).empty());     // half a word waits
    EXPECT_EQ(s.feed({ack.data() + 2, 2}), head);
    EXPECT_EQ(s.feed(word(5)), cat({word(5), body}));
    EXPECT_TRUE(s.idle());
    EXPECT_EQ(s.completed(), 1);
    // A wrong echo ends the exchange with nothing sent; the newest waiting message follows.
    EXPECT_EQ(s.start(head, 5, body), word(65));
    EXPECT_TRUE(s.start({7}, 1, {8}).empty());
    EXPECT_EQ(s.feed(word(67)), head);
    EXPECT_EQ(s.feed(word(4)), word(65));
    EXPECT_EQ(s.refused(), 1);
    EXPECT_EQ(s.feed(word(67)), std::vector<std::uint8_t>{7});
    EXPECT_EQ(s.feed(word(1)), cat({word(1), {8}}));

    // The receiving end: stray words ignored, a count out of range dropped, limits delivered.
    LimitsReceiver r(16);
    EXPECT_TRUE(r.feed(word(3)).empty());
    EXPECT_EQ(r.feed(word(65)), word(67));
    EXPECT_TRUE(r.feed(word(1000)).empty());
    EXPECT_FALSE(r.take());
    EXPECT_EQ(r.feed(word(65)), word(67));
    EXPECT_EQ(r.feed(word(2)), word(2));
    const auto rest = cat({word(2), word(100), word(250)});
    for (std::uint8_t byte : rest) r.feed({&byte, 1});
    const auto limits = r.take();
    ASSERT_TRUE(limits);
    EXPECT_EQ(*limits, (std::vector<std::int32_t>{100, 250}));
    EXPECT_GE(r.words_ignored(), 2);
}

}  // namespace
}  // namespace vekt::testing
