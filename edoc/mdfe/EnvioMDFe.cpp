// The MDF-e send: the checks before it, the batch of the ticked manifests' tag texts posted to
// the manager, and each manifest's answer applied to its row.
#include "edoc/mdfe/GerenciadorMDFe.h"

#include "edoc/U_eDoc.h"
#include "edoc/nfe/TagsNFe.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "platform/ui/Dialogs.h"

namespace edoc {

namespace {

const QString kEnviaMDFe = QStringLiteral("/ManagerAPIWeb/mdfe/envia");
const QString kConsultaMDFe = QStringLiteral("/ManagerAPIWeb/mdfe/consulta");
// The fields of a sent manifest, in the order the answer reader takes them (the status code third).
const QString kCamposEnvioMDFe = QStringLiteral(
    "nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nmdf,serie,nprotcanc,"
    "dtEncerramento,nprotenc,nlote");

// Splits an answer into its non-blank lines, accepting both CRLF and LF endings: "a\r\n\r\nb"
// gives "a" and "b". Blankness is tested on a trimmed copy, and the line itself is kept untrimmed
// so its fields stay as received.
QStringList linhasDaResposta(const QString& texto)
{
    QStringList linhas;
    for (const QString& l : QString(texto).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n'))
        if (!l.trimmed().isEmpty())
            linhas << l;
    return linhas;
}

QString erro(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

// The window is the owner of this component, and the component is the owner of the two queries,
// which are only prepared here: ID_MDFE and CODIGO must be set before they are opened.
GerenciadorMDFe::GerenciadorMDFe(TF_eDoc& janela) : core::TComponent(&janela), e_(janela)
{
    SetName(QStringLiteral("GerenciadorMDFe"));
    // DATA_HORA_EVENTO is built as text by putting a T between date and time and appending the
    // session's offset, as in 2024-03-05T14:07:09-03:00. DATA_ENCERRAMENTO_MDFE falls back to the
    // current day while the manifest has no closing date.
    Q_EncerramentoMDFe = CriaQuery(this, QStringLiteral("Q_EncerramentoMDFe"), QStringLiteral(R"(/*PRG# 9038*/
SELECT M.ID_MDFE, M.DATA_ENCERRAMENTO, M.SITUACAO_MDFE, M.CHAVE_ACESSO, M.EMITENTE_CNPJ CNPJ,
       REPLACE(TO_CHAR(SYSDATE, 'YYYY-MM-DD HH24:MI:SS'), ' ', 'T') || SESSIONTIMEZONE DATA_HORA_EVENTO,
       TO_CHAR(NVL(M.DATA_ENCERRAMENTO, SYSDATE), 'YYYY-MM-DD') DATA_ENCERRAMENTO_MDFE,
       M.NUMERO_PROTOCOLO, M.EMITENTE_UF_CODIGO_IBGE, M.EMITENTE_MUNICIPIO_CODIGO
  FROM NORIX_FIS.MDFE M
 WHERE M.ID_MDFE = :ID_MDFE)"));
    Q_DadosCondutorMDFe = CriaQuery(this, QStringLiteral("Q_DadosCondutorMDFe"), QStringLiteral(R"(/*PRG# 9038*/
SELECT E.ID_ENTIDADE, NORIX.SO_NUMERO(E.CPF_CNPJ) CPF_CNPJ, F.NOME
  FROM NORIX_RH.FUNCIONARIO F, NORIX_VEN.ENTIDADE E
 WHERE E.ID_ENTIDADE = F.ID_ENTIDADE
   AND F.CODIGO_FUNCIONARIO = :CODIGO)"));
}

void GerenciadorMDFe::adicionarTagsFD(QStringList& linhas, db::TDataSet* query)
{
    adicionarCampos(linhas, query);
}

// Runs one PL/SQL block with a query that lives just for this call. Each key of valores must match
// a parameter name in the block. An ordinary failure is raised again with prefixo in front of the
// database's reason; an abort passes through unchanged. The blocks passed here commit by
// themselves, so a step that succeeded stays in the database whatever fails later.
void GerenciadorMDFe::executa(const QString& bloco, const QVariantMap& valores, const QString& prefixo)
{
    try {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_SituacaoMDFe"), bloco));
        for (auto it = valores.begin(); it != valores.end(); ++it)
            q->ParamByName(it.key())->SetValue(it.value());
        q->ExecSQL();
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& ex) {
        throw core::Exception(prefixo + erro(ex));
    }
}

// ---- the send ----------------------------------------------------------------------------------

void GerenciadorMDFe::enviarMDFeFacade(db::TQuery* selecao)
{
    // A load travels only with its invoices authorised, cancelled or typed in contingency: every
    // ticked manifest's load is checked before anything is sent.
    {
        // ROWNUM = 1 is enough because a single offending invoice blocks the manifest. Situation
        // 'D' is accepted only together with FORMA_EMISSAO 2, so an invoice typed in normal mode
        // blocks the load while one typed in contingency does not.
        core::Owned<db::TQuery> notas(CriaQuery(nullptr, QStringLiteral("Q_NotasRomaneioMDFe"), QStringLiteral(R"(/*PRG# 9038*/
SELECT M.NUMERO_MDFE
  FROM NORIX_FIS.MDFE M, NORIX_MAT.NOTA_SAIDA N, NORIX_NFE.NOTA_FISCAL F
 WHERE M.SEQUENCIAL_ROMANEIO = N.SEQUENCIAL_ROMANEIO
   AND N.ID_NOTA_FISCAL = F.ID_NOTA_FISCAL
   AND M.ID_MDFE = :ID_MDFE
   AND M.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
   AND F.SITUACAO NOT IN ('A', 'T', 'C')
   AND NOT (F.SITUACAO = 'D' AND F.FORMA_EMISSAO = 2)
   AND ROWNUM = 1
 ORDER BY M.NUMERO_MDFE, F.NUMERO_DOCUMENTO)")));
        for (selecao->First(); selecao->Active() && !selecao->Eof(); selecao->Next()) {
            // The query is closed before its parameters change, so that each pass opens it afresh
            // for the current manifest.
            notas->Close();
            notas->ParamByName(QStringLiteral("ID_MDFE"))->SetValue(selecao->FieldByName(QStringLiteral("ID_MDFE"))->Value());
            notas->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))
                ->SetValue(selecao->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->Value());
            notas->Open();
            if (!notas->IsEmpty()) {
                ui::MessageDlg(QStringLiteral("Atenção! Não foi possível transmitir MDFe: Documento ")
                                   + notas->FieldByName(QStringLiteral("NUMERO_MDFE"))->AsString()
                                   + QStringLiteral("\rPossui nota(s) em que a situação não está Autorizada, Cancelada "
                                                    "ou Contingência."),
                               ui::mtWarning, {ui::mbOK});
                // The user has already read the reason, so a silent abort follows. It is thrown
                // outside the try below, hence nothing is reselected, and no manifest has been
                // changed or sent at this point.
                throw core::EAbort();
            }
        }
        // The check left the cursor past the last row, or wherever it ended, so the selection is
        // put back on its first manifest for the steps that follow.
        if (selecao->Active())
            selecao->First();
    }
    try {
        // This check reads the window's own Q_MDFeSelecionado and the ids in NORIX.CLAUSULA_IN,
        // not the selecao argument, so the three must describe the same ticked manifests. A
        // refusal has already been explained in a box and ends the send without a reselection.
        if (!verificaSelecaoMDFe(QStringLiteral("E")))
            return;
        if (!selecao->IsEmpty())
            atualizarStatusMDFe();
        e_.RichProgresso->Clear();
        enviarLoteMDFe(selecao);
        e_.exibirLog(QString(), ui::clBlack);
        reselecionarMDFe(selecao);
    } catch (const core::EAbort&) {
        // The send may have changed situations before it stopped, so the selection is reloaded on
        // the failure paths as well as after success.
        reselecionarMDFe(selecao);
        throw;
    } catch (const std::exception& ex) {
        reselecionarMDFe(selecao);
        e_.exibirLog(erro(ex), ui::clRed);
    }
}

// Checks the selection for a send ("E") or a resolve ("R"). It does not stop at the first problem:
// each failing check shows its own box, and the result is false if at least one failed.
bool GerenciadorMDFe::verificaSelecaoMDFe(const QString& operacao)
{
    bool ok = true;
    db::TQuery* selecao = e_.Q_MDFeSelecionado;
    if (!selecao || !selecao->Active() || selecao->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Atenção! Selecione um MDFe para prosseguir! "), ui::mtWarning, {ui::mbOK});
        ok = false;
    }
    // Counts the ticked manifests in the wrong situation: other than 'D' for a send, other than
    // 'P' for a resolve. With D, D and P ticked, a send finds 1 and is refused. NVL turns a null
    // situation into a blank, so it counts as wrong; a plain comparison with null would let it
    // through.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_SituacaoSelecaoMDFe"), QStringLiteral(R"(/*PRG# 9038*/
SELECT COUNT(*) QTD
  FROM NORIX_FIS.MDFE M
 WHERE M.ID_MDFE IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1)
   AND ((:OPERACAO = 'E' AND NVL(M.SITUACAO_MDFE, ' ') <> 'D') OR (:OPERACAO = 'R' AND NVL(M.SITUACAO_MDFE, ' ') <> 'P')))")));
    q->ParamByName(QStringLiteral("OPERACAO"))->SetValue(operacao);
    q->Open();
    if (q->FieldByName(QStringLiteral("QTD"))->AsInteger() > 0) {
        ui::MessageDlg(operacao == u"E" ? QStringLiteral("Atenção! Somente é permitido enviar MDFe em Digitação!\rUtilize o "
                                                         "botão resolver caso tenha MDFe em Processamento.")
                                        : QStringLiteral("Atenção! Somente é permitido resolver MDFe em Processamento!\r"
                                                         "Utilize o botão enviar caso tenha MDFe em Digitação."),
                       ui::mtWarning, {ui::mbOK});
        ok = false;
    }
    // The reason is demanded only when sending in contingency, since setarFormaEmissaoMDFe stores
    // it with the manifest. A text of spaces counts as missing.
    if (operacao == u"E" && retornaModoMDFe().codigo == 2 && e_.motivoContingencia().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "), ui::mtWarning,
                       {ui::mbOK});
        ok = false;
    }
    return ok;
}

TFormaEmissao GerenciadorMDFe::retornaModoMDFe() const
{
    // Only item 1 of the combo means contingency; any other index, including -1 for no choice,
    // gives normal mode. The reason is returned in both modes, and setarFormaEmissaoMDFe discards
    // it for code 1.
    if (e_.comboModo->ItemIndex() == 1)
        return {2, QStringLiteral("CONTINGENCIA"), e_.motivoContingencia()};
    return {1, QStringLiteral("NORMAL"), e_.motivoContingencia()};
}

double GerenciadorMDFe::gerarNumeroLoteMDFe()
{
    // Each call takes a new value from the sequence, so it is called once per batch and the number
    // is shared by its manifests.
    return U_NORIX::ProximaSequencia(QStringLiteral("norix_fis.sq_mdfe_numero_lote"));
}

TRetornoManager GerenciadorMDFe::enviarLoteMDFe(db::TQuery* selecao)
{
    // The texts carry numbers assigned on this side, so the send stops when the manager reports
    // automatic numbering. The test comes before the lot number is drawn and before any row is
    // updated.
    if (e_.consultarNumeroAutomatico(QStringLiteral("mdfe")) == u"1")
        throw core::Exception(QStringLiteral("Atenção! Operação não permitida!\r    O ducumento MDF-e está com numeração\r"
                                             "      automática ativa no ManagerEdoc."));
    e_.exibirLog(QStringLiteral("Montando lote de envio MDFe..."), ui::clBlack);
    const double lote = gerarNumeroLoteMDFe();
    QStringList texto{QStringLiteral("Formato=tx2")};

    // Every text is built, its key checked, before any manifest leaves typing: a manifest without
    // its key stops the batch while all are still in "D".
    TMDFe mdfe;
    QList<double> montados;
    // The form of emission and the tag text are committed for each manifest as the loop goes. If a
    // later manifest raises, the earlier ones keep those values but stay in typing, and can be
    // sent again.
    for (selecao->First(); !selecao->Eof(); selecao->Next()) {
        mdfe.id_mdfe = selecao->FieldByName(QStringLiteral("ID_MDFE"))->AsInteger();
        setarFormaEmissaoMDFe(mdfe);
        gerarTagsMDFe(mdfe, lote);
        texto << mdfe.MDFe;
        montados << mdfe.id_mdfe;
        e_.exibirLog(QStringLiteral("MDFe ") + selecao->FieldByName(QStringLiteral("NUMERO_MDFE"))->AsString()
                         + QStringLiteral(" adicionado ao lote."),
                     ui::clBlack);
    }
    // Each change to 'P' is committed before the request goes out. If the post then fails or gets
    // no answer, the manifests remain in 'P': verificaSelecaoMDFe refuses them for a new send and
    // accepts them for a resolve, which avoids sending twice something the manager may already
    // have received.
    for (double id : montados)
        setarSituacaoMDFeProcessamento(id);

    e_.exibirLog(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"), ui::clBlack);
    const QString retorno = e_.Manager.post(kEnviaMDFe, {{QStringLiteral("arquivo"), texto.join(QStringLiteral("\r\n"))}});
    // The log entries need one number to be found by, and the batch's last manifest lends it. The
    // same number is used for the query entries further down.
    selecao->Last();
    const QString numero = selecao->FieldByName(QStringLiteral("NUMERO_MDFE"))->AsString();
    // The answer is recorded before it is checked, so that a refusal also leaves a trace. Only its
    // first 1800 characters are kept.
    e_.Registra_Log_Retorno(QStringLiteral("F_eDoc"), QStringLiteral("insert"),
                            QStringLiteral("Retorno MDFE - ") + numero + QStringLiteral(" - ") + retorno.left(1800).trimmed());
    e_.validaException(retorno);

    // Each manifest the answer names is queried by its key.
    QStringList consultas;
    for (const QString& linha : linhasDaResposta(retorno)) {
        // Lines that name no access key are skipped; nothing is queried for them, and their
        // manifests stay in 'P'.
        const QString chave = chaveRespostaEnvioMDFe(linha, e_.delimitador());
        if (chave.isEmpty())
            continue;
        consultas << e_.Manager.get(kConsultaMDFe, {{QStringLiteral("Campos"), kCamposEnvioMDFe},
                                                    {QStringLiteral("Filtro"), QStringLiteral("chave=") + chave}});
        e_.Registra_Log_Retorno(QStringLiteral("F_eDoc"), QStringLiteral("insert"),
                                QStringLiteral("Consulta MDFE - ") + numero + QStringLiteral(" - ")
                                    + consultas.join(QStringLiteral("\r\n")).left(1800).trimmed());
    }

    // Each line is applied on its own: one manifest's failure is logged and the others still count.
    const QString modo = retornaModoMDFe().descricao;
    TRetornoManager resultado;
    // One query can answer with several lines, so the answers are joined and split again, giving
    // one status line per pass.
    for (const QString& linha : linhasDaResposta(consultas.join(QStringLiteral("\r\n")))) {
        // The key is the second field because kCamposEnvioMDFe asks for nprotenvio and then chave;
        // changing that order breaks this lookup. Locate also moves the cursor to the manifest's
        // row, which is where ID_MDFE is read from next. A key outside the selection is ignored.
        const QString chave = linha.section(e_.delimitador(), 1, 1).trimmed();
        if (chave.isEmpty() || !selecao->Locate(QStringLiteral("CHAVE_ACESSO"), chave))
            continue;
        try {
            // A fresh record for each line keeps the fields of one manifest from leaking into the
            // next.
            TRetornoManager r;
            e_.processarRetornoManager(selecao->FieldByName(QStringLiteral("ID_MDFE"))->AsFloat(), chave, r, false, modo,
                                       linha);
            processarSituacaoMDFe(r, 0);
            exibirResultadoMDFe(r);
            resultado = r;
        } catch (const core::EAbort&) {
            throw;
        } catch (const std::exception& ex) {
            e_.exibirLog(erro(ex), ui::clRed);
        }
    }
    // Holds the last manifest applied without error, or a default record with id_documento 0 when
    // none was.
    return resultado;
}

void GerenciadorMDFe::setarFormaEmissaoMDFe(TMDFe& mdfe)
{
    // A manifest sent in contingency keeps when and why; a normal one keeps neither.
    const TFormaEmissao forma = retornaModoMDFe();
    mdfe.descricaoFormaEmissao = forma.descricao;
    // decode returns null when the form is 1, so switching a manifest back to normal clears the
    // date and reason of an earlier contingency. For form 2 the date is the database's clock, not
    // the workstation's.
    executa(QStringLiteral("begin\n  update norix_fis.mdfe set forma_emissao = :forma,\n"
                           "         contingencia_data = decode(:forma, 1, null, sysdate),\n"
                           "         contingencia_justificativa = decode(:forma, 1, null, :justificativa)\n"
                           "   where id_mdfe = :id_mdfe;\n  commit;\nend;"),
            {{QStringLiteral("forma"), forma.codigo},
             {QStringLiteral("justificativa"), forma.MotivoContingencia},
             {QStringLiteral("id_mdfe"), mdfe.id_mdfe}},
            QStringLiteral("Problemas ao setar a forma de Emissão do MDFe! "));
}

void GerenciadorMDFe::setarSituacaoMDFeProcessamento(double id_mdfe)
{
    // USER is the user of the database session, so usuario_transmissao records who was connected
    // when the manifest left typing.
    executa(QStringLiteral("begin\n  update norix_fis.mdfe set situacao_mdfe = 'P', usuario_transmissao = TRIM(USER)\n"
                           "   where id_mdfe = :id_mdfe;\n  commit;\nend;"),
            {{QStringLiteral("id_mdfe"), id_mdfe}}, QStringLiteral("Problemas ao setar a MDFe em processamento\r"));
}

void GerenciadorMDFe::gerarTagsMDFe(TMDFe& mdfe, double lote)
{
    // The technical notes in force are decided for each manifest by its id, and passed to the
    // generator as 1 or 0. The finished text is stored at once, so the copy exists even if a later
    // manifest stops the batch.
    NotasTecnicasMDFe notas;
    notas.NT_2021_001 = e_.notaTecnica2021Vigente(mdfe.id_mdfe) ? 1 : 0;
    notas.NT_2021_002 = e_.notaTecnicaVigente(QStringLiteral("2021.002"), 1.02, mdfe.id_mdfe) ? 1 : 0;
    notas.NT_2022_001 = e_.notaTecnicaVigente(QStringLiteral("2022.001"), 1, mdfe.id_mdfe) ? 1 : 0;
    tags_.gerarTagsMDFe(mdfe, lote, notas);
    gravarTX2MDFe(mdfe);
}

void GerenciadorMDFe::gravarTX2MDFe(const TMDFe& mdfe)
{
    try {
        // The prefix is empty because the message would be dropped anyway: only an abort leaves
        // this method. The lines are joined with CRLF, the same separator the batch uses when it
        // is posted.
        executa(QStringLiteral("begin\n  update norix_fis.mdfe set arquivo_tx2 = :tx2 where id_mdfe = :id_mdfe;\n"
                               "  commit;\nend;"),
                {{QStringLiteral("tx2"), mdfe.MDFe.join(QStringLiteral("\r\n"))}, {QStringLiteral("id_mdfe"), mdfe.id_mdfe}},
                QString());
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception&) {
        // The stored copy is for reading back only: the send goes on without it.
    }
}

} // namespace edoc
