#pragma once
// Export of NF-e text records: the notes of one kind become pipe-separated import records, kept
// per note in the database and written together into one file in the company's NF-e folder; the
// notes that could not be exported are listed to the user.
#include "platform/ui/TForm.h"
#include "platform/ui/Ui.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <array>
#include <functional>

namespace db {
class TQuery;
}
namespace rpt {
class TReport;
class TImage;
class TLabel;
}

// Note numbers to export; positions 1..200 are used, 0 unused.
using TNronf = std::array<int, 201>;

class TF_NFe : public ui::TForm {
    NORIX_CLASS(TF_NFe, ui::TForm)
public:
    explicit TF_NFe(core::TComponent* owner);

    // nronf[1..count]: the notes' sequence numbers; tpnf: the kind of note ("DE" a return of an
    // incoming invoice); nfini: the first NF-e number when kind "F" is renumbered, -1 to keep the
    // notes' own; funcaoEmissor 1: interactive run. Failures are raised.
    void gerarNFe(const TNronf& nronf, int count, const QString& tpnf, double nfini, int funcaoEmissor);

    ui::TLabel* lblBuscandoNFs;
    ui::TLabel* lblMontandoNFe;
    ui::TLabel* lblGravandoNFe;
    ui::TProgressBar* GaugeProgressao;

    // Working queries: the kind's texts are copied into them for each run.
    db::TQuery* Q_NF;
    db::TQuery* Q_NFItem;
    db::TQuery* Q_NF_Referenciadas;
    db::TQuery* Q_infCpl;
    db::TQuery* Q_Parametros;
    db::TQuery* Q_Relatorio;

    // Kind "DE": outgoing returns of purchased goods.
    db::TQuery* Q_NF_DevolucaoEntrada;
    db::TQuery* Q_NFItem_DevolucaoEntrada;
    db::TQuery* Q_NF_ReferenciadasDevEntrada;
    db::TQuery* Q_Localiza_DevolucaoEntrada;

    // Kind "F": sales invoices of a load.
    db::TQuery* Q_NF_Faturamento;
    db::TQuery* Q_NFItem_Faturamento;
    db::TQuery* Q_Localiza_Faturamento;
    // Kind "A": stand-alone outgoing notes.
    db::TQuery* Q_NF_Avulsa;
    db::TQuery* Q_NFItem_Avulsa;
    db::TQuery* Q_NF_ReferenciadasAvulsa;
    // The instalments of "F" and "A" notes.
    db::TQuery* Q_Titulo;

    // Kind "FE": incoming notes of cattle purchases.
    db::TQuery* Q_NF_FaturamentoEntrada;
    db::TQuery* Q_NFItem_FaturamentoEntrada;
    db::TQuery* Q_TotalNFP;   // the producers' notes of the settlement, totalled
    db::TQuery* Q_NPR;        // their instalments

    // Kind "ES": incoming supply notes.
    db::TQuery* Q_NF_EntradaSuprimento;
    db::TQuery* Q_NFItem_EntradaSuprimento;
    db::TQuery* Q_Localiza_EntradaSuprimento;

    // Kind "DS": incoming returns of sold goods.
    db::TQuery* Q_NF_DevolucaoSaida;
    db::TQuery* Q_NFItem_DevolucaoSaida;
    db::TQuery* Q_NF_ReferenciadasDevSaida;
    db::TQuery* Q_Localiza_DevolucaoSaida;

    // Kind "EC": incoming notes of cooperative members.
    db::TQuery* Q_NF_Cooperados;
    db::TQuery* Q_NFItem_Cooperados;

    // Conference print: the notes of key list 2 in the shape of a DANFE, one block per note.
    db::TQuery* Q_RelatorioItens;
    db::TQuery* Q_RelatorioFatura;
    rpt::TReport* Relatorio;
    rpt::TImage* ppImage1;   // the company's logo in the page header

    // The conference report of the notes of key list `chaveLista` (2: this export's, 5: the
    // manager's), titled as a conference or as a cancelled document; on screen in the preview
    // window, or on the printer the user chooses.
    void ConferenciaDanfe(int chaveLista, bool cancelado, bool naImpressora);
    rpt::TLabel* ppLabelTitulo1;
    rpt::TLabel* ppLabelTitulo2;
    rpt::TLabel* ppLabelTitulo3;

    // Opens the NF-e web application; the program hands it to the desktop, tests replace it.
    std::function<void(const QUrl&)> AbreEndereco;

private:
    struct TipoNota;
    const TipoNota& tipoNota(const QString& tpnf) const;
    QString montaNota(const TipoNota& tipo, double numeroNFe, QString& textoAdicional);
    QString textoAdicional(const QString& tpnf, const QVariant& sequencial);
    QString sentencaSif(const QVariant& codigoEmpresa) const;
    void gravaTextoNota(const TipoNota& tipo, const QVariant& sequencial, const QString& texto);
    void gravaArquivo(const QString& pasta, const QString& nome, const QString& conteudo);
    void destaca(ui::TLabel* label, bool negrito);
    void CriaRelatorio();
    void ImprimeConferencia();
    bool logoCarregado_ = false;
};

extern TF_NFe* F_NFe;
