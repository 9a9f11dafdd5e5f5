#pragma once
// Qt implementations of the desktop interfaces.
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QThread>
#include <QWidget>

#include <memory>

#include "platform/platform.h"

namespace vekt {

class QtPrompts : public Prompts {
public:
    explicit QtPrompts(QWidget* parent = nullptr) : parent_(parent) {}
    void set_parent(QWidget* parent) { parent_ = parent; }
    void message(const std::string& text, const std::string& caption, MessageIcon icon) override;
    Answer ask_yes_no(const std::string& text, const std::string& caption, MessageIcon icon) override;
    int choose_one(const std::string& text, const std::string& caption, const std::vector<std::string>& options,
                   const std::string& button, int initial) override;
    std::optional<Rgb> choose_colour(const std::string& caption, const Rgb& initial) override;

private:
    QPointer<QWidget> parent_;
};

class QtFileChooser : public FileChooser {
public:
    explicit QtFileChooser(QWidget* parent = nullptr) : parent_(parent) {}
    void set_parent(QWidget* parent) { parent_ = parent; }
    FileChoice open_file(const std::string& title, const std::vector<std::string>& filters,
                         const std::string& initial_dir, int initial_filter) override;
    FileChoices open_files(const std::string& title, const std::vector<std::string>& filters,
                          const std::string& initial_dir, int initial_filter) override;
    FileChoice save_file(const std::string& title, const std::vector<std::string>& filters,
                         const std::string& initial_dir) override;
    FileChoice choose_folder(const std::string& title, const std::string& initial_dir) override;

private:
    QPointer<QWidget> parent_;
};

// Serial ports through Qt Serial Port; every open port is read on one reader thread, started
// with the first opening and stopped with this object.
class QtSerialPorts : public SerialPorts {
public:
    QtSerialPorts();
    ~QtSerialPorts() override;
    std::vector<std::string> port_names() override;
    SerialOpening open_port(const std::string& name, int baud, SerialHandlers handlers) override;

private:
    std::unique_ptr<QThread> reader_;
};

// TCP links on the loopback address and local sockets through Qt Network. A link keeps at most
// `peer_queue_limit` bytes waiting for a peer that does not read: a send that would take what is
// waiting past it ends the link (its `on_closed` says why) instead of queueing. Only a send made
// while nothing waits may be larger (a whole visible window).
class QtNetwork : public Network {
public:
    static constexpr std::size_t peer_queue_limit = std::size_t{1} << 20;

    std::unique_ptr<PeerLink> connect_loopback(int port, PeerHandlers handlers) override;
    std::unique_ptr<PeerServer> listen_local(const std::string& name, PeerServerHandlers handlers,
                                             std::string& error) override;
    std::unique_ptr<PeerLink> connect_local(const std::string& name, PeerHandlers handlers) override;
    std::string local_path(const std::string& name) const override;
    // The most bytes any link made here has held at once for a peer that had not taken them.
    std::size_t most_queued() const { return *most_queued_; }

private:
    // Shared with the links, which may outlive this object; window thread only.
    std::shared_ptr<std::size_t> most_queued_ = std::make_shared<std::size_t>(0);
};

// The tray icon; where the desktop has no tray, balloons go to the status bar instead.
class QtTray : public QObject, public Tray {
    Q_OBJECT
public:
    QtTray();
    void set_status_bar(QStatusBar* bar) { status_ = bar; }
    bool available() const override;
    void show_balloon(const std::string& title, const std::string& text, int milliseconds) override;
    // The balloon names the file on a second line; the status bar keeps "<text>: <full path>"
    // until the next message, so the user can still read where the file went.
    void show_file_balloon(const std::string& title, const std::string& text, int milliseconds,
                           const std::string& path) override;
    void set_visible(bool visible) override;
    QSystemTrayIcon* icon() { return icon_; }

signals:
    void double_clicked();

private:
    QSystemTrayIcon* icon_ = nullptr;
    QMenu menu_;  // the tray icon's context menu, empty
    QPointer<QStatusBar> status_;
};

}  // namespace vekt
