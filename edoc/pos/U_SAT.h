#pragma once
// The CF-e SAT client: a coupon of NORIX_PDV.CUPOM issued through the SAT device of its point of
// sale, by way of the document manager's instance that runs there (address and port of the point
// of sale, the company's manager credentials): the TX2 text sent, the result queried and written
// to the coupon, the cancel and the print. `TSAT` is made per coupon; `TF_SAT` holds the tag rule
// and the accent replacement the manager's texts share.
#include "edoc/manager/ManagerAPI.h"
#include "edoc/pos/TiposNFCe.h"
#include "core/Exceptions.h"
#include "core/TComponent.h"

#include <QString>
#include <QStringList>

namespace db {
class TDatabase;
class TDataSet;
class TQuery;
} // namespace db
namespace ui {
class TRichEdit;
}

namespace edoc {

// Accented letters as plain ones (á à â ã → a, ç → c, and the capitals likewise), º and ª as ".";
// every other character stays.
QString ReplaceCaracteres(const QString& value);

// The SAT instance knows no CF-e of the coupon.
class TRegistroNaoEncontrado : public core::Exception {
public:
    using core::Exception::Exception;
    const char* className() const override { return "TRegistroNaoEncontrado"; }
};

class TF_SAT {
public:
    // The lines of a tag query's current row, column by column up to the one named "FIM": a null
    // column gives none, any other its name, "=" and the value with accents replaced, its lines
    // joined by a blank and trimmed.
    static void GerarTags(QStringList& arquivo, db::TDataSet* Q_Tags);
    static QString ReplaceCaracteres(const QString& value) { return edoc::ReplaceCaracteres(value); }
};

class TSAT {
public:
    // Reads the coupon's point of sale on `conexao` (the point of sale's or the shared one) and
    // checks its SAT settings, each missing one with its own message; the manager credentials of
    // the company's point-of-sale parameters are sent with every request.
    TSAT(double id_cupom, TTipoConexao tipoConexao, db::TDatabase* conexao);
    ~TSAT();
    TSAT(const TSAT&) = delete;
    TSAT& operator=(const TSAT&) = delete;

    // Builds the text into rCFe.NFCe, sends it, checks the answer, queries and prints. Every
    // failure is raised with the send's message.
    TRetornoManager enviarCFESat(bool vExisteCST900, TNFCe& rCFe, db::TDataSet* q_Parametros, ui::TRichEdit* mmFita);
    // The CF-e of the coupon at the SAT, written to the coupon; TRegistroNaoEncontrado when none.
    TRetornoManager ConsultarCFeSAT();
    TRetornoManager CancelarCFESAT(const QString& Chave_Acesso, const QString& justificativa);
    QString ImprimirCFE(const QString& chaveAcesso);
    QStringList GerarTX2Sat(db::TDataSet* q_Parametros);

    QString chave() const { return FChave; }
    QString descricao() const { return FDescricao; }
    QString numeroCupom() const { return FNumeroCupom; }
    QString protocolo() const { return FProtocolo; }
    QString delimitador() const { return FDelimitador; }
    QString Stat() const { return FStat; }
    QString NomeImpressora() const { return FNomeImpressora; }
    QString Serie() const { return FSerie; }

private:
    db::TQuery* consulta(const QString& nome, const QString& sql);
    QString enderecoBase() const;

    core::Owned<core::TComponent> dono_;
    db::TDatabase* conexao_;
    TManagerAPI api_;
    QString FIpSat, FPortaSat, FSerie, FIdCupom, FDelimitador, FNumeroCupom, FNomeImpressora, FFormaImpressao;
    double FSequencialPDV = 0;
    QString FProtocolo, FChave, FStat, FDescricao, FNumeroCupomConsulta, FDataEmissao, FHoraEmissao;
};

} // namespace edoc
