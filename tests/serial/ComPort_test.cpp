// The serial layer on a pseudo-terminal pair: settings reaching the device, packets cut from what
// the far end sends, the lights following the port, and the port's settings dialog.
#include "platform/serial/ComPort.h"

#include <gtest/gtest.h>
#include <termios.h>
#include <fcntl.h>
#include <unistd.h>

#include "core/Exceptions.h"
#include "platform/ui/StdCtrls.h"
#include "tests/fuzz/serial_packets/serial_packets.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/Gui.h"
#include "tests/support/ScriptedUser.h"
#include "tests/support/SerialPair.h"

using namespace serial;

namespace {

// One splitter setup, the text fed to it, the packets expected back and what must remain pending
// afterwards.
struct Corte {
    const char* inicio;
    const char* fim;
    int tamanho;
    bool inclui;
    // Each element is one call to Feed, so a case can break a packet, or even its stop string,
    // between two reads.
    std::vector<const char*> leituras;
    QStringList pacotes;
    const char* resta;
};

// Literals such as "\x02" "AB" are split on purpose: a hex escape takes every hex digit that
// follows, so A, B or C would otherwise become part of it.
TEST(PacketSplitter, CutsByStartStopAndSize)
{
    // Text before a start string is dropped, and with no stop string the next start ends the
    // packet. With size 4 and a two-character stop, "abcde" stays pending but "abcdef" gives
    // "abcd": the cut waits for 4 + 2 characters. So "abcd" followed by "\r\n" is one packet, not
    // one packet and an empty one. With no rule set at all, each read is a packet.
    const Corte casos[] = {
        {"", "\r\n", 0, false, {"123\r\n456\r\n"}, {"123", "456"}, ""},
        {"", "\r\n", 0, false, {"12", "3\r", "\n45"}, {"123"}, "45"},
        {"", "\r\n", 0, false, {"\r\n\r\n"}, {"", ""}, ""},
        {"", "\r\n", 0, true, {"a\r\nb"}, {"a\r\n"}, "b"},
        {"\x02", "\x03", 0, false, {"lixo\x02" "AB\x03" "xx\x02" "C"}, {"AB"}, "\x02" "C"},
        {"\x02", "\x03", 0, true, {"\x02" "AB\x03"}, {"\x02" "AB\x03"}, ""},
        {"<<", "", 0, false, {"<<um<", "<dois<<"}, {"um", "dois"}, "<<"},
        {"", "", 4, false, {"abcdefghij"}, {"abcd", "efgh"}, "ij"},
        {"", "\r\n", 4, false, {"ab\r\nabcdef"}, {"ab", "abcd"}, "ef"},
        {"", "\r\n", 4, false, {"ab\r\nabcde"}, {"ab"}, "abcde"},
        {"", "\r\n", 4, false, {"abcd", "\r\n"}, {"abcd"}, ""},
        {"", "\r\n", 4, false, {"abcdefgh\r\n"}, {"abcd", "efgh"}, ""},
        {"", "", 0, false, {"x", "yz"}, {"x", "yz"}, ""},
    };
    for (const Corte& c : casos) {
        // A new splitter for each case, because pending text carries over from one Feed to the
        // next.
        TPacketSplitter s;
        s.StartString = QString::fromLatin1(c.inicio);
        s.StopString = QString::fromLatin1(c.fim);
        s.Size = c.tamanho;
        s.IncludeStrings = c.inclui;
        QStringList obtidos;
        for (const char* l : c.leituras)
            obtidos += s.Feed(QString::fromLatin1(l));
        EXPECT_EQ(obtidos, c.pacotes) << c.leituras.front();
        EXPECT_EQ(s.Pending(), QString::fromLatin1(c.resta)) << c.leituras.front();
    }
}

TEST(PacketSplitter, ADeviceThatNeverEndsAPacketDoesNotFillTheMemory)
{
    TPacketSplitter s;
    s.StopString = QStringLiteral("\r\n");
    s.MaxBufferSize = 100;
    // Feeds 50 x 30 = 1500 characters without a stop string, of which only 100 may be kept.
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(s.Feed(QString(30, QLatin1Char('9'))).isEmpty());
    EXPECT_EQ(s.Pending().size(), 100);
    // The splitter still works once full: the stop string ends a packet of the 100 kept characters
    // plus the new one. At 101 characters it is longer than the limit, so the limit must not cut
    // the text before the packet is taken out.
    EXPECT_EQ(s.Feed(QStringLiteral("1\r\n")), QStringList{QString(100, QLatin1Char('9')) + QStringLiteral("1")});
}

TEST(PacketSplitter, CorpusReplays)
{
    // The corpus macro has to expand to a string literal, since it is joined to the path at
    // compile time.
    support::replayFuzzCorpus(QStringLiteral(NORIX_FUZZ_CORPUS_DIR "/serial_packets/corpus"), &fuzz::serialPackets);
}

TEST(ComPort, ComNamesTheSerialDevicesAndPathsAreTakenAsGiven)
{
    // COM numbers start at one and ttyS numbers at zero, so the number drops by one, whatever the
    // case of the letters. COM0 would give -1 and is returned unchanged.
    EXPECT_EQ(TComPort::DevicePath(QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(TComPort::DevicePath(QStringLiteral("com2")), QStringLiteral("/dev/ttyS1"));
    EXPECT_EQ(TComPort::DevicePath(QStringLiteral("/dev/ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(TComPort::DevicePath(QStringLiteral("COM0")), QStringLiteral("COM0"));
}

// The port under test opens one end of the pair while the test writes to the other through par.
// The port and the packet cutter belong to dono, so the tests hold plain pointers and do not
// delete them.
class PortFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a pair
        // that could not be created.
        ASSERT_TRUE(par.Pronto()) << par.Erro().toStdString();
        porta = new TComPort(&dono);
        porta->SetPort(par.PortaDoSistema());
        porta->SetFlowControl(fcNone);
        pacotes = new TComDataPacket(&dono);
        pacotes->SetComPort(porta);
        pacotes->SetStopString(QStringLiteral("\r\n"));
        pacotes->OnPacket = [this](core::TObject* s, const QString& p) {
            EXPECT_EQ(s, pacotes);
            recebidos << p;
        };
    }
    // Declared before dono so that it is destroyed after it: the components go first and the
    // device pair last.
    test::SerialPair par;
    core::TComponent dono{nullptr};
    TComPort* porta = nullptr;
    TComDataPacket* pacotes = nullptr;
    QStringList recebidos;
};

TEST_F(PortFixture, PacketsArriveWholeAndInOrder)
{
    porta->Open();
    ASSERT_TRUE(porta->Connected());
    // Two packets in a single write: both must come out, separately and in order.
    par.Envia("12345678901234567890123456789012345678901234\r\nSEGUNDO\r\n");
    ASSERT_TRUE(test::EsperaAte([&] { return recebidos.size() == 2; }));
    EXPECT_EQ(recebidos, (QStringList{QStringLiteral("12345678901234567890123456789012345678901234"), QStringLiteral("SEGUNDO")}));
    recebidos.clear();
    par.Envia("PAR");
    // Allows time for the bytes to arrive; without it the empty list would prove nothing.
    test::DeixaChegar();
    EXPECT_TRUE(recebidos.isEmpty());
    // The stop string itself is split here: the packet must wait until "\n" follows "\r".
    par.Envia("TIDO\r");
    test::DeixaChegar();
    par.Envia("\n");
    ASSERT_TRUE(test::EsperaAte([&] { return !recebidos.isEmpty(); }));
    // Waits once more so that a surplus packet arriving late would be noticed.
    test::DeixaChegar();
    EXPECT_EQ(recebidos, QStringList{QStringLiteral("PARTIDO")});
}

TEST_F(PortFixture, SettingsReachTheDevice)
{
    // A pseudo-terminal keeps eight data bits and no parity whatever it is told; speed, stop bits
    // and flow control it keeps.
    const auto termo = [&] {
        // Terminal settings belong to the device and not to a descriptor, so a second open sees
        // what the port has set. O_NOCTTY keeps the device from becoming the controlling terminal,
        // and O_NONBLOCK keeps the open from waiting for a carrier.
        const int fd = ::open(QFile::encodeName(par.PortaDoSistema()).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        termios t{};
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::tcgetattr(fd, &t), 0);
        ::close(fd);
        return t;
    };
    // Set while the port is closed, so it is Open that has to carry them to the device.
    porta->SetBaudRate(4800);
    porta->SetStopBits(sbTwoStopBits);
    porta->SetFlowControl(fcSoftware);
    porta->Open();
    termios t = termo();
    EXPECT_EQ(cfgetospeed(&t), speed_t(B4800));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_iflag & IXON);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    porta->Close();
    // The second round reverses each choice, so a flag left over from the first one would show up.
    porta->SetBaudRate(38400);
    porta->SetStopBits(sbOneStopBit);
    porta->SetFlowControl(fcHardware);
    porta->Open();
    t = termo();
    EXPECT_EQ(cfgetospeed(&t), speed_t(B38400));
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_iflag & IXON);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
}

TEST_F(PortFixture, ASettingTheDeviceCannotTakeOrAMissingDeviceLeavesThePortClosed)
{
    auto* luz = new TComLed(&dono);
    luz->SetComPort(porta);
    std::vector<bool> mudancas;
    // Records every change of the light, to show at the end that a failed Open never switched it
    // on, not even briefly.
    luz->OnChange = [&](core::TObject*, bool ligado) { mudancas.push_back(ligado); };

    // termios has a single flag for one or two stop bits, so one and a half cannot be expressed.
    porta->SetStopBits(sbOne5StopBits);
    EXPECT_THROW(porta->Open(), core::Exception);
    EXPECT_FALSE(porta->Connected());
    // The device refuses what it cannot do (a pseudo-terminal: parity).
    porta->SetStopBits(sbOneStopBit);
    porta->SetParity(prEven);
    EXPECT_THROW(porta->Open(), core::Exception);
    EXPECT_FALSE(porta->Connected());
    // Puts valid settings back, so that the missing device is the only cause left for the next
    // failure.
    porta->SetParity(prNone);
    porta->SetStopBits(sbOneStopBit);
    porta->SetPort(par.PortaDoSistema() + QStringLiteral("-nao-existe"));
    EXPECT_THROW(porta->Open(), core::Exception);
    EXPECT_FALSE(porta->Connected());
    EXPECT_TRUE(mudancas.empty());
    EXPECT_FALSE(luz->State());
}

TEST_F(PortFixture, LightsFollowThePort)
{
    // Bound before the port opens, to follow the changes; the light further down is bound
    // afterwards, to take over the current state.
    auto* antes = new TComLed(&dono);
    antes->SetComPort(porta);
    std::vector<bool> mudancas;
    antes->OnChange = [&](core::TObject*, bool ligado) { mudancas.push_back(ligado); };
    porta->Open();
    EXPECT_TRUE(antes->State());
    // A light bound to an open port is on at once.
    auto* depois = new TComLed(&dono);
    depois->SetComPort(porta);
    EXPECT_TRUE(depois->State());
    porta->Close();
    EXPECT_FALSE(antes->State());
    EXPECT_FALSE(depois->State());
    // Exactly one change for Open and one for Close, with no repeats.
    EXPECT_EQ(mudancas, (std::vector<bool>{true, false}));
    // A port freed first leaves its lights unbound, not dangling.
    porta->Free();
    EXPECT_EQ(antes->ComPort(), nullptr);
    // Free has destroyed the port, so the fixture's pointer is cleared and cannot be used again.
    porta = nullptr;
}

TEST_F(PortFixture, TheSetupDialogChangesTheSettingsOnlyWithOk)
{
    test::ScriptedUser usuario;
    usuario.onModal(QStringLiteral("TComSetupForm"), [](ui::TForm& f) {
        EXPECT_EQ(gui::find<ui::TComboBox>(f, "CbVelocidade").Text(), QStringLiteral("9600"));
        // The speed is looked up by its text, so the test does not depend on its position in the
        // list.
        gui::find<ui::TComboBox>(f, "CbVelocidade").SetItemIndex(
            gui::find<ui::TComboBox>(f, "CbVelocidade").Items()->IndexOf(QStringLiteral("19200")));
        gui::find<ui::TComboBox>(f, "CbParidade").SetItemIndex(1);
        gui::find<ui::TComboBox>(f, "CbBitsDados").SetItemIndex(2);
        // Several fields were changed before Cancel, and none of that may reach the port: the
        // speed must still be 9600.
        gui::click(gui::find<ui::TButton>(f, "BtnCancelar"));
        return ui::mrNone;
    });
    EXPECT_FALSE(porta->ShowSetupDialog());
    EXPECT_EQ(porta->BaudRate(), 9600);

    // A second scripted user supplies the answer for the second dialog, this time ending with OK.
    test::ScriptedUser outro;
    outro.onModal(QStringLiteral("TComSetupForm"), [](ui::TForm& f) {
        gui::find<ui::TComboBox>(f, "CbVelocidade").SetItemIndex(
            gui::find<ui::TComboBox>(f, "CbVelocidade").Items()->IndexOf(QStringLiteral("19200")));
        // The list positions must match the settings checked below: index 2 is two stop bits, and
        // index 1 in the next list is software flow control.
        gui::find<ui::TComboBox>(f, "CbBitsParada").SetItemIndex(2);
        gui::find<ui::TComboBox>(f, "CbFluxo").SetItemIndex(1);
        gui::click(gui::find<ui::TButton>(f, "BtnOk"));
        return ui::mrNone;
    });
    EXPECT_TRUE(porta->ShowSetupDialog());
    EXPECT_EQ(porta->BaudRate(), 19200);
    EXPECT_EQ(porta->StopBits(), sbTwoStopBits);
    EXPECT_EQ(porta->FlowControl(), fcSoftware);
    // The port is a device path and not a COM name, and it must come through the dialog unchanged.
    EXPECT_EQ(porta->Port(), par.PortaDoSistema());
    // Opening shows that the device accepts the settings chosen in the dialog.
    porta->Open();
    EXPECT_TRUE(porta->Connected());
}

} // namespace
