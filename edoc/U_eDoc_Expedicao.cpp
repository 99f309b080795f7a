// The carrier e-mail of the loads whose invoices were authorised: one notification per address
// of the carrier for every ten invoices of a load.
#include "edoc/U_eDoc.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/TDateTime.h"

namespace {

QString texto(db::TDataSet& q, const char* campo)
{
    return q.FieldByName(QString::fromLatin1(campo))->AsString();
}

} // namespace

// Gathers the authorised invoices in key list 15, reads the loads they belong to, and walks the
// rows as groups: a group closes at a change of load or after ten rows, and its text is then
// written once for each address of the carrier. Nothing is mailed in this method; it inserts rows
// in NORIX.NOTIFICACAO with ENVIADO 0. The rows of notas must carry SITUACAO, ID_NOTA_FISCAL and
// CODIGO_EMPRESA.
void TF_eDoc::EnviarEmailTransportadora(db::TQuery* notas)
{
    // List 15 is emptied before it is filled, so that ids of an earlier run do not bring their
    // loads into this one.
    U_NORIX::LimpaClausulaIn(15);
    for (notas->First(); !notas->Eof(); notas->Next())
        if (notas->FieldByName(QStringLiteral("SITUACAO"))->AsString() == u"A")
            U_NORIX::InsereClausulaIn(15, notas->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsInteger());
    // The inner SELECT picks loads, not invoices: one authorised invoice in list 15 brings in the
    // other invoices of its load too. The order by load is what the grouping below relies on,
    // since it only compares a row with the one before. Addresses are not joined here, so a
    // carrier without one still returns rows and gets its log line further down.
    core::Owned<db::TQuery> Q_Transportadora(CriaQuery(nullptr, QStringLiteral("Q_Transportadora"), QStringLiteral(R"(SELECT R.SEQUENCIAL_ROMANEIO, T.SEQUENCIAL_TRANSPORTADORA, T.ID_AUTO_TEXTO,
       (SELECT MIN(EM.EMAIL) FROM NORIX_VEN.ENTIDADE_EMAIL EM WHERE EM.ID_ENTIDADE = T.ID_ENTIDADE) E_MAIL,
       S.SEQUENCIAL_PEDIDO, N.NUMERO_DOCUMENTO NOTA_SAIDA, N.DATA_EMISSAO, N.CHAVE_ACESSO, S.PESO_BRUTO, S.VALOR_TOTAL,
       R.PLACA_VEICULO, T.RAZAO_SOCIAL, 'N' TEXTO
  FROM NORIX_VEN.ROMANEIO R
 INNER JOIN NORIX_MAT.NOTA_SAIDA S ON (S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO)
 INNER JOIN NORIX_NFE.NOTA_FISCAL N ON (N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL)
 INNER JOIN NORIX_VEN.TRANSPORTADORA T ON (T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA)
 WHERE T.ENVIAR_EMAIL_TRANSPORTADORA = 1
   AND R.SEQUENCIAL_ROMANEIO IN (SELECT S2.SEQUENCIAL_ROMANEIO FROM NORIX_MAT.NOTA_SAIDA S2
                                  WHERE S2.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 15))
 ORDER BY R.SEQUENCIAL_ROMANEIO DESC, N.NUMERO_DOCUMENTO)")));
    Q_Transportadora->Open();
    // With no authorised invoice the list is empty and the IN matches nothing, so the method ends
    // here without a line in the log.
    if (Q_Transportadora->IsEmpty())
        return;
    exibirLog(QStringLiteral("Enviando e-mail para Transportadora ..."), ui::clBlack);

    core::Owned<db::TQuery> qryAutoTexto(CriaQuery(nullptr, QStringLiteral("qryAutoTexto"), QStringLiteral(
        "SELECT ASSUNTO, MENSAGEM, ID_PROCESSO_NOTIFICACAO FROM NORIX.AUTO_TEXTO WHERE ID_AUTO_TEXTO = :ID_AUTO_TEXTO")));
    // One row for each address, with the sender taken from the company's record. The inner joins
    // leave it empty when the carrier has no address.
    core::Owned<db::TQuery> Q_DadosEmailTransp(CriaQuery(nullptr, QStringLiteral("Q_DadosEmailTransp"), QStringLiteral(R"(SELECT EM.EMAIL DESTINO, E.MAIL_FATURAMENTO_SAIDA REMETENTE, E.RAZAO_SOCIAL
  FROM NORIX_VEN.TRANSPORTADORA T
 INNER JOIN NORIX_VEN.ENTIDADE_EMAIL EM ON (EM.ID_ENTIDADE = T.ID_ENTIDADE)
 INNER JOIN NORIX_FIS.EMPRESA E ON (E.CODIGO_EMPRESA = :CODIGO_EMPRESA)
 WHERE T.SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA
 ORDER BY EM.EMAIL)")));
    // The block commits by itself, so each notification is permanent once it has run; a failure at
    // a later address does not undo the earlier ones.
    core::Owned<db::TQuery> Q_InserirNotificacao(CriaQuery(nullptr, QStringLiteral("Q_InserirNotificacao"), QStringLiteral(R"(BEGIN
  INSERT INTO NORIX.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO, REMETENTE,
                                 DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)
  VALUES (:ID_NOTIFICACAO, :ID_PROCESSO_NOTIFICACAO, TRUNC(SYSDATE), TRIM(USER), 'E', :REMETENTE,
          :DESTINATARIO, :ASSUNTO, :MENSAGEM, 0, 'NORIX_NFE.NOTA_FISCAL', :CHAVE, :CODIGO_EMPRESA);
  COMMIT;
END;)")));

    // Both values are read once, after the loop above has run to its end, and every notification
    // of this run carries them, whichever load it lists.
    const QVariant empresa = notas->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
    const QString chave = notas->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsString();
    QString assunto, mensagem, lista, carregamento, transportadora;
    // Invoices in the open group, from 0 to 10. Zero means that the next row opens a new group and
    // must load its texts.
    int notasGrupo = 0;
    auto q = Q_Transportadora.get();
    q->First();
    while (!q->Eof()) {
        if (notasGrupo == 0) {
            carregamento = texto(*q, "SEQUENCIAL_ROMANEIO");
            transportadora = texto(*q, "RAZAO_SOCIAL");
            qryAutoTexto->Close();
            qryAutoTexto->ParamByName(QStringLiteral("ID_AUTO_TEXTO"))->SetValue(q->FieldByName(QStringLiteral("ID_AUTO_TEXTO"))->Value());
            qryAutoTexto->Open();
            Q_DadosEmailTransp->Close();
            Q_DadosEmailTransp->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
            Q_DadosEmailTransp->ParamByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"))
                ->SetValue(q->FieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"))->Value());
            Q_DadosEmailTransp->Open();
            // Takes the text by value, so the replacements work on a copy. The plate comes from
            // the row q stands on, which is why this has to run before q moves on. The tag for the
            // invoice list stays in the text until the group is complete.
            const auto troca = [&](QString t) {
                return t.replace(QStringLiteral("<placa_veiculo>"), texto(*q, "PLACA_VEICULO"), Qt::CaseInsensitive)
                    .replace(QStringLiteral("<sequencial_romaneio>"), carregamento, Qt::CaseInsensitive)
                    .replace(QStringLiteral("<razao_social_empresa>"), texto(*Q_DadosEmailTransp, "RAZAO_SOCIAL"), Qt::CaseInsensitive)
                    .replace(QStringLiteral("<razao_social_transportadora>"), transportadora, Qt::CaseInsensitive);
            };
            assunto = troca(texto(*qryAutoTexto, "ASSUNTO"));
            mensagem = troca(texto(*qryAutoTexto, "MENSAGEM"));
            lista.clear();
        }
        lista += QStringLiteral("     Pedido: ") + texto(*q, "SEQUENCIAL_PEDIDO") + QStringLiteral("\r\n")
            + QStringLiteral("     Nota: ") + texto(*q, "NOTA_SAIDA") + QStringLiteral("\r\n")
            + QStringLiteral("     Data: ")
            + core::FormatDateTime(QStringLiteral("dd/mm/yyyy"), q->FieldByName(QStringLiteral("DATA_EMISSAO"))->AsDateTime())
            + QStringLiteral("\r\n") + QStringLiteral("     Chave de Acesso: ") + texto(*q, "CHAVE_ACESSO") + QStringLiteral("\r\n")
            + QStringLiteral("     Peso Bruto: ") + texto(*q, "PESO_BRUTO") + QStringLiteral(" Kg ") + QStringLiteral("\r\n")
            + QStringLiteral("     Valor Total: R$ ") + texto(*q, "VALOR_TOTAL") + QStringLiteral("\r\n\r\n");
        ++notasGrupo;
        // The cursor moves before the group is closed, so from here on q may already stand on
        // another load. The code below therefore uses the copies in carregamento and
        // transportadora, not the fields of q.
        q->Next();
        const bool mesmaCarga = !q->Eof() && texto(*q, "SEQUENCIAL_ROMANEIO") == carregamento;
        // A load of 23 invoices gives groups of 10, 10 and 3. The first two end with the
        // continuation mark; the last does not. A load of exactly ten gets no mark, because
        // mesmaCarga is already false.
        if (mesmaCarga && notasGrupo < 10)
            continue;
        // The group ends: at another load, at the end, or after ten invoices.
        if (notasGrupo == 10 && mesmaCarga)
            lista += QStringLiteral("CONTINUE...");
        // Reset before the checks below, because their continue must also leave the next row to
        // open a new group. Otherwise the list would go on growing under the texts of the previous
        // load.
        notasGrupo = 0;
        // The list goes in last, so its own contents are not searched for the other tags.
        const QString corpo = QString(mensagem).replace(QStringLiteral("<lista_dados_notas>"), lista, Qt::CaseInsensitive);
        // A missing text skips this group only. As the check is made for each group, a load of 23
        // invoices logs the line three times.
        if (qryAutoTexto->IsEmpty()) {
            exibirLog(QStringLiteral("Texto de E-mail da Transportadora (") + transportadora + QStringLiteral(") não configurado!"),
                      ui::clBlack);
            continue;
        }
        if (Q_DadosEmailTransp->IsEmpty()) {
            exibirLog(QStringLiteral("Nenhum e-mail da Transportadora (") + transportadora + QStringLiteral(") configurado!"),
                      ui::clBlack);
            continue;
        }
        bool enviado = false;
        for (Q_DadosEmailTransp->First(); !Q_DadosEmailTransp->Eof(); Q_DadosEmailTransp->Next()) {
            // The try is inside the loop over addresses, so a failed insert is logged and the next
            // address still gets its row.
            try {
                Q_InserirNotificacao->ParamByName(QStringLiteral("ID_NOTIFICACAO"))
                    ->SetAsFloat(U_NORIX::ProximaSequencia(QStringLiteral("NORIX.SQ_NOTIFICACAO")));
                Q_InserirNotificacao->ParamByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO"))
                    ->SetValue(qryAutoTexto->FieldByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO"))->Value());
                Q_InserirNotificacao->ParamByName(QStringLiteral("REMETENTE"))->SetAsString(texto(*Q_DadosEmailTransp, "REMETENTE"));
                Q_InserirNotificacao->ParamByName(QStringLiteral("DESTINATARIO"))->SetAsString(texto(*Q_DadosEmailTransp, "DESTINO"));
                Q_InserirNotificacao->ParamByName(QStringLiteral("ASSUNTO"))->SetAsString(assunto);
                Q_InserirNotificacao->ParamByName(QStringLiteral("MENSAGEM"))->SetAsMemo(corpo);
                Q_InserirNotificacao->ParamByName(QStringLiteral("CHAVE"))->SetAsString(chave);
                Q_InserirNotificacao->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
                Q_InserirNotificacao->ExecSQL();
                enviado = true;
            } catch (const std::exception&) {
                exibirLog(QStringLiteral("Erro ao enviar email. Verifique os dados do Remetente e/ou Destinatário"), ui::clBlack);
            }
        }
        // One successful insert is enough for this line, even when another address of the same
        // group failed.
        if (enviado)
            exibirLog(QStringLiteral("E-mail do Romaneio (") + carregamento + QStringLiteral(") enviado para Transportadora (")
                          + transportadora + QStringLiteral(")."),
                      ui::clBlack);
    }
    exibirLog(QStringLiteral("Envio de email para Transportadora finalizado."), ui::clBlack);
}
