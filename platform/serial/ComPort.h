#pragma once
// The serial layer: a port with its settings (TComPort), the packet component that cuts what the
// port receives into packets (TComDataPacket), a light showing whether the port is open (TComLed)
// and the port's own settings dialog. Everything runs on the user-interface thread: the port reads
// through the event loop and delivers packets there, like any other event.
//
// Port names: "COMn" is the n-th serial device of the machine (/dev/ttyS<n-1>); anything else is a
// device path taken as given (a USB adapter, a pseudo-terminal).
#include <QString>
#include <functional>
#include <vector>

#include "platform/serial/PacketSplitter.h"
#include "platform/ui/Controls.h"

class QSerialPort;

namespace serial {

enum TStopBits { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
enum TParityBits { prNone, prOdd, prEven, prMark, prSpace };
enum TFlowControl { fcHardware, fcSoftware, fcNone };

class TComPort;

// What follows a port: told when it opens or closes and, for packets, what it reads.
class TComLink {
public:
    virtual ~TComLink();
    TComPort* ComPort() const { return port_; }
    void SetComPort(TComPort* port);
protected:
    virtual void PortConnected(bool connected) {}
    virtual void PortRead(const QString& text) {}
private:
    friend class TComPort;
    TComPort* port_ = nullptr;
};

class TComPort : public core::TComponent {
    NORIX_CLASS(TComPort, core::TComponent)
public:
    explicit TComPort(core::TComponent* owner);
    ~TComPort() override;

    // Settings take effect at the next Open.
    QString Port() const { return port_; }
    void SetPort(const QString& port) { port_ = port; }
    int BaudRate() const { return baudRate_; }
    void SetBaudRate(int rate) { baudRate_ = rate; }
    int DataBits() const { return dataBits_; }
    void SetDataBits(int bits) { dataBits_ = bits; }
    TStopBits StopBits() const { return stopBits_; }
    void SetStopBits(TStopBits bits) { stopBits_ = bits; }
    TParityBits Parity() const { return parity_; }
    void SetParity(TParityBits parity) { parity_ = parity; }
    TFlowControl FlowControl() const { return flowControl_; }
    void SetFlowControl(TFlowControl flow) { flowControl_ = flow; }

    // The device a port name stands for.
    static QString DevicePath(const QString& port);
    // The speeds the settings dialog offers.
    static const std::vector<int>& BaudRates();

    bool Connected() const;
    // Opens with the current settings; a device that is missing or busy, or a setting it cannot
    // take, raises core::Exception and leaves the port closed.
    void Open();
    void Close();
    // Sends text as it is (Latin-1, one byte per character).
    void WriteStr(const QString& text);

    // The port's settings dialog, shown modally through the interaction service; OK applies what
    // the user chose (the port is not reopened here). True for OK.
    bool ShowSetupDialog();

private:
    friend class TComLink;
    void notifyConnected(bool connected);
    void readAvailable();
    QString port_ = QStringLiteral("COM1");
    int baudRate_ = 9600;
    int dataBits_ = 8;
    TStopBits stopBits_ = sbOneStopBit;
    TParityBits parity_ = prNone;
    TFlowControl flowControl_ = fcHardware;
    QSerialPort* device_ = nullptr;
    std::vector<TComLink*> links_;
};

// Packets of a port, delivered to OnPacket on the user-interface thread.
class TComDataPacket : public core::TComponent, public TComLink {
    NORIX_CLASS(TComDataPacket, core::TComponent)
public:
    using TPacketEvent = std::function<void(core::TObject* Sender, const QString& Str)>;
    explicit TComDataPacket(core::TComponent* owner);

    QString StartString() const { return splitter_.StartString; }
    void SetStartString(const QString& s) { splitter_.StartString = s; splitter_.Reset(); }
    QString StopString() const { return splitter_.StopString; }
    void SetStopString(const QString& s) { splitter_.StopString = s; splitter_.Reset(); }
    int Size() const { return splitter_.Size; }
    void SetSize(int size) { splitter_.Size = size; splitter_.Reset(); }
    bool IncludeStrings() const { return splitter_.IncludeStrings; }
    void SetIncludeStrings(bool include) { splitter_.IncludeStrings = include; }

    TPacketEvent OnPacket;

protected:
    void PortConnected(bool connected) override;
    void PortRead(const QString& text) override;
private:
    TPacketSplitter splitter_;
};

enum TLedKind { lkGreenLight, lkRedLight, lkYellowLight };

// A light that is on while its port is open.
class TComLed : public ui::TGraphicControl, public TComLink {
    NORIX_CLASS(TComLed, ui::TGraphicControl)
public:
    using TLedStateEvent = std::function<void(core::TObject* Sender, bool State)>;
    explicit TComLed(core::TComponent* owner);

    TLedKind Kind() const { return kind_; }
    void SetKind(TLedKind kind);
    bool State() const { return state_; }

    TLedStateEvent OnChange;

protected:
    void PortConnected(bool connected) override;
private:
    void paint(class QPainter& p);
    TLedKind kind_ = lkGreenLight;
    bool state_ = false;
};

} // namespace serial
