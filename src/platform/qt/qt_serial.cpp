// Serial ports through Qt Serial Port. Each open port is a QSerialPort living on the reader
// thread; its bytes go straight to the handlers there, so the window never waits for a line.
#include <QMetaObject>
#include <QSerialPort>
#include <QSerialPortInfo>

#include "platform/qt/qt_platform.h"

namespace vekt {
namespace {

// Lives on the reader thread; created, used and deleted there.
class PortReader : public QObject {
public:
    explicit PortReader(SerialHandlers h) : handlers_(std::move(h)) {}

    // On the reader thread. False with the reason when the port does not open.
    bool open(const QString& name, int baud, bool& refused, QString& error) {
        port_ = new QSerialPort(this);
        port_->setPortName(name);
        port_->setBaudRate(baud);
        port_->setDataBits(QSerialPort::Data8);
        port_->setParity(QSerialPort::NoParity);
        port_->setStopBits(QSerialPort::OneStop);
        port_->setFlowControl(QSerialPort::NoFlowControl);
        if (!port_->open(QIODevice::ReadOnly)) {
            refused = port_->error() == QSerialPort::PermissionError;
            error = port_->errorString();
            return false;
        }
        connect(port_, &QSerialPort::readyRead, this, [this] { read_waiting(); });
        connect(port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
            // A read that fails on an open terminal is its far end hanging up (EIO): the port is gone.
            if (e == QSerialPort::NoError || e == QSerialPort::TimeoutError) return;
            if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError || !port_->isOpen()) end(port_->errorString());
        });
        return true;
    }

    void discard() {
        if (port_ != nullptr && port_->isOpen()) {
            port_->clear(QSerialPort::Input);
            port_->readAll();
        }
    }

    // Closed by the program: no further handler call.
    void shut() {
        ended_ = true;
        if (port_ != nullptr && port_->isOpen()) port_->close();
    }

private:
    void read_waiting() {
        if (ended_) return;
        const QByteArray b = port_->readAll();
        if (!b.isEmpty() && handlers_.on_bytes) handlers_.on_bytes(b.constData(), static_cast<std::size_t>(b.size()));
    }

    void end(const QString& reason) {
        if (ended_) return;
        read_waiting();
        ended_ = true;
        port_->close();
        if (handlers_.on_closed) handlers_.on_closed(reason.toStdString());
    }

    SerialHandlers handlers_;
    QSerialPort* port_ = nullptr;
    bool ended_ = false;
};

class QtSerialConnection : public SerialConnection {
public:
    explicit QtSerialConnection(PortReader* r) : reader_(r) {}
    ~QtSerialConnection() override {
        PortReader* r = reader_;
        QMetaObject::invokeMethod(r, [r] {
            r->shut();
            delete r;
        }, Qt::BlockingQueuedConnection);
    }
    // Returns once the reader has dropped what waited: dropped later, it would also drop lines that
    // arrived after the caller started listening.
    void discard_input() override {
        PortReader* r = reader_;
        QMetaObject::invokeMethod(r, [r] { r->discard(); }, Qt::BlockingQueuedConnection);
    }

private:
    PortReader* reader_;
};

}  // namespace

QtSerialPorts::QtSerialPorts() = default;

QtSerialPorts::~QtSerialPorts() {
    if (reader_) {
        reader_->quit();
        reader_->wait();
    }
}

std::vector<std::string> QtSerialPorts::port_names() {
    std::vector<std::string> names;
    for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts()) names.push_back(p.portName().toStdString());
    return names;
}

SerialOpening QtSerialPorts::open_port(const std::string& name, int baud, SerialHandlers handlers) {
    if (!reader_) {
        reader_ = std::make_unique<QThread>();
        reader_->setObjectName("serial reader");
        reader_->start();
    }
    auto* r = new PortReader(std::move(handlers));
    r->moveToThread(reader_.get());
    bool ok = false, refused = false;
    QString error;
    const QString qname = QString::fromStdString(name);
    QMetaObject::invokeMethod(r, [&] { ok = r->open(qname, baud, refused, error); }, Qt::BlockingQueuedConnection);
    SerialOpening o;
    if (!ok) {
        QMetaObject::invokeMethod(r, [r] { delete r; }, Qt::BlockingQueuedConnection);
        o.refused = refused;
        o.error = error.toStdString();
        return o;
    }
    o.port = std::make_unique<QtSerialConnection>(r);
    return o;
}

}  // namespace vekt
