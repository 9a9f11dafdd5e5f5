// TCP links to peers on the loopback address through Qt Network, served by the window's event
// loop: connecting, writing and reading never wait.
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

#include "platform/qt/qt_platform.h"

namespace vekt {
namespace {

class QtPeerLink : public PeerLink {
public:
    QtPeerLink(int port, PeerHandlers h) : handlers_(std::move(h)) {
        QTcpSocket* s = socket_.get();
        QObject::connect(s, &QTcpSocket::connected, s, [this] {
            if (handlers_.on_connected) handlers_.on_connected();
        });
        QObject::connect(s, &QTcpSocket::readyRead, s, [this] {
            const QByteArray b = socket_->readAll();
            if (!b.isEmpty() && handlers_.on_bytes)
                handlers_.on_bytes(reinterpret_cast<const std::uint8_t*>(b.constData()), static_cast<std::size_t>(b.size()));
        });
        QObject::connect(s, &QTcpSocket::errorOccurred, s, [this](QAbstractSocket::SocketError) { end(socket_->errorString()); });
        QObject::connect(s, &QTcpSocket::disconnected, s, [this] { end("the peer closed the connection"); });
        s->connectToHost(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(port));
    }
    ~QtPeerLink() override {
        ended_ = true;
        socket_->disconnect();
        socket_->abort();
    }
    void send(const std::uint8_t* bytes, std::size_t n) override {
        if (ended_ || socket_->state() != QAbstractSocket::ConnectedState) return;
        socket_->write(reinterpret_cast<const char*>(bytes), static_cast<qint64>(n));
    }
    bool connected() const override { return !ended_ && socket_->state() == QAbstractSocket::ConnectedState; }

private:
    void end(const QString& reason) {
        if (ended_) return;
        ended_ = true;
        // The handler may destroy this link: nothing of it is used afterwards.
        auto h = handlers_.on_closed;
        if (h) h(reason.toStdString());
    }

    PeerHandlers handlers_;
    std::unique_ptr<QTcpSocket> socket_ = std::make_unique<QTcpSocket>();
    bool ended_ = false;
};

}  // namespace

std::unique_ptr<PeerLink> QtNetwork::connect_loopback(int port, PeerHandlers handlers) {
    return std::make_unique<QtPeerLink>(port, std::move(handlers));
}

}  // namespace vekt
