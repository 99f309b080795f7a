/*
 * Sends service invoices to the manager in one batch, finds its answers again and records each
 * note's new situation through the window. The two facades, send and resolve, check the selection,
 * refresh the tab's status and walk the selected notes. An answer line that is found goes through
 * `aplicaLinha`, which checks it, parses it and acts on its situation letter. Inside both loops a
 * failure is logged in red and the next item follows, while `EAbort` passes through to stop the
 * whole run. The connection, parameters and log all belong to the window behind `e_`.
 */
#include "edoc/nfse/GerenciadorNFSe.h"

#include "edoc/U_eDoc.h"
#include "edoc/dialogs/U_eDocSetaChaveNFSe.h"
#include "edoc/nfe/SaidasNFe.h"
#include "platform/data/TQuery.h"

#include <QRegularExpression>

namespace edoc {

namespace {

const QString kApi = QStringLiteral("/ManagerAPIWeb/nfse/");
// The fields of an RPS at the manager, in the order its answer lines hold them.
const QString kCamposNFSe =
    QStringLiteral("nprotocolo,idintegracao,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nrps,serie,nprotcanc");

// The message is read as UTF-8 so that its accented Portuguese text survives.
QString erro(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Blank lines are dropped but kept lines are not trimmed: "a\r\n\r\nb" gives "a" and "b". The
// replace changes its string in place, hence the copy.
QStringList linhasDe(const QString& texto)
{
    QStringList linhas;
    for (const QString& l : QString(texto).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n'))
        if (!l.trimmed().isEmpty())
            linhas << l;
    return linhas;
}

// Gives an empty string when the answer has no text, which `resolverNFSe` treats as not found.
QString primeiraLinha(const QString& texto)
{
    const QStringList linhas = linhasDe(texto);
    return linhas.isEmpty() ? QString() : linhas.first();
}

} // namespace

// The window is both owner and the target of `e_`, so the reference stays valid for as long as the
// owner keeps this component.
GerenciadorNFSe::GerenciadorNFSe(TF_eDoc& janela) : core::TComponent(&janela), e_(janela)
{
    SetName(QStringLiteral("GerenciadorNFSe"));
}

// Read at each call from the current row of the window's parameters query, which must be open by
// then.
QString GerenciadorNFSe::cidade() const
{
    return e_.Q_Parametros->FieldByName(QStringLiteral("CIDADE"))->AsString();
}

QString GerenciadorNFSe::cnpj() const
{
    return e_.Q_Parametros->FieldByName(QStringLiteral("CNPJ"))->AsString();
}

QStringList GerenciadorNFSe::gerarNFSe(int id_nota)
{
    return tags_.gerarNFSe(id_nota, cidade(), e_.impressoraEdocSelecionada());
}

// ---- queries ---------------------------------------------------------------------------------

QString GerenciadorNFSe::consulta(const QString& visao, const QString& filtro)
{
    // The view's parameter name comes from the caller because the queries spell it differently:
    // "visao" by handle and integration id, "Visao" by RPS.
    return e_.Manager.get(kApi + QStringLiteral("consulta"), {{QStringLiteral("Campos"), kCamposNFSe},
                                                             {visao, QStringLiteral("TspdNFSe")},
                                                             {QStringLiteral("Filtro"), filtro}});
}

QString GerenciadorNFSe::consultarNFSePorHandle(const QString& handle)
{
    return consulta(QStringLiteral("visao"), QStringLiteral("handle=") + handle);
}

QString GerenciadorNFSe::consultarNFSePorIntegracao(double id_nota)
{
    // Ids travel as doubles; format 'f' with no decimals keeps them whole, so 1234567 is sent as
    // "1234567" and not as "1.23457e+06".
    return consulta(QStringLiteral("visao"), QStringLiteral("idintegracao=") + QString::number(id_nota, 'f', 0));
}

QString GerenciadorNFSe::consultarNFSePorRPS(const QString& numero, const QString& serie)
{
    // The filter is the manager's own expression: only what an RPS number and series can be goes in.
    static const QRegularExpression numeroRps(QStringLiteral("^[0-9]{1,15}$"));
    // Letters and digits only, one to five: an empty series, or one with a blank or an operator
    // inside, is refused before it reaches the filter.
    static const QRegularExpression serieRps(QStringLiteral("^[A-Za-z0-9]{1,5}$"));
    const QString n = numero.trimmed();
    const QString s = serie.trimmed();
    if (!numeroRps.match(n).hasMatch() || !serieRps.match(s).hasMatch())
        throw EManagerError(QStringLiteral("RPS inválida na resposta do Manager e-Doc: número \"") + n
                            + QStringLiteral("\", série \"") + s + QStringLiteral("\"."));
    return consulta(QStringLiteral("Visao"), QStringLiteral("cnpj=") + cnpj() + QStringLiteral(" and nrps=") + n
                                                 + QStringLiteral(" and serie=") + s);
}

bool GerenciadorNFSe::nfseEncontrada(const QString& retorno)
{
    // Any answer without "NENHUM" counts as found, even an empty one, so a caller that needs a
    // line must also check that there is one.
    return !retorno.toUpper().contains(QLatin1String("NENHUM"));
}

// ---- answers ---------------------------------------------------------------------------------

TRetornoManager GerenciadorNFSe::lerRetornoNFSe(const QString& linha) const
{
    // The `edoc::` prefix picks the free function; without it the name would resolve to this
    // member.
    return edoc::lerRetornoNFSe(linha, e_.delimitador());
}

// Maps the situation letter to the change of the note: A authorized, G denied, C cancelled, P in
// processing, D back to typing. Any other letter leaves the note as it is.
void GerenciadorNFSe::aplicarSituacaoNFSe(const TRetornoManager& r)
{
    const QString& s = r.situacao;
    if (s == u"A") {
        e_.setarSituacaoNFeAutorizada(r);
    } else if (s == u"G") {
        e_.denegarNFe(r.id_documento);
    } else if (s == u"C") {
        e_.setarSituacaoNFeCancelada(r.id_documento, r.chaveAcesso, r.protocoloCancelamento, r.dataCancelamento);
    } else if (s == u"P") {
        e_.setarSituacaoNFeProcessamento(r.id_documento);
    } else if (s == u"D") {
        // The discard comes first: if it raises, the note is not returned to typing while its RPS
        // is still at the manager.
        descartarNFSe(r.id_documento);
        e_.setarSituacaoNFeDigitacao(r.id_documento);
    }
}

void GerenciadorNFSe::descartarNFSe(double id_nota)
{
    try {
        // The manager discards by its own handle, so the note's id is first exchanged for it.
        const QString handle = SaidasNFe(e_).buscarHandleNFSe(QString::number(id_nota, 'f', 0));
        e_.validaException(e_.Manager.post(kApi + QStringLiteral("descarta"), {{QStringLiteral("NomeCidade"), QStringLiteral("Birigui")},
                                                                             {QStringLiteral("handle"), handle}}));
    } catch (const core::EAbort&) {
        // Passed on untouched, since wrapping it below would turn a silent stop into an error
        // message.
        throw;
    } catch (const std::exception& ex) {
        throw core::Exception(QStringLiteral("Problemas ao descartar NFse do Manager e-Doc!") + erro(ex));
    }
}

// ---- send ------------------------------------------------------------------------------------

void GerenciadorNFSe::enviarNFSeFacade(db::TQuery* selecao)
{
    try {
        if (!e_.verificaSelecaoEnvioResolve(QStringLiteral("E")))
            return;
        // An empty selection skips the status refresh, but still goes on to the batch.
        if (!selecao->IsEmpty())
            atualizarStatusNFSe();
        e_.RichProgresso->Clear();
        enviarLoteNFSe(selecao);
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& ex) {
        // Reached when a text cannot be built or the post fails; errors of single answer lines are
        // handled inside `enviarLoteNFSe`.
        e_.atualizarDocumentos(selecao);
        e_.exibirLog(erro(ex), ui::clRed);
    }
}

void GerenciadorNFSe::enviarLoteNFSe(db::TQuery* selecao)
{
    e_.exibirLog(QStringLiteral("Montando lote de envio NFSe..."), ui::clBlack);
    const QString city = cidade();
    // The batch is a few header lines followed by the RPS texts in selection order, joined with
    // CRLF when posted.
    QStringList lote{QStringLiteral("formato=tx2")};
    // Birigui's batch goes without the "padrao" line; the other cities' batches carry it.
    if (city != kCidadeBirigui)
        lote << QStringLiteral("padrao=TecnoNFSe");
    lote << QStringLiteral("nomecidade=") + city;

    // Every text is built before any note leaves typing: a note that cannot be built leaves the
    // batch in "D".
    QList<double> notas;
    for (selecao->First(); !selecao->Eof(); selecao->Next()) {
        const int id = selecao->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsInteger();
        lote << gerarNFSe(id);
        notas << id;
        e_.exibirLog(QStringLiteral("NFSe ") + selecao->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString()
                         + QStringLiteral(" adicionada ao lote."),
                     ui::clBlack);
    }
    // Done before the post, so if the call fails or its answer is lost the notes stay in
    // processing, where a resolve can look for them, and not in typing as if never sent.
    for (double id : notas)
        e_.setarSituacaoNFeProcessamento(id);

    e_.exibirLog(QStringLiteral("Enviando Lote...aguardando retorno..."), ui::clBlack);
    const QString retorno = e_.Manager.post(kApi + QStringLiteral("envia"), {{QStringLiteral("arquivo"), lote.join(QStringLiteral("\r\n"))}});
    // Only the first 1800 characters go to the log; the loop below reads the full answer.
    e_.Registra_Log_Retorno(QStringLiteral("F_eDoc"), QStringLiteral("insert"),
                            QStringLiteral("Retorno NFSE - ") + retorno.left(1800).trimmed());

    const QString d = e_.delimitador();
    for (const QString& original : linhasDe(retorno)) {
        QString linha = original;
        try {
            // Tested before the handle, because such a line may have no delimiter and would
            // otherwise end the reading.
            if (linha.contains(QLatin1String("EspdManNFSeJaExiste"), Qt::CaseInsensitive)) {
                linha = respostaJaExiste(linha);
            } else {
                // The reading ends at a line without a handle.
                const QString handle = linha.section(d, 0, 0).trimmed();
                // `section` returns the whole line when the delimiter is absent, so an error text
                // would pass for a handle without the `contains` test.
                if (!linha.contains(d) || handle.isEmpty())
                    break;
                // The line's own error is checked before the user is asked for a key.
                e_.validaException(linha);
                linha = respostaPorHandle(handle);
            }
            aplicaLinha(linha);
        } catch (const core::EAbort&) {
            throw;
        } catch (const std::exception& ex) {
            e_.exibirLog(erro(ex), ui::clRed);
            e_.atualizarDocumentos(selecao);
        }
    }
    e_.exibirLog(QString(), ui::clBlack);
    // Reopened so that the boleto step and the grid refresh see the situations just recorded.
    selecao->Close();
    selecao->Open();
    e_.etapaBoletosAposEnvio(selecao);
    e_.atualizarDocumentos(selecao);
}

QString GerenciadorNFSe::respostaJaExiste(const QString& linha)
{
    // The number and series are taken out of the message text, and `consultarNFSePorRPS` refuses
    // them if they do not look like an RPS.
    const RpsNaResposta rps = rpsJaExistente(linha);
    return primeiraLinha(consultarNFSePorRPS(rps.numero, rps.serie));
}

QString GerenciadorNFSe::respostaPorHandle(const QString& handle)
{
    // The dialog names the RPS of this handle, not the batch's last note: the manager is asked first.
    const QString antes = consultarNFSePorHandle(handle);
    e_.validaException(antes);
    if (!nfseEncontrada(antes))
        throw EManagerError(QStringLiteral("NFSe não encontrada no Manager e-Doc! Handle: ") + handle);
    const TRetornoManager rps = lerRetornoNFSe(primeiraLinha(antes));
    {
        // The block destroys the dialog before the resolve is posted. The modal result is not
        // read, so the resolve follows however the dialog was closed.
        core::Owned<TF_eDocSetaChaveNFSe> dialogo(core::Create<TF_eDocSetaChaveNFSe>(&e_));
        dialogo->setarRPS(rps.numero_documento, rps.serie_documento, cnpj());
        dialogo->ShowModal();
    }
    e_.validaException(e_.Manager.post(kApi + QStringLiteral("resolve"), {{QStringLiteral("NomeCidade"), QStringLiteral("BiriguiSP")},
                                                                         {QStringLiteral("Handle"), handle}}));
    // Queried again because the answer in `antes` predates the resolve.
    return primeiraLinha(consultarNFSePorHandle(handle));
}

// Common end of send and resolve. With `id_nota` 812, an answer that names note 790 is applied to
// 812; with 0, the answer's own id is used.
void GerenciadorNFSe::aplicaLinha(const QString& linha, double id_nota)
{
    e_.validaException(linha);
    TRetornoManager r = lerRetornoNFSe(linha);
    // A resolve looks for one note: an RPS found by its number and series is that note's, whatever
    // integration id the manager keeps for it.
    if (id_nota > 0)
        r.id_documento = id_nota;
    // Recorded before it is shown, so a failure here leaves no success on the screen.
    aplicarSituacaoNFSe(r);
    e_.exibirRetornoManager(r, QStringLiteral("NFS-e"));
}

// ---- resolve ---------------------------------------------------------------------------------

void GerenciadorNFSe::resolverNFSeFacade(db::TQuery* selecao)
{
    try {
        if (!e_.verificaSelecaoEnvioResolve(QStringLiteral("R")))
            return;
        // As in the send, the status refresh runs only when there are notes, and an expired
        // certificate raised there ends the resolve before any query.
        if (!selecao->IsEmpty())
            atualizarStatusNFSe();
        e_.RichProgresso->Clear();
        e_.exibirLog(QStringLiteral("Resolvendo..."), ui::clBlack);
        resolverNFSe(selecao);
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& ex) {
        e_.atualizarDocumentos(selecao);
        e_.exibirLog(erro(ex), ui::clRed);
    }
}

void GerenciadorNFSe::resolverNFSe(db::TQuery* selecao)
{
    // The notes are read first: restoring the grid's marks after a failure walks the selection.
    struct Nota {
        double id;
        QString numero, serie;
    };
    QList<Nota> notas;
    for (selecao->First(); !selecao->Eof(); selecao->Next())
        notas << Nota{selecao->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsFloat(),
                      selecao->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString(),
                      selecao->FieldByName(QStringLiteral("SERIE"))->AsString()};
    // Each note is looked for by integration id and then by RPS number and series; only when both
    // find nothing does it go back to typing.
    for (const Nota& n : notas) {
        try {
            e_.exibirLog(QStringLiteral("NFSe ") + n.numero, ui::clBlack);
            e_.exibirLog(QStringLiteral("Consultando primeira tentativa..."), ui::clBlack);
            QString retorno = consultarNFSePorIntegracao(n.id);
            e_.validaException(retorno);
            if (!nfseEncontrada(retorno)) {
                e_.exibirLog(QStringLiteral("  NFSe não localizada..."), ui::clBlack);
                e_.exibirLog(QStringLiteral("Consultando segunda tentativa......"), ui::clBlack);
                retorno = consultarNFSePorRPS(n.numero, n.serie);
                e_.validaException(retorno);
            }
            // Both tests are needed, since an empty answer passes `nfseEncontrada`.
            if (nfseEncontrada(retorno) && !primeiraLinha(retorno).isEmpty()) {
                e_.exibirLog(QStringLiteral("Resolvendo NFSe..."), ui::clBlack);
                aplicaLinha(primeiraLinha(retorno), n.id);
            } else {
                // Back in typing, the note can be sent again, as the log line tells the user.
                e_.setarSituacaoNFeDigitacao(n.id);
                e_.exibirLog(QStringLiteral("  NFSe não localizada, envie-a novamente..."), ui::clBlack);
            }
        } catch (const core::EAbort&) {
            throw;
        } catch (const std::exception& ex) {
            // A query that fails raises before the note's situation is touched, so the note stays
            // as it was and can be resolved later.
            e_.exibirLog(erro(ex), ui::clRed);
            e_.atualizarDocumentos(selecao);
        }
    }
    e_.exibirLog(QString(), ui::clBlack);
    e_.atualizarDocumentos(selecao);
}

// ---- status ----------------------------------------------------------------------------------

void GerenciadorNFSe::atualizarStatusNFSe()
{
    // The button doubles as the "already done" mark: the first run disables it, and later calls
    // return here while it stays disabled.
    if (!e_.btnAtualizaStatus->Enabled())
        return;
    try {
        // Checked before the button is disabled, so after a failure the next call checks again.
        e_.verificarCertificadoVencido(QString());
        e_.btnAtualizaStatus->SetEnabled(false);
        e_.lblAmbiente->SetCaption(QStringLiteral("Produção"));
        // `IndexOf` gives -1 when the list has no "Normal"; the first mode is taken then.
        const int normal = e_.comboModo->Items()->IndexOf(QStringLiteral("Normal"));
        e_.comboModo->SetItemIndex(normal >= 0 ? normal : 0);
        e_.comboModo->SetEnabled(false);
        e_.GroupBoxMotivoContingencia->SetVisible(false);
        e_.lblSefaz->SetCaption(QStringLiteral("-"));
        e_.lblScan->SetCaption(QStringLiteral("-"));
        e_.TimerAtualizaStatus->SetEnabled(false);
    } catch (const std::exception& ex) {
        throw core::Exception(erro(ex));
    }
}

} // namespace edoc
