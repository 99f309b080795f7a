#pragma once
// A serial line in a test: socat joins two pseudo-terminals, one given to the port under test as
// its device, the other written to as the device at the far end would send.
//
//     test::SerialPair par;
//     porta->SetPort(par.PortaDoSistema());
//     par.Envia("7899...\r\n");
//     test::EsperaAte([&] { return !pacotes.isEmpty(); });
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace test {

class SerialPair {
public:
    SerialPair();
    ~SerialPair();
    SerialPair(const SerialPair&) = delete;
    SerialPair& operator=(const SerialPair&) = delete;

    bool Pronto() const { return pronto_; }   // false (and why in Erro) when socat could not start
    QString Erro() const { return erro_; }
    QString PortaDoSistema() const;           // the device the system opens
    QString PortaDoLeitor() const;            // the far end
    // Writes to the far end as one read, waiting until it has left.
    void Envia(const QByteArray& bytes);

private:
    QTemporaryDir pasta_;
    QProcess socat_;
    int leitor_ = -1;
    bool pronto_ = false;
    QString erro_;
};

// Runs the event loop until `condicao` holds or the time is up (for the slowest sanitizer build);
// returns the condition's last value.
bool EsperaAte(const std::function<bool()>& condicao, int milissegundos = 5000);
// Runs the event loop for a while, so that what may still arrive has arrived.
void DeixaChegar(int milissegundos = 150);

} // namespace test
