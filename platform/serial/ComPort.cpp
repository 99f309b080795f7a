/*
 * Opens a serial device with Qt, sends text through it and passes what it reads to the objects
 * linked to it. A link registers itself with the port in SetComPort; from then on Open, Close and
 * a lost device reach it through notifyConnected, and incoming bytes go from Qt's readyRead signal
 * through readAvailable to PortRead. The packet component cuts that text and calls its handler for
 * each packet, while the light only follows the open state and repaints.
 */
#include "platform/serial/ComPort.h"

#include <QPainter>
#include <QRegularExpression>
#include <QSerialPort>
#include <algorithm>

#include "core/Exceptions.h"
#include "platform/ui/Private.h"

namespace serial {

TComLink::~TComLink()
{
    // Takes this link off the port's list, so the port never calls a destroyed object. The
    // PortConnected call inside reaches only the empty base version here, because the derived part
    // is already gone.
    SetComPort(nullptr);
}

void TComLink::SetComPort(TComPort* port)
{
    // Returning early also keeps a link from being listed twice on one port and told everything
    // twice.
    if (port == port_)
        return;
    if (port_)
        std::erase(port_->links_, this);
    port_ = port;
    if (port_)
        port_->links_.push_back(this);
    // A link attached to a port that is already open learns it at once, without waiting for the
    // next Open; detaching counts as closed.
    PortConnected(port_ && port_->Connected());
}

TComPort::TComPort(core::TComponent* owner) : core::TComponent(owner) {}

TComPort::~TComPort()
{
    if (device_) {
        device_->close();
        delete device_;
        device_ = nullptr;
    }
    // The lights and packet components that outlive the port forget it.
    for (TComLink* link : std::vector<TComLink*>(links_))
        link->port_ = nullptr;
}

QString TComPort::DevicePath(const QString& port)
{
    // Case and surrounding blanks don't matter: " com3 " gives /dev/ttyS2. "COM0" and "COM1000"
    // don't match and come back unchanged as paths.
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(port.trimmed());
    if (m.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    return port;
}

const std::vector<int>& TComPort::BaudRates()
{
    // Open doesn't check against this list; any other speed is left for the device to accept or
    // refuse.
    static const std::vector<int> rates{110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200};
    return rates;
}

bool TComPort::Connected() const
{
    // The device object survives Close, so a non-null pointer alone doesn't mean open.
    return device_ && device_->isOpen();
}

void TComPort::Open()
{
    if (Connected())
        return;
    const QString path = DevicePath(port_);
    if (path.isEmpty())
        throw core::Exception(QStringLiteral("Porta serial não informada"));
    // Linux terminals have no one and a half stop bits (a serial driver quietly gives one).
    if (stopBits_ == sbOne5StopBits)
        throw core::Exception(QStringLiteral("A porta %1 não aceita 1,5 bits de parada").arg(port_));
    if (!device_) {
        // Created at the first Open and reused afterwards, so the signals are connected just once;
        // the destructor deletes it.
        device_ = new QSerialPort;
        QObject::connect(device_, &QSerialPort::readyRead, [this] { readAvailable(); });
        QObject::connect(device_, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError e) {
            // A device pulled out while open: the port closes and the lights go off.
            if (e == QSerialPort::ResourceError && device_->isOpen()) {
                // Closed before the links are told, so Connected() already answers false in their
                // handlers, and a repeated error fails the isOpen test above.
                device_->close();
                notifyConnected(false);
            }
        });
    }
    device_->setPortName(path);
    if (!device_->open(QIODevice::ReadWrite))
        throw core::Exception(QStringLiteral("Não foi possível abrir a porta %1: %2").arg(port_, device_->errorString()));
    const auto fail = [this](const QString& setting) {
        // Read before closing, because close() resets the error string.
        const QString why = device_->errorString();
        device_->close();
        throw core::Exception(QStringLiteral("A porta %1 não aceita %2: %3").arg(port_, setting, why));
    };
    if (!device_->setBaudRate(baudRate_))
        fail(QStringLiteral("a velocidade %1").arg(baudRate_));
    // The range is tested before the cast, since the Qt enumeration has only the values 5 to 8.
    if (dataBits_ < 5 || dataBits_ > 8 || !device_->setDataBits(QSerialPort::DataBits(dataBits_)))
        fail(QStringLiteral("%1 bits de dados").arg(dataBits_));
    if (!device_->setStopBits(stopBits_ == sbOneStopBit ? QSerialPort::OneStop : QSerialPort::TwoStop))
        fail(QStringLiteral("os bits de parada"));
    // Indexed by TParityBits, so both must keep the same order: prEven is 2 and picks EvenParity.
    static const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity, QSerialPort::EvenParity,
                                                  QSerialPort::MarkParity, QSerialPort::SpaceParity};
    if (!device_->setParity(parities[parity_]))
        fail(QStringLiteral("a paridade"));
    const QSerialPort::FlowControl flow = flowControl_ == fcHardware   ? QSerialPort::HardwareControl
                                          : flowControl_ == fcSoftware ? QSerialPort::SoftwareControl
                                                                       : QSerialPort::NoFlowControl;
    if (!device_->setFlowControl(flow))
        fail(QStringLiteral("o controle de fluxo"));
    // Reached only once every setting is accepted, so links never hear of an opening that failed.
    notifyConnected(true);
}

