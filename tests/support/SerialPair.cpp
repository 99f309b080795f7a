/*
 * The constructor launches socat and readies the line in stages, leaving at the first one that
 * fails with the reason in erro_; pronto_ turns true only after the last. Envia then writes
 * through the descriptor opened here on the reader's end. EsperaAte and DeixaChegar keep the Qt
 * event loop turning in the test's thread, so that what arrives on the line can be handled while
 * the test waits.
 */
#include "tests/support/SerialPair.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace test {

SerialPair::SerialPair()
{
    socat_.setProgram(QStringLiteral("socat"));
    socat_.setArguments({QStringLiteral("pty,raw,echo=0,link=") + PortaDoSistema(),
                         QStringLiteral("pty,raw,echo=0,link=") + PortaDoLeitor()});
    socat_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    socat_.start();
    if (!socat_.waitForStarted(5000)) {
        erro_ = QStringLiteral("socat não iniciou: ") + socat_.errorString();
        return;
    }
    QElapsedTimer relogio;
    relogio.start();
    // A started process has not necessarily made its two links yet, so their presence is polled
    // every 10 ms; opening the device earlier could fail.
    while (!(QFileInfo::exists(PortaDoSistema()) && QFileInfo::exists(PortaDoLeitor()))) {
        if (relogio.elapsed() > 5000 || socat_.state() != QProcess::Running) {
            erro_ = QStringLiteral("socat não criou o par de terminais");
            return;
        }
        QThread::msleep(10);
    }
    leitor_ = ::open(QFile::encodeName(PortaDoLeitor()).constData(), O_RDWR | O_NOCTTY);
    if (leitor_ < 0) {
        erro_ = QStringLiteral("não abriu ") + PortaDoLeitor();
        return;
    }
    pronto_ = true;
}

SerialPair::~SerialPair()
{
    if (leitor_ >= 0)
        ::close(leitor_);
    socat_.terminate();
    if (!socat_.waitForFinished(3000))
        socat_.kill();
    // Reaps the process after a kill too, so that socat_ is not destroyed while its program still
    // runs.
    socat_.waitForFinished(1000);
}

QString SerialPair::PortaDoSistema() const
{
    return pasta_.filePath(QStringLiteral("sistema"));
}

QString SerialPair::PortaDoLeitor() const
{
    return pasta_.filePath(QStringLiteral("leitor"));
}

void SerialPair::Envia(const QByteArray& bytes)
{
    qsizetype feito = 0;
    while (feito < bytes.size()) {
        const ssize_t n = ::write(leitor_, bytes.constData() + feito, size_t(bytes.size() - feito));
        if (n <= 0)
            return;
        feito += n;
    }
    ::tcdrain(leitor_);
}

bool EsperaAte(const std::function<bool()>& condicao, int milissegundos)
{
    QElapsedTimer relogio;
    relogio.start();
    while (!condicao()) {
        // The condition gets one more evaluation after the deadline, so a change made by the last
        // round of events still counts.
        if (relogio.elapsed() > milissegundos)
            return condicao();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

void DeixaChegar(int milissegundos)
{
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < milissegundos) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

} // namespace test
