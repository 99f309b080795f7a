// The CT-e send: the checks before it, each CT-e's tag text built and checked, then posted to the
// manager in one batch (layouts before 4.00) or one by one (4.00), and each answer applied.
#include "edoc/cte/GerenciadorCTe.h"

#include "edoc/U_eDoc.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "platform/ui/Dialogs.h"

namespace edoc {

namespace {

// Sends the ticked CT-e to the manager and applies what comes back. The run starts in
// gerenciaEnvioCTe, which checks the selection and hands it to enviarLoteCTe; there the version in
// Q_Parametros picks the batch or the single route. Both routes build a CT-e's text through
// adicionaAoTexto: checks, emission mode, tags, e-mail line, stored copy. The CT-e is then marked
// as in processing, posted and queried, and an accepted answer goes to gerenciaRetornoCTe. The
// database blocks run by executa commit on their own, so a later failure doesn't take back what
// earlier steps wrote.
const QString kApiEnvioCTe = QStringLiteral("/ManagerAPIWeb/cte/");
// The fields of the batch query, in the order the answer reader takes them.
const QString kCamposLoteCTe = QStringLiteral(
    "nprotenvio,chave,cstat,xmotivo,situacao,envemail,emailtomador,dtCancelamento,dtAutorizacao,nct,serie,nprotcanc,"
    "xmlcteautorizado");

// The bytes of what() are read as UTF-8, so the accented Portuguese texts reach the log intact.
QString erroEnvioCTe(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Cuts a manager answer into its non-blank lines, whichever line ending it uses: "a\r\n\r\nb\n"
// gives "a" and "b". Lines are kept untrimmed, because an empty first field must still count when
// the caller picks a field by position.
QStringList linhasRespostaCTe(const QString& texto)
{
    QStringList linhas;
    for (const QString& l : QString(texto).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n'))
        if (!l.trimmed().isEmpty())
            linhas << l;
    return linhas;
}

} // namespace

// The window is both the owner of this component and the reference kept in e_, so the object must
// not outlive it.
GerenciadorCTe::GerenciadorCTe(TF_eDoc& janela) : core::TComponent(&janela), e_(janela)
{
    SetName(QStringLiteral("GerenciadorCTe"));
}

// The keys of `valores` must be the parameter names of `bloco`, without the colon. Since the block
// carries its own commit, a caller can't group two calls into one transaction.
void GerenciadorCTe::executa(const QString& bloco, const QVariantMap& valores, const QString& prefixo)
{
    try {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_SituacaoCTe"), bloco));
        for (auto it = valores.begin(); it != valores.end(); ++it)
            q->ParamByName(it.key())->SetValue(it.value());
        q->ExecSQL();
    } catch (const core::EAbort&) {
        // EAbort passes through unchanged in this class, so that an abort isn't turned into an
        // error message with a prefix.
        throw;
    } catch (const std::exception& ex) {
        throw core::Exception(prefixo + erroEnvioCTe(ex));
    }
}

// Errors end here as a red log line and aren't raised to the caller; EAbort is logged nowhere and
// goes on up. In both cases the selection is marked again first, which on the normal path is left
// to ProcessaAverbacaoSeguro.
void GerenciadorCTe::gerenciaEnvioCTe(db::TQuery* selecao)
{
    if (!verificaSelecaoEnvioResolveCTe(QStringLiteral("E")))
        return;
    try {
        if (!selecao->IsEmpty())
            consultarStatusCTe();
        e_.RichProgresso->Clear();
        enviarLoteCTe(selecao);
        e_.exibirLog(QString(), ui::clBlack);
        // The CT-e the send authorised are endorsed at the insurer; the run marks the selection again.
        ProcessaAverbacaoSeguro(selecao, true);
    } catch (const core::EAbort&) {
        remarcarSelecaoCTe(selecao);
        throw;
    } catch (const std::exception& ex) {
        remarcarSelecaoCTe(selecao);
        e_.exibirLog(erroEnvioCTe(ex), ui::clRed);
    }
}

// `operacao` is "E" for the send, which wants closed CT-e in "D", or "R" for the resolve, which
// wants closed CT-e in "P". A failed check sets `ok` and lets the next ones run, so the user may
// see several warnings in one go. The cursor of the selection is back on its first row at the end.
bool GerenciadorCTe::verificaSelecaoEnvioResolveCTe(const QString& operacao)
{
    db::TQuery* selecao = e_.Q_CTeSelecionado;
    if (!selecao || !selecao->Active() || selecao->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Atenção! Selecione um CTe para prosseguir! "), ui::mtWarning, {ui::mbOK});
        return false;
    }
    bool ok = true;
    {
        // Counts the offenders rather than the good ones, so zero means the selection may go on.
        // With three ticked CT-e, one of them in "P", a send finds QTD = 1 and is refused. NVL
        // makes an empty FECHADO count as open and an empty SITUACAO as wrong. The CT-e come from
        // key list 1 of CLAUSULA_IN, which must hold the selection before this runs.
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_SituacaoSelecaoCTe"), QStringLiteral(R"(/*PRG# 2101*/
SELECT COUNT(*) QTD
  FROM NORIX_FIS.CTE C
 WHERE C.ID_CTE IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1)
   AND (NVL(C.FECHADO, 0) = 0
        OR (:OPERACAO = 'E' AND NVL(C.SITUACAO, ' ') <> 'D')
        OR (:OPERACAO = 'R' AND NVL(C.SITUACAO, ' ') <> 'P')))")));
        q->ParamByName(QStringLiteral("OPERACAO"))->SetValue(operacao);
        q->Open();
        if (q->FieldByName(QStringLiteral("QTD"))->AsInteger() > 0) {
            ui::MessageDlg(operacao == u"E"
                               ? QStringLiteral("Atenção! Somente é permitido enviar CTe fechado e em Digitação!\r"
                                                "Utilize o botão resolver caso tenha CTe em Processamento.")
                               : QStringLiteral("Atenção! Somente é permitido resolver CTe em Processamento!\r"
                                                "Utilize o botão enviar caso tenha CTe em Digitação."),
                           ui::mtWarning, {ui::mbOK});
            ok = false;
        }
    }
    // A load's CT-e travel only with the load's invoices authorised.
    if (e_.Q_VerificaFat_NFe_CTe && e_.Q_VerificaFat_NFe_CTe->Active() && !e_.Q_VerificaFat_NFe_CTe->IsEmpty()) {
        selecao->First();
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_buscaNotaporCte"), QStringLiteral(R"(/*PRG# 2101*/
SELECT N.NUMERO_DOCUMENTO, N.SITUACAO
  FROM NORIX_FIS.CTE_DOCUMENTO D, NORIX_NFE.NOTA_FISCAL N
 WHERE N.CHAVE_ACESSO = D.CHAVE_ACESSO_NFE
   AND D.ID_CTE = :ID_CTE
 ORDER BY D.ID_CTE_DOCUMENTO)")));
        q->ParamByName(QStringLiteral("ID_CTE"))->SetValue(selecao->FieldByName(QStringLiteral("ID_CTE"))->Value());
        q->Open();
        if (operacao == u"E" && !q->IsEmpty() && q->FieldByName(QStringLiteral("SITUACAO"))->AsString() != u"A") {
            ui::MessageDlg(QStringLiteral("Atenção! O(s) CTe(s) possuem NFe(s) que ainda não foram Autorizadas!\r"
                                          "Verifique: \rCTe ")
                               + selecao->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString()
                               + QStringLiteral(" - NFe ") + q->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString(),
                           ui::mtWarning, {ui::mbOK});
            ok = false;
        }
    }
    // Emission mode 5 is the contingency that setarFormaEmissaoCTe stores with a date and a
    // justification, so the reason has to be there before the send. A resolve doesn't set the mode
    // and skips this check.
    if (operacao == u"E" && e_.formaEmissaoCTe().codigo == 5 && e_.motivoContingencia().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "), ui::mtWarning,
                       {ui::mbOK});
        ok = false;
    }
    selecao->First();
    return ok;
}

// Opens the batch text with its header lines and returns the number drawn, which enviarLoteCTe
// needs again to query the answers by "lote=". Q_Parametros must be open already. The 15 digits
// keep a large number out of exponent form: 1234567 is written in full, where the default of 6
// digits would give 1.23457e+06.
double GerenciadorCTe::gerarNumeroLoteCTe(QStringList& lista)
{
    const double lote = U_NORIX::ProximaSequencia(QStringLiteral("norix_fis.sq_cte_numero_lote"));
    lista << QStringLiteral("incluirenviCTe") << QStringLiteral("idLote=") + QString::number(lote, 'g', 15)
          << QStringLiteral("versao=") + e_.Q_Parametros->FieldByName(QStringLiteral("VERSAO_CTE_MODAL"))->AsString().trimmed()
          << QStringLiteral("salvarenviCTe");
    return lote;
}

// The two callbacks take the log lines of the tag checks: the first writes in red, the second in
// black.
bool GerenciadorCTe::validarTagsCTe(const QString& numero, double id_cte)
{
    return tags_.validarTagsCTe(
        numero, int(id_cte), [this](const QString& l) { e_.exibirLog(l, ui::clRed); },
        [this](const QString& l) { e_.exibirLog(l, ui::clBlack); });
}

// Works on the current row of `selecao`, so the caller must have placed the cursor. The checks
// come first: on false, neither the emission mode of the CT-e nor `texto` has been touched. On
// true the mode and the stored copy are already written, before anything is posted.
bool GerenciadorCTe::adicionaAoTexto(db::TQuery* selecao, const QString& numero, QStringList& texto)
{
    TCTe cte;
    cte.id_cte = selecao->FieldByName(QStringLiteral("ID_CTE"))->AsInteger();
    if (!validarTagsCTe(numero, cte.id_cte))
        return false;
    setarFormaEmissaoCTe(cte);
    gerarTX2CTe(cte);
    texto << cte.CTe;
    return true;
}

// Returns the last answer read without an error, or a default one when there was none; the results
// of the other CT-e are seen in the log. The run stops at once when the manager numbers CT-e by
// itself, before any CT-e is changed.
TRetornoManager GerenciadorCTe::enviarLoteCTe(db::TQuery* selecao)
{
    if (e_.consultarNumeroAutomatico(QStringLiteral("cte")) == u"1")
        throw core::Exception(QStringLiteral("Atenção! Operação não permitida!\r    O ducumento CT-e está com numeração\r"
                                             "      automática ativa no ManagerEdoc."));
    if (!e_.Q_Parametros->Active())
        e_.Q_Parametros->Open();
    const QString versao = e_.Q_Parametros->FieldByName(QStringLiteral("VERSAO_CTE_MODAL"))->AsString().trimmed();
    const QString modo = e_.formaEmissaoCTe().descricao;
    TRetornoManager resultado;

    if (versao != u"4.00") {
        e_.exibirLog(QStringLiteral("Montando lote de envio CTe..."), ui::clBlack);
        QStringList texto;
        const double lote = gerarNumeroLoteCTe(texto);
        texto << QStringLiteral("Formato=tx2");
        // Every text is built before any CT-e leaves typing, and only those that passed their
        // checks go: a CT-e refused here stays in "D" as it was.
        QList<double> adicionados;
        for (selecao->First(); !selecao->Eof(); selecao->Next()) {
            const QString numero = selecao->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString();
            if (!adicionaAoTexto(selecao, numero, texto))
                continue;
            adicionados << selecao->FieldByName(QStringLiteral("ID_CTE"))->AsFloat();
            e_.exibirLog(QStringLiteral("CTe ") + numero + QStringLiteral(" adicionado ao lote."), ui::clBlack);
        }
        // With nothing but the header in the text there is no post; the lot number already drawn
        // from the sequence stays unused.
        if (adicionados.isEmpty()) {
            e_.exibirLog(QStringLiteral("Nenhum CTe foi adicionado ao lote: nada foi enviado à SEFAZ."), ui::clRed);
            return resultado;
        }
        // Marked before the post, so that when the post or the query fails the CT-e already stand
        // in processing, where the resolve can take them up.
        for (double id : adicionados)
            e_.setarSituacaoCTeProcessamento(id);
        e_.exibirLog(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"), ui::clBlack);
        e_.validaException(e_.Manager.post(kApiEnvioCTe + QStringLiteral("envia"),
                                           {{QStringLiteral("arquivo"), texto.join(QStringLiteral("\r\n"))}}));
        const QString consulta = e_.Manager.get(kApiEnvioCTe + QStringLiteral("consulta"),
                                                {{QStringLiteral("Campos"), kCamposLoteCTe},
                                                 {QStringLiteral("Visao"), QStringLiteral("TspdCTe")},
                                                 {QStringLiteral("Filtro"), QStringLiteral("lote=") + QString::number(lote, 'g', 15)}});
        e_.validaException(consulta);
        // Reopened so that the rows show the situation just written before the answers are matched
        // to them.
        selecao->Close();
        selecao->Open();
        for (const QString& linha : linhasRespostaCTe(consulta)) {
            // Field 1, counted from 0, is the key, since kCamposLoteCTe asks for nprotenvio first
            // and chave second. Changing the order of that list breaks this match. Lines without a
            // key, or with one outside the selection, are passed over.
            const QString chave = linha.section(e_.delimitador(), 1, 1).trimmed();
            if (chave.isEmpty() || !selecao->Locate(QStringLiteral("CHAVE_ACESSO"), chave))
                continue;
            // One try for each answer line: a failure is logged and the next CT-e is still
            // handled.
            try {
                TRetornoManager r;
                e_.processarRetornoManager(selecao->FieldByName(QStringLiteral("ID_CTE"))->AsFloat(), chave, r, false, modo,
                                           linha);
                r.descricaoFormaEmissao = modo;
                gerenciaRetornoCTe(r, false);
                exibirResultadoCTe(r);
                resultado = r;
            } catch (const core::EAbort&) {
                throw;
            } catch (const std::exception& ex) {
                // After a failed answer the emission mode is written again. An error in that
                // second write is dropped, so that the log shows the first one, which tells what
                // went wrong.
                try {
                    TCTe cte;
                    cte.id_cte = selecao->FieldByName(QStringLiteral("ID_CTE"))->AsInteger();
                    setarFormaEmissaoCTe(cte);
                } catch (const core::EAbort&) {
                    throw;
                } catch (const std::exception&) {
                }
                e_.exibirLog(erroEnvioCTe(ex), ui::clRed);
            }
        }
        return resultado;
    }

    // Layout 4.00: each CT-e alone, in the order the grid shows them, then queried by its key.
    ui::TcxGridDBTableView* grade =
        e_.PageControl1->ActivePage() == e_.TabSheetViagem ? e_.cxGridDBTViagem : e_.cxGridDBTCTeAvulso;
    // The numbers are gathered before anything is sent, so the order is fixed for the whole run.
    // Group rows of the grid hold no record and are skipped through IsData.
    QStringList numeros;
    {
        const int sel = grade->GetColumnByFieldName(QStringLiteral("SEL"))->Index();
        const int numero = grade->GetColumnByFieldName(QStringLiteral("NUMERO_DOCUMENTO"))->Index();
        ui::TcxGridDataController* dados = grade->DataController();
        for (int i = 0; i < grade->ViewData()->RowCount(); ++i) {
            const ui::TGridDisplayRow linha = grade->ViewData()->Rows(i);
            if (linha.IsData && dados->Values(linha.RecordIndex, sel).toString() == u"1")
                numeros << dados->Values(linha.RecordIndex, numero).toString();
        }
    }
    for (const QString& numeroGrade : numeros) {
        // Locate also places the cursor on the row that the fields below and adicionaAoTexto read.
        // A number ticked in the grid but absent from the selection is skipped.
        if (!selecao->Locate(QStringLiteral("NUMERO_DOCUMENTO"), numeroGrade))
            continue;
        const QString numero = selecao->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString();
        const QString chave = selecao->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString();
        const double id = selecao->FieldByName(QStringLiteral("ID_CTE"))->AsFloat();
        // A CT-e sent alone carries no lot header, so its text starts with the format line and the
        // answer is sought by key.
        QStringList texto{QStringLiteral("Formato=tx2")};
        // A CT-e refused by its checks is not posted at all.
        if (!adicionaAoTexto(selecao, chave, texto))
            continue;
        e_.setarSituacaoCTeProcessamento(id);
        e_.exibirLog(QStringLiteral("CTe ") + numero + QStringLiteral(" enviado a SEFAZ."), ui::clBlack);
        e_.exibirLog(QStringLiteral("CTe ") + numero + QStringLiteral(" aguardando retorno da SEFAZ"), ui::clBlack);
        // This post stands outside the try below: an exception here ends the run for the remaining
        // CT-e, while one from the query is logged and the loop goes on.
        e_.validaException(e_.Manager.post(kApiEnvioCTe + QStringLiteral("envia"),
                                           {{QStringLiteral("arquivo"), texto.join(QStringLiteral("\r\n"))}}));
        try {
            TRetornoManager r = consultarCTe(chave, id);
            r.descricaoFormaEmissao = modo;
            if (r.situacao == u"A") {
                gerenciaRetornoCTe(r, false);
                exibirResultadoCTe(r);
                e_.exibirLog(QString(), ui::clBlack);
            } else {
                // Not yet decided: the CT-e stays in processing for the resolve.
                e_.exibirLog(QStringLiteral("CTe ") + numero + QStringLiteral(" em processamento: ") + r.descricaoRetorno,
                             ui::clBlack);
            }
            resultado = r;
        } catch (const core::EAbort&) {
            throw;
        } catch (const std::exception& ex) {
            try {
                TCTe cte;
                cte.id_cte = int(id);
                setarFormaEmissaoCTe(cte);
            } catch (const core::EAbort&) {
                throw;
            } catch (const std::exception&) {
            }
            e_.exibirLog(erroEnvioCTe(ex), ui::clRed);
        }
    }
    return resultado;
}

// The order matters: the e-mail line is added to cte.CTe after the tags and before the copy is
// stored, so the stored text equals what adicionaAoTexto puts in the post.
void GerenciadorCTe::gerarTX2CTe(TCTe& cte)
{
    if (!e_.Q_Parametros->Active())
        e_.Q_Parametros->Open();
    tags_.gerarTX2CTe(cte);
    adicionarEmailsCTe(cte);
    gravarArquivoTX2CTe(cte);
}

// Takes the mode now set in the window and writes it to the row. Mode 5 stores the current date
// and the justification; any other mode clears both, so a CT-e first tried in contingency and then
// sent normally keeps no trace of it there.
void GerenciadorCTe::setarFormaEmissaoCTe(TCTe& cte)
{
    const TFormaEmissao forma = e_.formaEmissaoCTe();
    cte.descricaoFormaEmissao = forma.descricao;
    executa(QStringLiteral("begin\n  update norix_fis.cte set forma_emissao = :forma,\n"
                           "         contingencia_data = decode(:forma, 5, sysdate, null),\n"
                           "         contingencia_justificativa = decode(:forma, 5, :justificativa, null)\n"
                           "   where id_cte = :id_cte;\n  commit;\nend;"),
            {{QStringLiteral("forma"), forma.codigo},
             {QStringLiteral("justificativa"), forma.MotivoContingencia},
             {QStringLiteral("id_cte"), cte.id_cte}},
            QStringLiteral("Problemas ao setar a forma de Emissão do CTe! "));
}

// The DECODE finds the entity that pays the freight from TOMADOR_PAPEL: role 3 takes the
// recipient, role 4 the entity named in TOMADOR_ID_ENTIDADE. The outer join keeps an entity
// without an "FA" address as a row with an empty EMAIL, which is what leads to the red hint in the
// log. A missing address doesn't stop the send.
void GerenciadorCTe::adicionarEmailsCTe(TCTe& cte)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_EnvEmail"), QStringLiteral(R"(/*PRG# 2101*/
SELECT E.ID_ENTIDADE, E.NOME, M.EMAIL, C.TOMADOR_PAPEL
  FROM NORIX_FIS.CTE C, NORIX_VEN.ENTIDADE E, NORIX_VEN.ENTIDADE_EMAIL M
 WHERE E.ID_ENTIDADE = DECODE(C.TOMADOR_PAPEL, 4, C.TOMADOR_ID_ENTIDADE, 0, C.REMETENTE_ID_ENTIDADE,
                              3, C.DESTINATARIO_ID_ENTIDADE, 2, C.RECEBEDOR_ID_ENTIDADE, 1, C.EXPEDIDOR_ID_ENTIDADE)
   AND M.ID_ENTIDADE(+) = E.ID_ENTIDADE
   AND M.TIPO_MAIL(+) = 'FA'
   AND C.ID_CTE = :ID_CTE
 GROUP BY E.ID_ENTIDADE, E.NOME, M.EMAIL, C.TOMADOR_PAPEL
 ORDER BY M.EMAIL)")));
    q->ParamByName(QStringLiteral("ID_CTE"))->SetValue(cte.id_cte);
    q->Open();
    // Indexed by TOMADOR_PAPEL, so the order must follow the role codes of the DECODE above: 0
    // Remetente, 1 Expedidor, 2 Recebedor, 3 Destinatario, 4 Tomador.
    static const char* const rotulos[] = {"Remetente", "Expedidor", "Recebedor", "Destinatario", "Tomador"};
    QStringList enderecos;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString email = q->FieldByName(QStringLiteral("EMAIL"))->AsString().trimmed();
        if (!email.isEmpty()) {
            enderecos << email;
            continue;
        }
        const int papel = q->FieldByName(QStringLiteral("TOMADOR_PAPEL"))->AsInteger();
        const QString rotulo = QLatin1String(papel >= 0 && papel <= 4 ? rotulos[papel] : "Tomador");
        e_.exibirLog(QStringLiteral("Email não enviado ao ") + rotulo, ui::clRed);
        e_.exibirLog(QStringLiteral("Informe o email do tipo Faturamento no cadastro de Entidade - Aba \"Email\""), ui::clRed);
        e_.exibirLog(rotulo + QStringLiteral(": ") + q->FieldByName(QStringLiteral("ID_ENTIDADE"))->AsString()
                         + QStringLiteral(" - ") + q->FieldByName(QStringLiteral("NOME"))->AsString(),
                     ui::clRed);
    }
    // Added even when no address was found; the line then ends at the equals sign. Several
    // addresses are joined by commas.
    cte.CTe << QStringLiteral("emaildestinatario=") + enderecos.join(u',');
}

void GerenciadorCTe::gravarArquivoTX2CTe(const TCTe& cte)
{
    try {
        executa(QStringLiteral("begin\n  update norix_fis.cte set arquivo_tx2 = :tx2 where id_cte = :id_cte;\n"
                               "  commit;\nend;"),
                {{QStringLiteral("tx2"), cte.CTe.join(QStringLiteral("\r\n"))}, {QStringLiteral("id_cte"), cte.id_cte}},
                QString());
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception&) {
        // The stored copy is for reading back only: the send goes on without it.
    }
}

} // namespace edoc
