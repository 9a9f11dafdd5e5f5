#pragma once
// A pseudo-terminal pair made with socat for serial tests: the program opens one end as its
// serial port, the test (or a writer process it starts) writes the logger's lines into the other.
#include <QProcess>
#include <QSerialPortInfo>
#include <QThread>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/qt/qt_platform.h"
#include "support/qt_wait.h"

namespace vekt::testing {

class PtyPair {
public:
    explicit PtyPair(const std::filesystem::path& dir)
        : port_((dir / "logger_port").string()), far_((dir / "logger_far").string()) {
        socat_.start("socat", {"-d", "-d", QString::fromStdString("pty,raw,echo=0,link=" + port_),
                               QString::fromStdString("pty,raw,echo=0,link=" + far_)});
        socat_.waitForStarted();
        wait_for([&] { return std::filesystem::exists(port_) && std::filesystem::exists(far_); }, 20000);
        // The test keeps the far end open, so socat does not end when a writer process exits.
        far_fd_ = ::open(far_.c_str(), O_RDWR | O_NOCTTY);
    }
    ~PtyPair() {
        if (far_fd_ >= 0) ::close(far_fd_);
        kill();
    }
    bool ready() const { return far_fd_ >= 0; }
    const std::string& port() const { return port_; }
    int far_fd() const { return far_fd_; }
    // The port vanishes: socat ends and both terminals go.
    void kill() {
        if (socat_.state() != QProcess::NotRunning) {
            socat_.kill();
            socat_.waitForFinished(20000);
        }
    }

private:
    std::string port_, far_;
    int far_fd_ = -1;
    QProcess socat_;
};

// A writer process: writes `bytes` into `fd` in pieces of the sizes given (cycled), pausing
// between them so that the reader sees the lines split across reads, then ends.
inline pid_t start_writer(int fd, const std::string& bytes, const std::vector<std::size_t>& pieces) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    std::size_t at = 0, k = 0;
    while (at < bytes.size()) {
        std::size_t n = pieces[k++ % pieces.size()];
        if (n > bytes.size() - at) n = bytes.size() - at;
        const ssize_t w = ::write(fd, bytes.data() + at, n);
        if (w < 0) ::_exit(1);
        at += static_cast<std::size_t>(w);
        ::usleep(300);
    }
    ::_exit(0);
}

inline bool writer_succeeded(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The machine's serial ports as the system lists them, plus the test's pseudo-terminal, which
// the system does not list; opening and reading are the real ones.
class PortsWithPty : public QtSerialPorts {
public:
    explicit PortsWithPty(std::string pty) : pty_(std::move(pty)) {}
    std::vector<std::string> port_names() override {
        std::vector<std::string> n = QtSerialPorts::port_names();
        n.push_back(pty_);
        return n;
    }

private:
    std::string pty_;
};

}  // namespace vekt::testing
