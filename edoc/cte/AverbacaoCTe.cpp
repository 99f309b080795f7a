// The insurance endorsement of the manager's CT-e: the "Averbar Seguro" buttons of the CT-e and trip
// tabs, the run over a list of CT-e and the retry of pending cancellations, and each result stored in
// the CT-e's insurance, its trip orders' insurance and the endorsements of the MDF-e that carry it.
#include "edoc/cte/AverbacaoSeguro.h"
#include "edoc/cte/GerenciadorCTe.h"

#include "edoc/U_eDoc.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "platform/ui/Dialogs.h"

namespace edoc {

namespace {

// Finds cancelled CT-e whose endorsement is still pending cancellation. A stored endorsement
// answer is required, since without one there is nothing to cancel, and only the CT-e's first
// insurance row is looked at. The limit counts calendar days: with 7 days allowed, a CT-e issued
// late on the 10th is still taken throughout the 17th and no longer on the 18th. A null limit
// selects nothing.
const QString kAverbacaoPendente = QStringLiteral(R"(/*PRG# 9160*/
SELECT C.ID_CTE
  FROM NORIX_FIS.CTE C, NORIX_FIS.CTE_SEGURO CS, NORIX_FIS.SEGURADORA S
 WHERE C.SITUACAO = 'C'
   AND CS.ID_CTE = C.ID_CTE
   AND CS.ID_CTE_SEGURO = (SELECT MIN(X.ID_CTE_SEGURO) FROM NORIX_FIS.CTE_SEGURO X WHERE X.ID_CTE = C.ID_CTE)
   AND CS.RESPONSAVEL_SEGURO = 4
   AND CS.SITUACAO_AVERBACAO = 'P'
   AND CS.XML_RETORNO_AVERBACAO IS NOT NULL
   AND S.ID_SEGURADORA = CS.ID_SEGURADORA
   AND S.BO_ENVIAR_AVERBACAO_PENDENTE = 1
   AND TRUNC(SYSDATE) - TRUNC(C.DATA_EMISSAO) <= S.NUMERO_DIA_ENVIO
 ORDER BY C.SERIE, C.NUMERO_DOCUMENTO)");

// The three writes and the commit form one block, so an error in one leaves none of them
// committed; the commit also ends whatever transaction the session already had open. The orders
// updated are the CT-e's own order or, when it names none, all orders of its trip, limited to the
// CT-e's insurers. Each MDF-e gets the number once, on its lowest insurance id: with rows 31 and
// 32, only 31. The NOT EXISTS keeps a repeated run from inserting the same number again.
const QString kGravaAverbado = QStringLiteral(R"(begin
  UPDATE NORIX_FIS.CTE_SEGURO
     SET ORIGEM_AVERBACAO = 'A', XML_RETORNO_AVERBACAO = :xml, NUMERO_AVERBACAO = :protocolo,
         USUARIO_AVERBACAO = USER, DATA_AVERBACAO = TO_DATE(:data, 'DD/MM/YYYY HH24:MI:SS'),
         SITUACAO_AVERBACAO = 'A'
   WHERE ID_CTE = :id_cte;
  UPDATE NORIX_FIS.CTE_VIAGEM_PEDIDO_SEGURO S
     SET S.NUMERO_AVERBACAO = :protocolo
   WHERE S.ID_CTE_VIAGEM_PEDIDO IN (SELECT P.ID_CTE_VIAGEM_PEDIDO
                                      FROM NORIX_FIS.CTE_VIAGEM_PEDIDO P, NORIX_FIS.CTE C
                                     WHERE C.ID_CTE = :id_cte
                                       AND (P.ID_CTE_VIAGEM_PEDIDO = C.ID_CTE_VIAGEM_PEDIDO
                                            OR (C.ID_CTE_VIAGEM_PEDIDO IS NULL AND P.ID_CTE_VIAGEM = C.ID_CTE_VIAGEM)))
     AND S.ID_SEGURADORA IN (SELECT CS.ID_SEGURADORA FROM NORIX_FIS.CTE_SEGURO CS WHERE CS.ID_CTE = :id_cte);
  INSERT INTO NORIX_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO_AVERBACAO, ID_MDFE_SEGURO, NUMERO_AVERBACAO)
  SELECT NORIX_FIS.SQ_MDFE_SEGURO_AVERBACAO.NEXTVAL, MS.ID_MDFE_SEGURO, :protocolo
    FROM NORIX_FIS.MDFE_SEGURO MS
   WHERE MS.ID_MDFE_SEGURO IN (SELECT MIN(S.ID_MDFE_SEGURO)
                                 FROM NORIX_FIS.MDFE_SEGURO S, NORIX_FIS.MDFE_DOCUMENTO D
                                WHERE D.ID_CTE = :id_cte
                                  AND S.ID_MDFE = D.ID_MDFE
                                GROUP BY S.ID_MDFE)
     AND NOT EXISTS (SELECT 1 FROM NORIX_FIS.MDFE_SEGURO_AVERBACAO A
                      WHERE A.ID_MDFE_SEGURO = MS.ID_MDFE_SEGURO AND A.NUMERO_AVERBACAO = :protocolo);
  commit;
end;)");

// The MDF-e endorsement goes with the number it was stored under (the CT-e's endorsement) as well as
// with the cancellation's own protocol, should the insurer give a new one.
const QString kGravaCancelado = QStringLiteral(R"(begin
  DELETE FROM NORIX_FIS.MDFE_SEGURO_AVERBACAO A
   WHERE (A.NUMERO_AVERBACAO = :protocolo
          OR A.NUMERO_AVERBACAO IN (SELECT CS.NUMERO_AVERBACAO FROM NORIX_FIS.CTE_SEGURO CS WHERE CS.ID_CTE = :id_cte))
     AND A.ID_MDFE_SEGURO IN (SELECT S.ID_MDFE_SEGURO
                                FROM NORIX_FIS.MDFE_SEGURO S, NORIX_FIS.MDFE_DOCUMENTO D
                               WHERE D.ID_CTE = :id_cte
                                 AND S.ID_MDFE = D.ID_MDFE);
  UPDATE NORIX_FIS.CTE_SEGURO
     SET XML_RETORNO_CANCELAMENTO = :xml, NUMERO_AVERBACAO = :protocolo, USUARIO_CANCELAMENTO = USER,
         DATA_CANCELAMENTO = TO_DATE(:data, 'DD/MM/YYYY HH24:MI:SS'), SITUACAO_AVERBACAO = 'C'
   WHERE ID_CTE = :id_cte;
  commit;
end;)");

// Changes the situation only. The earlier answer and number stay, and kAverbacaoPendente needs
// that answer to find a failed cancellation again.
const QString kGravaPendente = QStringLiteral(R"(begin
  UPDATE NORIX_FIS.CTE_SEGURO SET SITUACAO_AVERBACAO = 'P' WHERE ID_CTE = :id_cte;
  commit;
end;)");

QString mensagemAverbacao(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

// Starts the run for the CT-e selected on screen, without asking for their status first. The
// refusal comes before the progress log is cleared, so a refused click leaves the previous log
// readable.
void GerenciadorCTe::averbarSeguroSelecionados()
{
    if (e_.FSemControle) {
        ui::MessageDlg(QStringLiteral("Atenção! \"Não poder ser efetuada a Averbação do Documento Fiscal\"! Processo sem Controle."),
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    e_.RichProgresso->Clear();
    e_.exibirLog(QStringLiteral("Iniciando processo de Averbação Seguro CTe..."), ui::clBlack);
    try {
        ProcessaAverbacaoSeguro(e_.selecionarCTe(), false);
    } catch (const core::EAbort&) {
        // An abort is passed on to the caller; its handler stands first so that the general one
        // below cannot take it.
        throw;
    } catch (const std::exception&) {
        // the run has logged what failed
    }
}

// Works in two passes, first the given list and then the pending cancellations, and each way out
// of the passes marks the original CT-e again. The list is read only to collect the ids; after
// that the method works on reopened selections, so callers should not count on the list's position
// or content afterwards.
void GerenciadorCTe::ProcessaAverbacaoSeguro(db::TQuery* lista, bool consultarStatus)
{
    // The CT-e of the list, to mark again at the end: the pending run replaces the selection.
    QList<double> ids;
    for (lista->First(); !lista->Eof(); lista->Next())
        ids << lista->FieldByName(QStringLiteral("ID_CTE"))->AsFloat();
    try {
        // The status query makes sense only with CT-e to ask about; an empty list skips it and the
        // first pass.
        if (consultarStatus && !ids.isEmpty())
            consultarStatusCTe();
        // Read again: the step before (a cancellation) may have changed their situations.
        if (!ids.isEmpty())
            averbarListaCTe(e_.reabrirCTeSelecionado(ids));
        // Runs even when the list was empty. A cancellation that failed in the first pass has just
        // been marked pending, so it can be tried a second time here if its insurer's settings
        // allow.
        averbarListaCTe(selecionarCTeAverbacaoPendente());
    } catch (const core::EAbort&) {
        // The selection is restored before the abort goes on, so the user finds the same CT-e
        // marked.
        remarcarSelecaoCTe(e_.reabrirCTeSelecionado(ids));
        throw;
    } catch (const std::exception& ex) {
        remarcarSelecaoCTe(e_.reabrirCTeSelecionado(ids));
        // The error ends here: it is shown in the log and the caller sees a normal return.
        e_.exibirLog(mensagemAverbacao(ex), ui::clRed);
        return;
    }
    remarcarSelecaoCTe(e_.reabrirCTeSelecionado(ids));
}

// Returns the reopened selection and not the search query, because averbarListaCTe needs the
// number and situation of each CT-e as well. The ids are copied in an inner block so that the
// search query is gone before the selection is reopened.
db::TQuery* GerenciadorCTe::selecionarCTeAverbacaoPendente()
{
    QList<double> ids;
    {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_CtePendenteAverbacaoSeguro"), kAverbacaoPendente));
        q->Open();
        for (; !q->Eof(); q->Next())
            ids << q->FieldByName(QStringLiteral("ID_CTE"))->AsFloat();
    }
    return e_.reabrirCTeSelecionado(ids);
}

// Handles the CT-e one at a time. A refusal by the insurer is logged and the loop goes on, but an
// exception is not caught here and leaves the rest of the list undone; results already stored
// stay, since each is committed by its own block.
void GerenciadorCTe::averbarListaCTe(db::TQuery* lista)
{
    for (lista->First(); !lista->Eof(); lista->Next()) {
        const double id_cte = lista->FieldByName(QStringLiteral("ID_CTE"))->AsFloat();
        const QString numero = lista->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString();
        const QString situacao = lista->FieldByName(QStringLiteral("SITUACAO"))->AsString();
        // Only an authorised CT-e has a document the insurer can endorse; a cancelled one has its
        // endorsement cancelled.
        if (situacao != u"A" && situacao != u"C") {
            e_.exibirLog(QString(), ui::clRed);
            e_.exibirLog(QStringLiteral("Averbação Seguro. CTe ") + numero + QStringLiteral(" não está autorizada."), ui::clRed);
            continue;
        }
        // 0 endorses and 1 cancels. The same number goes to the insurer's call and later picks the
        // SQL block, so a CT-e's situation alone decides both.
        const int operacao = situacao == u"C" ? 1 : 0;
        const QString palavra = operacao == 1 ? QStringLiteral("Cancelamento Averbação") : QStringLiteral("Averbado");
        const TXMLAverbacao r = AverbarSeguroCTe(operacao, id_cte);
        switch (r.tipoRetorno) {
        case TTipoRetorno::trAverbado:
            // The protocol is logged before it is stored, so it remains visible to the user if the
            // database write fails.
            e_.exibirLog(QString(), ui::clGreen);
            e_.exibirLog(QStringLiteral("Averbação Seguro. CTe ") + r.NumDoc + QStringLiteral(" ") + palavra
                             + QStringLiteral(" com Sucesso! Protocolo Averbação: ") + r.ProtocoloAverbacao,
                         ui::clGreen);
            gravarAverbacaoCTe(id_cte, operacao, r);
            break;
        case TTipoRetorno::trErroAverbacao:
            // Marks the insurance as pending. The message below takes the number from the list and
            // not from the answer.
            gravarAverbacaoCTe(id_cte, operacao, r);
            e_.exibirLog(QString(), ui::clRed);
            e_.exibirLog(QStringLiteral("Averbação Seguro. CTe ") + numero + QStringLiteral(". Erro: ") + r.CodigoErro
                             + QStringLiteral(" | ") + r.DescCompletaErro,
                         ui::clRed);
            break;
        case TTipoRetorno::trTeste:
            // A test answer is stored in the same way as a real one, protocol included.
            gravarAverbacaoCTe(id_cte, operacao, r);
            e_.exibirLog(QString(), ui::clGreen);
            e_.exibirLog(QStringLiteral("Averbação Seguro. CTe ") + r.NumDoc
                             + QStringLiteral(" Averbado com Sucesso! Protocolo Averbação: ") + r.ProtocoloAverbacao,
                         ui::clGreen);
            break;
        // No insurer was involved, so nothing is logged or stored and the situation stays as it
        // was.
        case TTipoRetorno::trNaoUtilizaWebService:
        case TTipoRetorno::trNaoPossuiSeguradora:
            break;
        }
    }
}

// Stores one answer according to its type: success writes the protocol and the XML, anything else
// only marks the CT-e's insurance as pending. Callers must leave out answers that involved no
// insurer, because they would be marked pending too.
void GerenciadorCTe::gravarAverbacaoCTe(double id_cte, int operacao, const TXMLAverbacao& r)
{
    const bool sucesso = r.tipoRetorno == TTipoRetorno::trAverbado || r.tipoRetorno == TTipoRetorno::trTeste;
    const QString prefixo = QStringLiteral("Problemas ao gravar a averbação do seguro da CTe!\r");
    if (!sucesso) {
        executa(kGravaPendente, {{QStringLiteral("id_cte"), id_cte}}, prefixo);
        return;
    }
    // The insurer's date and hour are joined with one space to fit the mask DD/MM/YYYY HH24:MI:SS
    // in both SQL blocks. Without a date the database server's clock is used, in that same layout;
    // changing either side alone breaks the conversion.
    const QString data = !r.DataAverbacao.trimmed().isEmpty()
                             ? r.DataAverbacao.trimmed() + QStringLiteral(" ") + r.HoraAverbacao.trimmed()
                             : U_NORIX::DataHoraServidor().toQDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // One parameter list serves both blocks, so a parameter renamed or added in one must be
    // matched in the other.
    executa(operacao == 0 ? kGravaAverbado : kGravaCancelado,
            {{QStringLiteral("xml"), r.XML}, {QStringLiteral("protocolo"), r.ProtocoloAverbacao},
             {QStringLiteral("data"), data}, {QStringLiteral("id_cte"), id_cte}},
            prefixo);
}

} // namespace edoc
