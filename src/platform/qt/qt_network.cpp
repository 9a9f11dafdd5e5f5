// Links to peers through Qt Network, served by the window's event loop: connecting, writing and
// reading never wait. TCP links go to the loopback address only; local sockets live in the
// user's own runtime folder and accept the same user only.
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTcpSocket>

#include <algorithm>
#include <memory>

#include "platform/qt/qt_platform.h"

namespace vekt {
namespace {

bool is_connected(const QTcpSocket& s) { return s.state() == QAbstractSocket::ConnectedState; }
bool is_connected(const QLocalSocket& s) { return s.state() == QLocalSocket::ConnectedState; }

// One link over a TCP or local socket it owns.
template <class Socket>
class QtPeerLink : public PeerLink {
public:
    QtPeerLink(std::unique_ptr<Socket> socket, PeerHandlers h, std::shared_ptr<std::size_t> most_queued)
        : handlers_(std::move(h)), socket_(std::move(socket)), most_queued_(std::move(most_queued)) {
        Socket* s = socket_.get();
        QObject::connect(s, &Socket::connected, s, [this] {
            if (handlers_.on_connected) handlers_.on_connected();
        });
        QObject::connect(s, &Socket::readyRead, s, [this] { read_all(); });
        QObject::connect(s, &Socket::errorOccurred, s, [this] { end(socket_->errorString()); });
        QObject::connect(s, &Socket::disconnected, s, [this] { end("the peer closed the connection"); });
    }
    ~QtPeerLink() override {
        ended_ = true;
        socket_->disconnect();
        socket_->abort();
    }
    void send(const std::uint8_t* bytes, std::size_t n) override {
        if (ended_ || !is_connected(*socket_) || n == 0) return;
        // A peer that takes nothing (and may go on sending) would grow the buffer without end:
        // past the limit it is dropped. The socket is closed once this call has returned, as this
        // may run inside the socket's own signal (the call goes with the socket if the handler
        // destroys the link first).
        const std::size_t waiting = queued();
        if (waiting > 0 && n > QtNetwork::peer_queue_limit - std::min(waiting, QtNetwork::peer_queue_limit)) {
            QMetaObject::invokeMethod(socket_.get(), [s = socket_.get()] { s->abort(); }, Qt::QueuedConnection);
            end(QString("it took none of the last %1 bytes sent to it and is dropped").arg(static_cast<qulonglong>(waiting)));
            return;
        }
        socket_->write(reinterpret_cast<const char*>(bytes), static_cast<qint64>(n));
        *most_queued_ = std::max(*most_queued_, queued());
    }
    bool connected() const override { return !ended_ && is_connected(*socket_); }
    // Bytes written that the socket still holds (the system's own buffer not counted).
    std::size_t queued() const { return static_cast<std::size_t>(std::max<qint64>(socket_->bytesToWrite(), 0)); }
    // Bytes that arrived before the link was handed over.
    void read_all() {
        if (ended_) return;
        const QByteArray b = socket_->readAll();
        if (!b.isEmpty() && handlers_.on_bytes)
            handlers_.on_bytes(reinterpret_cast<const std::uint8_t*>(b.constData()), static_cast<std::size_t>(b.size()));
    }

private:
    void end(const QString& reason) {
        if (ended_) return;
        ended_ = true;
        // The handler may destroy this link: nothing of it is used afterwards.
        auto h = handlers_.on_closed;
        if (h) h(reason.toStdString());
    }

    PeerHandlers handlers_;
    std::unique_ptr<Socket> socket_;
    std::shared_ptr<std::size_t> most_queued_;
    bool ended_ = false;
};

class QtPeerServer : public PeerServer {
public:
    QtPeerServer(PeerServerHandlers h, std::shared_ptr<std::size_t> most_queued)
        : handlers_(std::move(h)), most_queued_(std::move(most_queued)) {
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] {
            while (QLocalSocket* s = server_.nextPendingConnection()) {
                s->setParent(nullptr);
                auto link = std::make_unique<QtPeerLink<QLocalSocket>>(
                    std::unique_ptr<QLocalSocket>(s), handlers_.handlers_for_peer ? handlers_.handlers_for_peer() : PeerHandlers{},
                    most_queued_);
                // Bytes already taken in are read once the link has its owner (the call is
                // dropped with the socket if the owner refuses the peer).
                auto* raw = link.get();
                if (s->bytesAvailable() > 0) QMetaObject::invokeMethod(s, [raw] { raw->read_all(); }, Qt::QueuedConnection);
                if (handlers_.on_peer) handlers_.on_peer(std::move(link));
            }
        });
    }
    ~QtPeerServer() override { server_.close(); }
    bool listen(const QString& path, std::string& error) {
        if (server_.listen(path)) return true;
        if (server_.serverError() == QAbstractSocket::AddressInUseError) {
            // A socket file left by a copy that ended without closing it is replaced; one another
            // running copy answers on is not.
            QLocalSocket probe;
            probe.connectToServer(path);
            if (probe.waitForConnected(200)) {
                probe.abort();
                error = "another copy of the program serves it";
                return false;
            }
            QLocalServer::removeServer(path);
            if (server_.listen(path)) return true;
        }
        error = server_.errorString().toStdString();
        return false;
    }

private:
    PeerServerHandlers handlers_;
    std::shared_ptr<std::size_t> most_queued_;
    QLocalServer server_;
};

QString runtime_folder() {
    // $XDG_RUNTIME_DIR (or Qt's own private fallback) is the user's alone.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir;
}

}  // namespace

std::unique_ptr<PeerLink> QtNetwork::connect_loopback(int port, PeerHandlers handlers) {
    auto s = std::make_unique<QTcpSocket>();
    QTcpSocket* raw = s.get();
    auto link = std::make_unique<QtPeerLink<QTcpSocket>>(std::move(s), std::move(handlers), most_queued_);
    raw->connectToHost(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(port));
    return link;
}

std::string QtNetwork::local_path(const std::string& name) const {
    return (runtime_folder() + "/vekt-" + QString::fromStdString(name)).toStdString();
}

std::unique_ptr<PeerServer> QtNetwork::listen_local(const std::string& name, PeerServerHandlers handlers,
                                                    std::string& error) {
    auto server = std::make_unique<QtPeerServer>(std::move(handlers), most_queued_);
    if (!server->listen(QString::fromStdString(local_path(name)), error)) return nullptr;
    return server;
}

std::unique_ptr<PeerLink> QtNetwork::connect_local(const std::string& name, PeerHandlers handlers) {
    auto s = std::make_unique<QLocalSocket>();
    QLocalSocket* raw = s.get();
    auto link = std::make_unique<QtPeerLink<QLocalSocket>>(std::move(s), std::move(handlers), most_queued_);
    raw->connectToServer(QString::fromStdString(local_path(name)));
    return link;
}

}  // namespace vekt
