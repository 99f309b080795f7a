#pragma once
// The point of sale's coupon as the manager window sends it, and the kinds its operations take.
#include <QString>
#include <QStringList>

// Which connection the point-of-sale operations use: the shared one, or the point of sale's own.
enum class TTipoConexao { tcBDE, tcDBE };
// A coupon sent as NFC-e, as NF-e, or as CF-e through a SAT device.
enum class TTipoEnvioNFCe { teNFCE, TeNFE, TeCFE };
// Who sends: the till, the manager window, or the background sender.
enum class TOrigemEnvio_Log { oePDV, oeGerenciadoreDOC, oeThreadEnvio };

// One coupon being built and sent.
struct TNFCe {
    double id_NFCe = 0;
    QStringList NFCe;   // its tag lines
    QString chave_acesso;
    QString situacao;
    QString descricao_situacao;
    TTipoEnvioNFCe TipoEnvio = TTipoEnvioNFCe::teNFCE;
};

// The manager's service status of NFC-e or NF-e. Modo: 0 normal, 1 FS-DA, 2 DPEC, 3 SCAN,
// 4 SVC-AN/EPEC, 5 SVC-RS.
struct TStatusNFCe {
    QString Ambiente;
    QString SitScan;
    QString SitSefaz;
    int Modo = 0;
};
