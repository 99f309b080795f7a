// What the manager says of a CT-e, applied to its row: the situation writers, the stored XML, the
// query by key and the result line; resolve and discard; the service status and the mode.
#include "edoc/cte/GerenciadorCTe.h"

#include "edoc/U_eDoc.h"
#include "framework/Componentes.h"
#include "platform/ui/Dialogs.h"

namespace edoc {

namespace {

const QString kApiSituacaoCTe = QStringLiteral("/ManagerAPIWeb/cte/");

QString mensagemCTe(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// The text before `fim` (all of it when absent), "|" and ";" as blanks, trimmed.
QString secaoStatusCTe(const QString& texto, const QString& fim)
{
    // With `fim` at position 0 the result is empty, unlike an absent `fim`, which gives the whole
    // text. For example "Normal;|" becomes "Normal".
    const qsizetype p = texto.indexOf(fim);
    return QString(p < 0 ? texto : texto.left(p)).replace(u'|', u' ').replace(u';', u' ').trimmed();
}

// Everything after the first `marca` (nothing when absent).
QString depoisDeCTe(const QString& texto, const QString& marca)
{
    // The search is case-sensitive and the mark itself is skipped. Since an absent mark gives an
    // empty text, every later search in a chain of these calls comes back empty too.
    const qsizetype p = texto.indexOf(marca);
    return p < 0 ? QString() : texto.mid(p + marca.size());
}

} // namespace

// The first test must stay ahead of the second: a "P" issued as "FS-DA" is green, while any other
// "P" falls through to red. Situations not listed are black.
ui::TColor corResultadoCTe(const QString& situacao, const QString& descricaoFormaEmissao)
{
    if ((situacao == u"P" && descricaoFormaEmissao == u"FS-DA") || situacao == u"C" || situacao == u"A")
        return ui::clGreen;
    if (situacao == u"P" || situacao == u"D" || situacao == u"G")
        return ui::clRed;
    return ui::clBlack;
}

// Reads the marks strictly from left to right, each search starting where the last one ended.
// "AMBIENTE=X;MODOATUAL=Normal;SCAN=Y;NORMAL=Z[Estatística]" gives ambiente "X", modo "Normal",
// scan "Y" and sefaz "Z". A missing mark empties the fields that depend on it and on what follows
// it.
StatusCTe lerStatusServicoCTe(const QString& retorno)
{
    StatusCTe s;
    QString resto = depoisDeCTe(retorno, QStringLiteral("AMBIENTE="));
    s.ambiente = secaoStatusCTe(resto, QStringLiteral("MODOATUAL"));
    resto = depoisDeCTe(resto, QStringLiteral("MODOATUAL="));
    // Only the ten characters after the mark are examined, so a mode word further on is not
    // mistaken for the current mode. The upper-case copy serves for matching; the value is cut
    // from `resto` and keeps the answer's own spelling, which `itemModoCTe` then compares exactly.
    const QString inicio = resto.left(10).toUpper();
    if (inicio.contains(QLatin1String("NORMAL")))
        s.modo = resto.left(6).trimmed();
    else if (inicio.contains(QLatin1String("FSDA")))
        s.modo = resto.left(4).trimmed();
    else if (inicio.contains(QLatin1String("SVCRS")) || inicio.contains(QLatin1String("SVCSP")))
        s.modo = resto.left(5).trimmed();
    resto = depoisDeCTe(resto, QStringLiteral("SCAN="));
    s.scan = secaoStatusCTe(resto, QStringLiteral("NORMAL="));
    // Searched only in what follows "SCAN=", so the mode word "Normal" earlier in the answer can't
    // be taken for this section.
    resto = depoisDeCTe(resto, QStringLiteral("NORMAL="));
    s.sefaz = secaoStatusCTe(resto, QStringLiteral("[Estatística]"));
    return s;
}

int itemModoCTe(const QString& modo)
{
    static const QStringList modos{QStringLiteral("Normal"), QStringLiteral("FSDA"), QStringLiteral("SVCRS"),
                                   QStringLiteral("SVCSP")};
    return int(modos.indexOf(modo));   // exact: "NORMAL" is not the combo's word
}

// Used from handlers that are already dealing with an error: an ordinary failure is only logged,
// so that it does not replace the exception being handled. An abort still passes.
void GerenciadorCTe::remarcarSelecaoCTe(db::TDataSet* selecao)
{
    try {
        e_.atualizarDocumentos(selecao, QStringLiteral("ID_CTE"));
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& ex) {
        e_.exibirLog(mensagemCTe(ex), ui::clBlack);
    }
}

// Asks for at most one record, filtered by the access key. The row id is not sent; it goes to the
// reader together with the answer.
TRetornoManager GerenciadorCTe::consultarCTe(const QString& chave_acesso, double id_cte)
{
    const QString retorno = e_.Manager.get(
        kApiSituacaoCTe + QStringLiteral("consulta"),
        {{QStringLiteral("limite"), QStringLiteral("1")},
         {QStringLiteral("Campos"), QStringLiteral("nprotenvio,chave,cstat,motivo,situacao,envemail,emailtomador,"
                                                   "dtCancelamento,dtAutorizacao,numero,serie")},
         {QStringLiteral("Filtro"), QStringLiteral("chave=") + chave_acesso}});
    return e_.lerRetornoManager(retorno, id_cte);
}

// Carries the manager's situation over to the row. The XML is stored first, whatever the
// situation. A situation outside the five tested, or "D" without `descartar`, leaves the row's
// situation as it was.
void GerenciadorCTe::gerenciaRetornoCTe(const TRetornoManager& retorno, bool descartar)
{
    gravarXmlCTe(retorno);
    const QString& s = retorno.situacao;
    if (s == u"A")
        setarSituacaoCTeAutorizada(retorno);
    else if (s == u"G")
        setarSituacaoCTeDenegado(retorno.id_documento);
    else if (s == u"C")
        e_.setarSituacaoCTeCancelado(retorno.id_documento, retorno.chaveAcesso, QStringLiteral("R"));
    else if (s == u"P")
        e_.setarSituacaoCTeProcessamento(retorno.id_documento);
    else if (s == u"D" && descartar) {
        // Discarded before the row is reset: if the manager refuses, the exception leaves the
        // row's situation untouched instead of reopening a CT-e the manager still holds.
        descartarCTe(retorno.chaveAcesso);
        setarSituacaoCTeDigitacao(retorno.id_documento);
    }
}

void GerenciadorCTe::setarSituacaoCTeAutorizada(const TRetornoManager& retorno)
{
    // Checked again although `gerenciaRetornoCTe` has tested it, so a direct call with another
    // answer cannot mark the row authorised.
    if (retorno.situacao != u"A")
        return;
    // The date travels as text and must be day/month/year with a 24-hour time, as the mask says.
    // The block commits by itself, so it is not undone by a later failure.
    executa(QStringLiteral("begin\n  update norix_fis.cte set situacao = 'A',\n"
                           "         data_autorizacao = TO_DATE(:data, 'dd/MM/YYYY HH24:MI:ss'),\n"
                           "         numero_protocolo = :protocolo\n   where id_cte = :id_cte;\n  commit;\nend;"),
            {{QStringLiteral("data"), retorno.dataAutorizacao},
             {QStringLiteral("protocolo"), retorno.protocolo},
             {QStringLiteral("id_cte"), retorno.id_documento}},
            QStringLiteral("Problemas ao setar a CTe para Autorizada\r"));
}

// Also puts the emission form back to 1, the normal mode, so a CT-e that had been issued in
// contingency starts afresh.
void GerenciadorCTe::setarSituacaoCTeDigitacao(double id_cte)
{
    executa(QStringLiteral("begin\n  update norix_fis.cte set situacao = 'D', forma_emissao = 1 where id_cte = :id_cte;\n"
                           "  commit;\nend;"),
            {{QStringLiteral("id_cte"), id_cte}}, QStringLiteral("Problemas ao setar a CTe em digitação\r"));
}

// Works in two separately committed steps: the situation is written under replication mode, then
// the package cancels the CT-e with "G". The handler in the first block raises the error again, so
// a failed update stops before the package call.
void GerenciadorCTe::setarSituacaoCTeDenegado(double id_cte)
{
    const QString prefixo = QStringLiteral("Problemas ao setar a CTe para Denegada!\r");
    // The replication mode is switched off again whatever the update does.
    executa(QStringLiteral(R"(begin
  norix.pkg_rpl.enable_replication_mode;
  update norix_fis.cte set situacao = 'G' where id_cte = :id_cte;
  commit;
  norix.pkg_rpl.disable_replication_mode;
exception
  when others then
    norix.pkg_rpl.disable_replication_mode;
    raise;
end;)"),
            {{QStringLiteral("id_cte"), id_cte}}, prefixo);
    // Kept out of the first block, so that it runs with the replication mode already off.
    executa(QStringLiteral("begin\n  norix_fis.pkg_cte.cancelar_cte(:id_cte, sysdate, 'G');\n  commit;\nend;"),
            {{QStringLiteral("id_cte"), id_cte}}, prefixo);
}

void GerenciadorCTe::descartarCTe(const QString& chave_acesso)
{
    try {
        // The answer has to be validated, since a refusal can arrive as ordinary text and not as a
        // failed request.
        e_.validaException(e_.Manager.post(kApiSituacaoCTe + QStringLiteral("descarta"), {{QStringLiteral("chaveNota"), chave_acesso}}));
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& ex) {
        // The stem without its last letter matches both "encontrado" and "encontrada". Only this
        // case counts as success; other errors go on with the discard prefix before their message.
        if (mensagemCTe(ex).contains(QStringLiteral("não foi encontrad")))
            return;   // the manager does not hold it: nothing to discard
        throw core::Exception(QStringLiteral("Problemas ao descartar CTe do Manager e-Doc!") + mensagemCTe(ex));
    }
}

void GerenciadorCTe::gravarXmlCTe(const TRetornoManager& retorno)
{
    // The XML in the answer is preferred, and the manager is asked only when that is blank. A
    // failed request is treated as no XML, so it does not keep `gerenciaRetornoCTe` from writing
    // the situation.
    QString xml = retorno.xmlDestinatario;
    if (xml.trimmed().isEmpty()) {
        try {
            xml = e_.Manager.get(kApiSituacaoCTe + QStringLiteral("xml"), {{QStringLiteral("ChaveNota"), retorno.chaveAcesso}});
        } catch (const core::EAbort&) {
            throw;
        } catch (const std::exception&) {
            xml.clear();
        }
    }
    // An error answer must not overwrite a stored document, hence the second test on text that is
    // not blank.
    if (xml.trimmed().isEmpty() || validaExceptionSemRetornarExcecao(xml))
        return;   // what the row holds stays
    executa(QStringLiteral("begin\n  update norix_fis.cte set arquivo_cte = :xml where id_cte = :id_cte;\n  commit;\nend;"),
            {{QStringLiteral("xml"), xml}, {QStringLiteral("id_cte"), retorno.id_documento}},
            QStringLiteral("Problemas ao setar o XML no CTe!\r"));
}

void GerenciadorCTe::exibirResultadoCTe(const TRetornoManager& retorno)
{
    const QString inicio = QStringLiteral("CTe: ") + retorno.numero_documento + QStringLiteral(" : Resultado: ");
    const ui::TColor cor = corResultadoCTe(retorno.situacao, retorno.descricaoFormaEmissao);
    // Cancelled and "FS-DA" pending CT-e are shown by description alone; the others get the return
    // code and two blanks before it.
    if ((retorno.situacao == u"P" && retorno.descricaoFormaEmissao == u"FS-DA") || retorno.situacao == u"C")
        e_.exibirLog(inicio + retorno.descricaoRetorno, cor);
    else
        e_.exibirLog(inicio + retorno.codigoRetorno.trimmed() + QStringLiteral("  ") + retorno.descricaoRetorno, cor);
}

// ---- resolve ------------------------------------------------------------------------------------

void GerenciadorCTe::resolverCTeFacade(db::TQuery* selecao)
{
    e_.RichProgresso->Clear();
    // Checked before the selection, since in another mode no CT-e can be resolved whatever is
    // ticked.
    if (e_.formaEmissaoCTe().codigo != 1) {
        ui::MessageDlg(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"), ui::mtWarning,
                       {ui::mbOK});
        return;
    }
    if (!verificaSelecaoEnvioResolveCTe(QStringLiteral("R")))
        return;
    try {
        // The service status is asked once per run, not per CT-e, and not at all for an empty
        // selection.
        if (!selecao->IsEmpty())
            consultarStatusCTe();
        for (selecao->First(); !selecao->Eof(); selecao->Next()) {
            resolverCTe(selecao->FieldByName(QStringLiteral("ID_CTE"))->AsFloat(),
                        selecao->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString());
            e_.exibirLog(QString(), ui::clBlack);
        }
        // The resolved CT-e are endorsed at the insurer; the run marks the selection again.
        ProcessaAverbacaoSeguro(selecao, true);
    } catch (const core::EAbort&) {
        remarcarSelecaoCTe(selecao);
        throw;
    } catch (const std::exception& ex) {
        remarcarSelecaoCTe(selecao);
        e_.exibirLog(mensagemCTe(ex), ui::clRed);
    }
}

// Queries first and asks the manager to resolve only a CT-e still undecided; one already
// authorised, denied or cancelled just has its state applied to the row. Ordinary errors end here,
// so the loop in `resolverCTeFacade` continues with the next CT-e, while an abort stops the run.
TRetornoManager GerenciadorCTe::resolverCTe(double id_cte, const QString& chave_acesso)
{
    TRetornoManager r;
    try {
        e_.exibirLog(QStringLiteral("Consultando CTe ..."), ui::clBlack);
        r = consultarCTe(chave_acesso, id_cte);
        // The upper-case copy lets "Enviada" match "ENVIADA"; `r.situacao` itself keeps its
        // spelling. An empty situation counts as undecided.
        const QString s = r.situacao.toUpper();
        if (s.isEmpty() || s == u"P" || s == u"REGISTRADA" || s == u"ENVIADA" || s == u"REJEITADA") {
            e_.exibirLog(QStringLiteral("Setando parâmetros ..."), ui::clBlack);
            e_.exibirLog(QStringLiteral("Resolvendo CTe..."), ui::clBlack);
            QString retorno;
            try {
                retorno = e_.Manager.post(kApiSituacaoCTe + QStringLiteral("resolve"), {{QStringLiteral("chaveNota"), chave_acesso}});
                const QString paralisado = servicoParalisado(retorno);
                // Tested before the general validation so that a stopped service is shown with its
                // own text.
                if (!paralisado.isEmpty()) {
                    e_.exibirLog(paralisado, ui::clRed);
                    throw EManagerError(paralisado);
                }
                e_.validaException(retorno);
            } catch (const EManagerTransporte&) {
                throw;   // no answer: the manager may hold the CT-e authorised, so it stays "P"
            } catch (const core::EAbort&) {
                throw;
            } catch (const std::exception& ex) {
                // The manager answered that it cannot resolve: the CT-e goes back to typing, and is
                // discarded there unless the manager no longer knows it.
                if (!mensagemCTe(ex).contains(QLatin1String("EspdManCTeHandleNotFoundException")))
                    descartarCTe(chave_acesso);
                // Reached only if the discard did not throw. The resolve error is then raised
                // again, so the outer handler logs it and the old query result in `r` is not
                // applied to the row.
                setarSituacaoCTeDigitacao(id_cte);
                throw;
            }
            // `retorno` is the answer to the resolve, while `r` still carries the earlier query
            // when it is passed in.
            e_.processarRetornoManager(id_cte, chave_acesso, r, true, e_.formaEmissaoCTe().descricao, retorno);
        } else if (r.descricaoRetorno.isEmpty()) {
            r.descricaoRetorno = QStringLiteral("CTe Resolvido, faça as correções e transmita novamente");
        }
        e_.exibirLog(QStringLiteral("Processando retorno..."), ui::clBlack);
        gerenciaRetornoCTe(r, true);
        exibirResultadoCTe(r);
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& ex) {
        e_.exibirLog(mensagemCTe(ex), ui::clRed);
    }
    // After a logged error the caller gets `r` as far as it was filled; if the query itself
    // failed, that is an empty result.
    return r;
}

// ---- status and mode ----------------------------------------------------------------------------

void GerenciadorCTe::consultarStatusCTe()
{
    // The button doubles as the throttle: while it is off, a call returns at once and the labels
    // keep their last values. This also holds for the calls made by the resolve and by the mode
    // change.
    if (!e_.btnAtualizaStatus->Enabled())
        return;
    e_.btnAtualizaStatus->SetEnabled(false);
    e_.exibirLog(QStringLiteral("Consultando Status do Serviço..."), ui::clBlack);
    QString retorno;
    try {
        retorno = e_.Manager.get(kApiSituacaoCTe + QStringLiteral("status"));
    } catch (...) {
        // Without an answer there is no throttle to wait for: the user may ask again.
        e_.btnAtualizaStatus->SetEnabled(true);
        throw;
    }
    if (e_.verificarCertificadoVencido(retorno))
        return;
    e_.validaException(retorno);
    lerStatusCTe(retorno);
    e_.RichProgresso->Clear();
    // Started only after the answer was validated and shown; the button is still off at this
    // point.
    e_.TimerAtualizaStatus->SetEnabled(true);
}

void GerenciadorCTe::lerStatusCTe(const QString& retorno)
{
    const StatusCTe s = lerStatusServicoCTe(retorno);
    e_.lblAmbiente->SetCaption(s.ambiente);
    const int item = itemModoCTe(s.modo);
    // An unrecognised mode gives -1 and leaves the combo alone. Index and tag are set together so
    // that both name the same mode.
    if (item >= 0) {
        e_.comboModo->SetItemIndex(item);
        e_.comboModo->SetTag(item);
    }
    // Index 1 is "FSDA" in the list of `itemModoCTe`. The combo is read, not `s.modo`, so an
    // unrecognised mode follows what the combo already shows.
    e_.GroupBoxMotivoContingencia->SetVisible(e_.comboModo->ItemIndex() == 1);
    e_.lblScan->SetCaption(s.scan);
    e_.lblSefaz->SetCaption(s.sefaz);
}

void GerenciadorCTe::alterarModoCTe(const QString& modo)
{
    try {
        e_.RichProgresso->Clear();
        e_.exibirLog(QStringLiteral("Solicitando alteração de modo ..."), ui::clBlack);
        // The manager takes the mode without hyphens: "FS-DA" is sent as "FSDA".
        const QString retorno =
            e_.Manager.get(kApiSituacaoCTe + QStringLiteral("modo"), {{QStringLiteral("Modo"), QString(modo).remove(u'-').trimmed()}});
        e_.exibirLog(QStringLiteral("recuperando retorno ..."), ui::clBlack);
        e_.validaException(retorno);
        e_.validarModo(retorno);
        // Contingency skips the status query; for the other modes it refreshes the labels and the
        // combo from the service.
        if (e_.comboModo->ItemIndex() != 1)
            consultarStatusCTe();
        // Compared with the hyphen, since `modo` still has the caller's spelling; only the copy
        // sent to the manager lost it.
        if (modo.toUpper() != u"FS-DA") {
            e_.GroupBoxMotivoContingencia->SetVisible(false);
            ui::MessageDlg(QStringLiteral("Modo de Emissão alterado com sucesso para ") + modo, ui::mtInformation,
                           {ui::mbOK});
        } else {
            e_.GroupBoxMotivoContingencia->SetVisible(true);
            ui::MessageDlg(QStringLiteral("Modo de Emissão alterado com sucesso para Contingência ") + modo
                               + QStringLiteral("\rInforme o Motivo da Contingência."),
                           ui::mtInformation, {ui::mbOK});
        }
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& ex) {
        e_.exibirLog(mensagemCTe(ex), ui::clRed);
        ui::MessageDlg(QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r")
                           + mensagemCTe(ex),
                       ui::mtError, {ui::mbOK});
    }
}

QString GerenciadorCTe::retornaModoCTe()
{
    const QString retorno = e_.Manager.get(kApiSituacaoCTe + QStringLiteral("modo"), {}, QStringLiteral("getconfig"));
    e_.validaException(retorno);
    // Any mode other than FSDA is reported as "NORMAL", and the window is left as it is; only
    // contingency updates the labels and the combo below.
    if (!retorno.toUpper().contains(QLatin1String("MODOOPERACAO=FSDA")))
        return QStringLiteral("NORMAL");
    const qsizetype p = retorno.indexOf(QLatin1String("AMBIENTE="), 0, Qt::CaseInsensitive);
    // The 9 is the length of "AMBIENTE=", so this takes the one character after it: "AMBIENTE=2"
    // gives "2" and shows Homologação. Any other character, or no mark at all, shows Produção.
    const QString ambiente = p < 0 ? QString() : retorno.mid(p + 9, 1);
    e_.lblAmbiente->SetCaption(ambiente == u"2" ? QStringLiteral("Homologação") : QStringLiteral("Produção"));
    // Index 1 is the FSDA entry; the tag goes with it, as in `lerStatusCTe`.
    e_.comboModo->SetItemIndex(1);
    e_.comboModo->SetTag(1);
    e_.GroupBoxMotivoContingencia->SetVisible(true);
    return QStringLiteral("CONTINGENCIA");
}

} // namespace edoc