void TComPort::Close()
{
    if (!Connected())
        return;
    device_->close();
    notifyConnected(false);
}

void TComPort::WriteStr(const QString& text)
{
    if (!Connected())
        throw core::Exception(QStringLiteral("A porta %1 não está aberta").arg(port_));
    const QByteArray bytes = text.toLatin1();
    // The count covers bytes accepted into the port's buffer; they may still be waiting to go out.
    if (device_->write(bytes) != bytes.size())
        throw core::Exception(QStringLiteral("Falha ao escrever na porta %1: %2").arg(port_, device_->errorString()));
}

void TComPort::notifyConnected(bool connected)
{
    // Walks a copy because a handler may link or unlink objects. The search skips a link removed
    // meanwhile, comparing its pointer without using the object.
    for (TComLink* link : std::vector<TComLink*>(links_))
        if (std::find(links_.begin(), links_.end(), link) != links_.end())
            link->PortConnected(connected);
}

void TComPort::readAvailable()
{
    // Bytes map one to one onto characters, as a reader's codes are plain ASCII.
    const QString text = QString::fromLatin1(device_->readAll());
    if (text.isEmpty())
        return;
    for (TComLink* link : std::vector<TComLink*>(links_))
        if (std::find(links_.begin(), links_.end(), link) != links_.end())
            link->PortRead(text);
}

TComDataPacket::TComDataPacket(core::TComponent* owner) : core::TComponent(owner) {}

void TComDataPacket::PortConnected(bool connected)
{
    // What a previous session left half read is not the start of the next packet.
    splitter_.Reset();
}

void TComDataPacket::PortRead(const QString& text)
{
    // The whole read is split before any handler runs, so that a handler showing a message (whose
    // loop may read again) finds the buffer consistent.
    const QStringList packets = splitter_.Feed(text);
    for (const QString& p : packets)
        if (OnPacket)
            OnPacket(this, p);
}

TComLed::TComLed(core::TComponent* owner) : ui::TGraphicControl(owner)
{
    auto* w = new ui::PaintedWidget;
    w->paint = [this](QPainter& p) { paint(p); };
    InitWidget(w);
    SetBounds(0, 0, 16, 16);
}

void TComLed::SetKind(TLedKind kind)
{
    kind_ = kind;
    Widget()->update();
}

void TComLed::PortConnected(bool connected)
{
    // OnChange therefore runs on real changes only: linking an unlit light to a closed port does
    // nothing.
    if (connected == state_)
        return;
    state_ = connected;
    Widget()->update();
    if (OnChange)
        OnChange(this, state_);
}

void TComLed::paint(QPainter& p)
{
    static const QColor on[] = {QColor(0, 220, 0), QColor(240, 0, 0), QColor(250, 220, 0)};
    static const QColor off[] = {QColor(0, 80, 0), QColor(90, 0, 0), QColor(110, 95, 0)};
    p.setRenderHint(QPainter::Antialiasing);
    // The smaller dimension keeps the light round, with a one-pixel margin for the outline: a 16 x
    // 16 control gives a circle of 14.
    const int side = std::min(Widget()->width(), Widget()->height()) - 2;
    const QRectF r(1, 1, side, side);
    // The bright spot sits up and left of the centre: for a side of 14, at (5.2, 5.2) instead of
    // (8, 8).
    QRadialGradient g(r.center() - QPointF(side / 5.0, side / 5.0), side / 1.5);
    const QColor c = (state_ ? on : off)[kind_];
    g.setColorAt(0, c.lighter(state_ ? 160 : 120));
    g.setColorAt(1, c);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(g);
    p.drawEllipse(r);
}

} // namespace serial
