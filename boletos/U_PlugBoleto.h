#pragma once
// The client of the boleto-registration service, for accounts whose remittance type is "PM" or
// "PA": it registers a title's boleto, asks the service to render it, downloads the PDF and
// stores it as the title's boleto, and prints batches. It talks https only, through the one HTTP
// client, to the addresses of the installation's settings:
//   NORIX_BOLETO_REGISTRO_URL           the service (the /api/v1/boletos paths lie under it)
//   NORIX_BOLETO_REGISTRO_DOWNLOAD_URL  where rendered PDFs are fetched (the service's when unset)
//   NORIX_BOLETO_REGISTRO_TOKEN         the API token, sent in "token-sh" and never logged
//   NORIX_BOLETO_REGISTRO_CNPJ          the company's 14 digits ("cnpj-sh", "cnpj-cedente")
//   NORIX_BOLETO_REGISTRO_CA            a PEM file of a certificate authority trusted besides the system's
//   NORIX_BOLETO_REGISTRO_ESPERA_MS     how long a rendered PDF is waited for (30000 when unset)
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/ui/Graphics.h"

namespace db { class TDataSet; }

namespace boletos {

// What the service answered, read from its JSON (unreadable answers raise core::Exception).
struct RespostaInclusao {
    bool sucesso = false;          // "_dados._sucesso" not empty
    QString idIntegracao;          // of the first success
    QString erros;                 // "_dados._falha[0]._erro.erros" as JSON text without braces
};
struct SituacaoBoleto {
    QString idIntegracao, situacao, motivo;
};
RespostaInclusao LeRespostaInclusao(const QByteArray& resposta);
QList<SituacaoBoleto> LeRespostaSituacao(const QByteArray& resposta);
QString LeProtocolo(const QByteArray& resposta);

// A line for the caller's log in its colour (the fiscal document manager's colour log).
using LogRegistro = std::function<void(const QString&, ui::TColor)>;

// Marks the title's registration of `nossoNumero` as posted and not answered yet (committed, or
// kept for the transaction the caller has open).
void MarcaRegistroPendente(double titulo, const QString& nossoNumero);
// Registers the boleto of the current row of `titulos` (the boleto columns of the issue window's
// title query); on success the title keeps the service's id and its account's remittance type.
// Refusals go to `erros` as the log shows them; false when it was not registered. A title already
// registered is not registered again; one whose last post got no answer (connection lost, time-out:
// raised, the registration left pending) is first looked for at the service by its nosso número
// and registered again under that number only when the service does not know it.
bool IncluirBoletoAtual(const db::TDataSet& titulos, const QString& observacao, QStringList& erros, QStringList& sucessos,
                        const QString& nossoNumero = QString());
// Every row of `titulos`: a refused one is reported and the others go on.
int IncluirBoletosPlugBoleto(db::TDataSet& titulos, const std::function<QString()>& observacao, const LogRegistro& log);

// Has the service render the boleto `idIntegracao` and stores the PDF for the title: "E-DOC" only
// when the title has no stored boleto, "TITULOS_RECEBER" always. The path of the stored file
// (in `pasta`) is returned; empty when nothing was stored. A boleto the service failed is
// reported (raised when `aviso` is null, else told through it) and nothing is stored.
QString GerarPDFBoletoPlugBoleto(double titulo, double valor, const QString& idIntegracao, const QString& origemSistema,
                                 const QString& origemChamada, const QString& justificativa, const QString& pasta,
                                 const std::function<void(const QString&)>& aviso);
// The same for every row of `dados` with an id: a failed boleto is reported and the others go on.
int GerarPDFBoletosPlugBoleto(db::TDataSet& dados, const QString& origemSistema, const QString& origemChamada,
                              const QString& justificativa, const QString& pasta);
// One print of every row's boleto, saved as `pasta` + "QUORVANEPlugBoleto.pdf" and printed
// ("Print") or opened ("Open"); the path of the file, empty when nothing was printed.
QString SolicitarImpressaoBoletos(db::TDataSet& dados, const QString& acao, const LogRegistro& log, const QString& pasta);

// "PM" and "PA" register at the service.
bool RegistraNoServico(const QString& tipoRemessa);

} // namespace boletos
