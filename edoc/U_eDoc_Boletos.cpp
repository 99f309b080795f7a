// After-send hand-offs of boletos and expedition files.
#include "edoc/U_eDoc.h"
#include "edoc/expedicao/ArquivoExpedicao.h"
#include "boletos/U_EdocImpressaoBoleto.h"
#include "boletos/U_PlugBoleto.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/TDateTime.h"
#include "platform/data/Transaction.h"

namespace {

// Key list 9: the outgoing notes of the authorised notes of key list 7 whose titles are not card
// titles; true when one of them has open titles that take boletos (collection species 'CO').
bool notasComBoleto()
{
    // Key lists are rows of NORIX.CLAUSULA_IN told apart by CHAVE. List 9 is emptied first so
    // notes of an earlier run don't mix in; list 7 must already be filled, since the query below
    // selects from it.
    U_NORIX::LimpaClausulaIn(9);
    // The type of the order's collection species wins and the note's own is the fallback: an order
    // of type CA with a note of type CO gives DUPLICATA 'S', and the note is skipped. TITULOS
    // counts just the note's open titles of species type CO.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Documentos_Financeiros"), QStringLiteral(R"(SELECT S.CODIGO_EMPRESA, S.SEQUENCIAL_NOTA_SAIDA, S.ORIGEM,
       CASE WHEN NVL(EP.TIPO, EN.TIPO) = 'CA' THEN 'S' ELSE 'N' END DUPLICATA,
       (SELECT COUNT(*) FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER RI
         INNER JOIN NORIX_FIN.TITULO_RECEBER T ON (T.SEQUENCIAL_TITULO_RECEBER = RI.SEQUENCIAL_TITULO_RECEBER)
         INNER JOIN NORIX_FIN.ESPECIE_COBRANCA EC ON (EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA AND EC.TIPO = 'CO')
         WHERE RI.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA AND T.DATA_BAIXA IS NULL) TITULOS
  FROM NORIX_MAT.NOTA_SAIDA S
  LEFT JOIN NORIX_VEN.PEDIDO P ON (P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO)
  LEFT JOIN NORIX_FIN.ESPECIE_COBRANCA EP ON (EP.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA)
  LEFT JOIN NORIX_FIN.ESPECIE_COBRANCA EN ON (EN.ID_ESPECIE_COBRANCA = S.ID_ESPECIE_COBRANCA)
 WHERE S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 7)
 ORDER BY S.SEQUENCIAL_NOTA_SAIDA DESC)")));
    q->Open();
    bool existe = false;
    for (q->First(); !q->Eof(); q->Next())
        if (q->FieldByName(QStringLiteral("DUPLICATA"))->AsString() != u"S") {
            // The insert comes before the title count is looked at, so list 9 also holds notes
            // without titles; the return value tells whether there is a boleto to make.
            U_NORIX::InsereClausulaIn(9, q->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->AsInteger());
            // A note without titles has no boleto to make.
            existe = existe || q->FieldByName(QStringLiteral("TITULOS"))->AsInteger() > 0;
        }
    return existe;
}

// Key list 7: the authorised notes (return-entry notes only when they take boletos).
void notasAutorizadas(db::TQuery* notas, bool devolucaoEntrada)
{
    // Emptied first, so the list ends up holding just the notes of this data set.
    U_NORIX::LimpaClausulaIn(7);
    // The loop leaves the cursor past the last row. Callers that read a field of notas afterwards
    // must call First() again, as both do.
    for (notas->First(); !notas->Eof(); notas->Next()) {
        if (!notas->FieldByName(QStringLiteral("SITUACAO"))->AsString().startsWith(u'A'))
            continue;
        // A note of origin DE enters the list when devolucaoEntrada is true; notes of other
        // origins enter whatever its value.
        if (notas->FieldByName(QStringLiteral("ORIGEM"))->AsString() != u"DE" || devolucaoEntrada)
            U_NORIX::InsereClausulaIn(7, notas->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsInteger());
    }
}

} // namespace

// A company without a parameter row, or with a null parameter, counts as not taking boletos for
// return entries.
bool TF_eDoc::devolucaoEntradaBoleto(double codigo_empresa)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_DevolucaoEntradaBoleto"), QStringLiteral(
        "SELECT NVL(DEVOLUCAO_ENTRADA_BOLETO, 0) D FROM NORIX_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA")));
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(codigo_empresa);
    q->Open();
    return !q->IsEmpty() && q->FieldByName(QStringLiteral("D"))->AsInteger() == 1;
}

// Reads the notes of key list 9, so notasComBoleto must have run before. One answer serves the
// whole batch: the type on the account of the open title with the lowest sequence number.
QString TF_eDoc::tipoRemessaPlugBoleto()
{
    // The title's own account comes before its bank's default. The left joins keep a title that
    // has neither, so it still yields a row, with a null type.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_TipoRemessa"), QStringLiteral(R"(SELECT CC.TIPO_REMESSA
  FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER RI
 INNER JOIN NORIX_FIN.TITULO_RECEBER T ON (T.SEQUENCIAL_TITULO_RECEBER = RI.SEQUENCIAL_TITULO_RECEBER)
  LEFT JOIN NORIX_FIN.BANCO B ON (B.CODIGO_BANCO = T.CODIGO_BANCO)
  LEFT JOIN NORIX_FIN.CONTA_CORRENTE CC
    ON (CC.SEQUENCIAL_CONTA_CORRENTE = NVL(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE))
 WHERE RI.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 9)
   AND T.DATA_BAIXA IS NULL
 ORDER BY T.SEQUENCIAL_TITULO_RECEBER)")));
    q->Open();
    const QString tipo = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("TIPO_REMESSA"))->AsString().trimmed();
    // No open title, no account or a blank type all end as "SM", the type that sends
    // etapaBoletosAposEnvio to the boleto window.
    return tipo.isEmpty() ? QStringLiteral("SM") : tipo;
}

// Fills key lists 7 and 9, then picks one of two routes by remittance type: registration in the
// service, or the boleto window for "SM". Another type that the service does not register produces
// nothing. Errors are logged and not passed on to the sending that came before.
void TF_eDoc::etapaBoletosAposEnvio(db::TQuery* notas)
{
    try {
        // Closing and opening again runs the query anew, so SITUACAO is judged as it stands now
        // and not as it was when the set was last opened.
        notas->Close();
        notas->Open();
        if (notas->IsEmpty())
            return;
        const double empresa = notas->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat();
        notasAutorizadas(notas, devolucaoEntradaBoleto(empresa));
        // Called for its effect of filling key list 9, which tipoRemessaPlugBoleto and the
        // registration read; the result is not needed on this path.
        notasComBoleto();
        const QString tipo = tipoRemessaPlugBoleto();
        if (boletos::RegistraNoServico(tipo)) {
            registrarBoletosPlugBoleto();
        } else if (tipo == u"SM") {
            // notasAutorizadas has run the cursor to the end, so it goes back to the first note,
            // whose LINHA_DIGITAVEL sets the operation for the batch: 1 when filled, 0 when blank.
            notas->First();
            const bool temLinha = !notas->FieldByName(QStringLiteral("LINHA_DIGITAVEL"))->AsString().trimmed().isEmpty();
            gerarBoletosNotas(notas, temLinha ? 1 : 0);
        }
    } catch (const std::exception& e) {
        exibirLog(QString::fromUtf8(e.what()), ui::clRed);
    }
    // Placed after the catch so that the lists are emptied on failure too. The chosen route may
    // have cleared list 9 already.
    U_NORIX::LimpaClausulaIn(7);
    U_NORIX::LimpaClausulaIn(9);
}

// Rebuilds key lists 7 and 9 itself, so it does not depend on etapaBoletosAposEnvio having filled
// them. The number in operacao becomes a boletos::TOperacaoBoleto, so callers must pass a value of
// that enumeration.
void TF_eDoc::gerarBoletosNotas(db::TQuery* notas, int operacao)
{
    // Declared outside the try, so the window lives until the method ends; it is created only when
    // there is a boleto to make.
    core::Owned<TF_eDocImpressaoBoleto> janela;
    try {
        notas->First();
        const double empresa = notas->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat();
        const bool devolucaoEntrada = devolucaoEntradaBoleto(empresa);
        notasAutorizadas(notas, devolucaoEntrada);
        const bool existe = notasComBoleto();
        // Back to the first note after the loop in notasAutorizadas, because ORIGEM is read from
        // the current row further down.
        notas->First();
        // The order matters: notasComBoleto has just filled the key list 9 that
        // tipoRemessaPlugBoleto reads, and without open titles that second query is not run.
        if (existe && tipoRemessaPlugBoleto() == u"SM") {
            janela.reset(new TF_eDocImpressaoBoleto(this));
            janela->Empresa = empresa;
            janela->SetEnviaBoletoApenasSeNaoExistir(1);
            janela->LogGerenciador = [this](const QString& t, ui::TColor c) { exibirLog(t, c); };
            auto op = boletos::TOperacaoBoleto(operacao);
            // When the first note is a return entry and the company takes boletos for those, the
            // operation asked for by the caller gives way to opVisualizar.
            if (notas->FieldByName(QStringLiteral("ORIGEM"))->AsString() == u"DE" && devolucaoEntrada)
                op = boletos::opVisualizar;
            exibirLog(QString(), ui::clBlack);
            // A refusal here skips the generation without a message from this method.
            if (boletosHomologados()) {
                exibirLog(QStringLiteral("Iniciando geração e envio dos Boletos..."), ui::clBlack);
                if (janela->GerenciarGeracaoBoleto(op, true, false))
                    exibirLog(QStringLiteral("Geração dos Boletos Concluída..."), ui::clGreen);
                else
                    exibirLog(QStringLiteral("Falha no Envio dos Boletos!"), ui::clRed);
            }
        }
    } catch (const core::EAbort&) {
        // a refusal the boleto window has shown
    } catch (const std::exception& e) {
        exibirLog(QString::fromUtf8(e.what()), ui::clRed);
    }
    U_NORIX::LimpaClausulaIn(7);
    U_NORIX::LimpaClausulaIn(9);
}

// Checks the open boleto titles of the notes in key list 7, which must be filled beforehand. It
// answers true when no title needs the check, and stops at the first account that is refused.
bool TF_eDoc::boletosHomologados()
{
    // The account is the first non-null of the title's corresponding account, its own account and
    // the bank's: null, 12 and 30 give 12. DISTINCT folds titles that share species, account and
    // authorisation code into one check. In Oracle a null joins as empty text, so a title without
    // an account gets "-" as CONTA.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_BoletosHomologados"), QStringLiteral(R"(SELECT DISTINCT T.ID_ESPECIE_COBRANCA,
       NVL(T.SEQ_CONTA_CORRESPONDENTE, NVL(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE)) SEQUENCIAL_CONTA_CORRENTE,
       CC.NUMERO_CONTA || '-' || CC.DIGITO CONTA, T.SUPPLIER_CODIGO_AUTORIZACAO
  FROM NORIX_MAT.NOTA_SAIDA S
 INNER JOIN NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER RI ON (RI.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA)
 INNER JOIN NORIX_FIN.TITULO_RECEBER T ON (T.SEQUENCIAL_TITULO_RECEBER = RI.SEQUENCIAL_TITULO_RECEBER)
 INNER JOIN NORIX_FIN.ESPECIE_COBRANCA EC ON (EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA AND EC.TIPO = 'CO')
  LEFT JOIN NORIX_FIN.BANCO B ON (B.CODIGO_BANCO = T.CODIGO_BANCO)
  LEFT JOIN NORIX_FIN.CONTA_CORRENTE CC
    ON (CC.SEQUENCIAL_CONTA_CORRENTE = NVL(T.SEQ_CONTA_CORRESPONDENTE, NVL(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE)))
 WHERE S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 7)
   AND T.DATA_BAIXA IS NULL)")));
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        // A title that carries a supplier authorisation code is left out of the account check.
        if (!q->FieldByName(QStringLiteral("SUPPLIER_CODIGO_AUTORIZACAO"))->AsString().trimmed().isEmpty())
            continue;
        if (!U_NORIX::BoletoHomologado(q->FieldByName(QStringLiteral("CONTA"))->AsString(), true,
                                       q->FieldByName(QStringLiteral("ID_ESPECIE_COBRANCA"))->AsFloat(),
                                       q->FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))->AsFloat()))
            return false;
    }
    return true;
}

// Each title gets its own transaction, so a failure undoes just that title's number and those
// already committed stay. The result tells registrarBoletosPlugBoleto whether the title may go on.
bool TF_eDoc::gerarNossoNumero(double sequencial_titulo_receber)
{
    try {
        db::Transaction transacao(*db::TDatabase::FindDatabase(QStringLiteral("Data_Base")));
        core::Owned<db::TQuery> bloco(CriaQuery(nullptr, QStringLiteral("Q_GeraNossoNumero"), QStringLiteral(
            "begin norix_fin.pkg_titulo_receber.geranossonumero(:p_sequencial_titulo_receber); end;")));
        bloco->ParamByName(QStringLiteral("p_sequencial_titulo_receber"))->SetAsFloat(sequencial_titulo_receber);
        bloco->ExecSQL();
        transacao.Commit();
        return true;
    } catch (const std::exception& e) {
        // The title is not registered without its number: the bank would refuse it, or reuse one.
        exibirLog(QStringLiteral("Título ") + QString::number(qint64(sequencial_titulo_receber))
                      + QStringLiteral(": não foi possível gerar o nosso número; o boleto não foi registrado. ")
                      + QString::fromUtf8(e.what()),
                  ui::clRed);
        return false;
    }
}

// Works in a fixed order: open the titles, generate missing numbers, reopen, register, then render
// and print. Key list 9 must be filled by the caller. Errors are logged here and not passed on.
void TF_eDoc::registrarBoletosPlugBoleto()
{
    // The boleto window's title query is the registration's data set: the titles of the notes of
    // key list 9, or of the titles of key list 10 once a failed nosso número left one out.
    core::Owned<TF_eDocImpressaoBoleto> janela(new TF_eDocImpressaoBoleto(this));
    // A reference into the window's own query, so it is valid only while janela lives; janela
    // stands outside the try for the whole method.
    db::TQuery& titulos = *janela->Q_Impressao_Boleto_Laser;
    // Starts again from the window's original SQL on each call, so the criterion and ORDER BY of
    // the previous opening don't pile up. Both criteria are set to false before the wanted one is
    // set to true, and the parameters are bound after the text is complete.
    const auto abre = [&](const QString& bloco) {
        titulos.Close();
        titulos.SQL.SetText(janela->sql_boleto_laser);
        U_NORIX::AtivaBlocosSQL(titulos, {QStringLiteral("CRITERIO-00"), QStringLiteral("CRITERIO-01")}, false);
        U_NORIX::AtivaBlocosSQL(titulos, {bloco}, true);
        titulos.SQL.Add(QStringLiteral(" ORDER BY T.NOTA_SAIDA, T.SEQUENCIAL_TITULO_RECEBER "));
        titulos.ParamByName(QStringLiteral("OPCAO_VALOR"))->SetAsFloat(0);
        titulos.ParamByName(QStringLiteral("DATA_BASE"))->SetAsDateTime(core::Date());
        titulos.Open();
    };
    try {
        abre(QStringLiteral("CRITERIO-01"));
        titulos.First();
        // The first title decides for the whole set: a blank number or a lone "." means numbers
        // are still to be generated.
        const QString primeiro = titulos.FieldByName(QStringLiteral("NUMERO_TITULO_BANCO"))->AsString().trimmed();
        if (!titulos.IsEmpty() && (primeiro.isEmpty() || primeiro == u".")) {
            U_NORIX::LimpaClausulaIn(10);
            for (titulos.First(); !titulos.Eof(); titulos.Next()) {
                const double titulo = titulos.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->AsFloat();
                // Titles whose number failed stay out of list 10. Of titles 501, 502 and 503 with
                // a failure on 502, the list holds 501 and 503.
                if (gerarNossoNumero(titulo))
                    U_NORIX::InsereClausulaIn(10, int(titulo));
            }
            // The reopening does two things: it brings the new numbers into the data set and
            // narrows it to the titles of list 10.
            abre(QStringLiteral("CRITERIO-00"));
        }
        exibirLog(QStringLiteral("Incluindo Boletos no PlugBoleto. Por Favor, Aguarde..."), ui::clBlack);
        db::TQuery& obs = *janela->Q_Observacao_Banco;
        // Reads account and bank from the row titulos stands on when it is called, so the text
        // follows the title being handled. The query is closed and reopened because its parameters
        // change with the title.
        const auto observacao = [&]() {
            obs.Close();
            obs.ParamByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))
                ->SetValue(titulos.FieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT"))->Value());
            obs.ParamByName(QStringLiteral("BANCO"))->SetValue(titulos.FieldByName(QStringLiteral("CODIGO_BANCO"))->Value());
            obs.Open();
            return obs.IsEmpty() ? QString() : obs.FieldByName(QStringLiteral("OBSERVACAO_BOLETO"))->AsString();
        };
        const boletos::LogRegistro log = [this](const QString& t, ui::TColor c) { exibirLog(t, c); };
        boletos::IncluirBoletosPlugBoleto(titulos, observacao, log);

        // The registered ones rendered, stored and printed in one print.
        U_NORIX::LimpaClausulaIn(12);
        // List 12 takes the whole data set; the query below then keeps the titles that have an
        // ID_INTEGRACAO_PLUGBOLETO, so one left without an id is neither rendered nor printed.
        for (titulos.First(); !titulos.Eof(); titulos.Next())
            U_NORIX::InsereClausulaIn(12, titulos.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->AsInteger());
        core::Owned<db::TQuery> solicita(CriaQuery(nullptr, QStringLiteral("Q_SolicitaPlugBoleto"), QStringLiteral(R"(SELECT SEQUENCIAL_TITULO_RECEBER, VALOR, ID_INTEGRACAO_PLUGBOLETO
  FROM NORIX_FIN.TITULO_RECEBER
 WHERE SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 12)
   AND ID_INTEGRACAO_PLUGBOLETO IS NOT NULL
 ORDER BY SEQUENCIAL_TITULO_RECEBER)")));
        solicita->Open();
        if (!solicita->IsEmpty()) {
            // The same folder goes to both calls, the PDF step first and the print request after
            // it.
            const QString pasta = janela->PastaArquivos();
            boletos::GerarPDFBoletosPlugBoleto(*solicita, QStringLiteral("GESTAO_VENDAS"), QStringLiteral("E-DOC"), QString(), pasta);
            boletos::SolicitarImpressaoBoletos(*solicita, QStringLiteral("Print"), log, pasta);
        }
    } catch (const std::exception& e) {
        exibirLog(QString::fromUtf8(e.what()), ui::clRed);
    }
    // Emptied after success and after a caught error alike. List 7 is not touched here;
    // etapaBoletosAposEnvio, which filled it, clears it.
    for (int chave : {9, 10, 12, 13})
        U_NORIX::LimpaClausulaIn(chave);
}

// Goes through the notes and passes to gerarArquivoExpedicao those that are authorised, whose
// customer wants the file by e-mail and whose layout is usable and has fields. The other notes are
// skipped, with a message only when the layout itself is the obstacle.
void TF_eDoc::enviarArquivosExpedicao(db::TQuery* notas)
{
    // The inner joins leave no row for a recipient that is not registered as a customer.
    // SITUACAO_LAYOUT is 'A' for an inactive layout, 'B' for one not meant for expedition and null
    // otherwise; the inactive test comes first, so a layout with both conditions reports 'A'.
    core::Owned<db::TQuery> preferencia(CriaQuery(nullptr, QStringLiteral("Q_PreferenciaExpedicao"), QStringLiteral(R"(SELECT NVL(C.ENVIAR_ARQUIVO_EXPEDICAO_EMAIL, 0) ENVIAR_ARQUIVO_EXPEDICAO_EMAIL,
       C.ID_LAYOUT_ARQUIVO_EXP_REC, N.ID_ENTIDADE_DEST, N.NOME_DESTINATARIO, N.NUMERO_DOCUMENTO, N.CODIGO_EMPRESA,
       (SELECT CASE WHEN L.ATIVO = 0 THEN 'A' WHEN NVL(L.EXPEDICAO, 0) = 0 THEN 'B' END
          FROM NORIX_VEN.LAYOUT_ARQUIVO_EXP_REC L
         WHERE L.ID_LAYOUT_ARQUIVO_EXP_REC = C.ID_LAYOUT_ARQUIVO_EXP_REC) SITUACAO_LAYOUT
  FROM NORIX_NFE.NOTA_FISCAL N
 INNER JOIN NORIX_VEN.ENTIDADE E ON (E.ID_ENTIDADE = N.ID_ENTIDADE_DEST)
 INNER JOIN NORIX_FIN.CLIENTE C ON (C.ID_ENTIDADE = E.ID_ENTIDADE)
 WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL)")));
    bool primeira = true;
    for (notas->First(); !notas->Eof(); notas->Next()) {
        // Reset for each note, so a value left by the previous one is not taken for this one's
        // outcome.
        FcontrolaExibicaoMSGExpedicao = 0;
        if (!notas->FieldByName(QStringLiteral("SITUACAO"))->AsString().startsWith(u'A'))
            continue;   // only authorised invoices have shipped
        const double idNota = notas->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsFloat();
        // One query object serves the whole loop; it is closed and reopened so that the new
        // invoice id takes effect.
        preferencia->Close();
        preferencia->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetAsFloat(idNota);
        preferencia->Open();
        if (preferencia->IsEmpty())
            continue;
        const QString layout = preferencia->FieldByName(QStringLiteral("ID_LAYOUT_ARQUIVO_EXP_REC"))->AsString();
        const QString entidade = preferencia->FieldByName(QStringLiteral("ID_ENTIDADE_DEST"))->AsString();
        const QString situacao = preferencia->FieldByName(QStringLiteral("SITUACAO_LAYOUT"))->AsString();
        // Tested before the e-mail preference, so the layout warning also appears for a customer
        // who has the sending turned off.
        if (situacao == u"A" || situacao == u"B") {
            exibirLog(QStringLiteral("Arquivo Expedição não enviado porque o Layout ") + layout
                          + QStringLiteral(" parametrizado nas Preferências do Cliente ") + entidade
                          + (situacao == u"A" ? QStringLiteral(" não está Ativo.") : QStringLiteral(" não é do tipo Expedição.")),
                      ui::clRed);
            continue;
        }
        if (preferencia->FieldByName(QStringLiteral("ENVIAR_ARQUIVO_EXPEDICAO_EMAIL"))->AsInteger() != 1)
            continue;
        // The two opening lines are logged once, at the first invoice that passes the checks
        // above, and not at all when none does.
        if (primeira) {
            exibirLog(QStringLiteral("Configurando Layout Da Expedição para envio de email..."), ui::clBlack);
            exibirLog(QStringLiteral("Carregando parâmetros..."), ui::clBlack);
            primeira = false;
        }
        const double idLayout = preferencia->FieldByName(QStringLiteral("ID_LAYOUT_ARQUIVO_EXP_REC"))->AsFloat();
        // campos owns the field query for this turn of the loop; gerarArquivoExpedicao borrows the
        // pointer and must not keep it.
        const auto campos = edoc::expedicao::abreCamposLayout(idLayout);
        if (campos->IsEmpty())
            continue;
        gerarArquivoExpedicao(campos.get(), preferencia->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString(),
                              preferencia->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat(),
                              preferencia->FieldByName(QStringLiteral("NOME_DESTINATARIO"))->AsString(), idLayout, idNota,
                              preferencia->FieldByName(QStringLiteral("ID_ENTIDADE_DEST"))->AsFloat());
    }
    // Both values are set further down the call chain: the flag by gerarArquivoExpedicao, which
    // drops it to 0 with a red message, and vExisteAutoTexto by gerarNotificacaoExpedicao.
    if (FcontrolaExibicaoMSGExpedicao == 1 && vExisteAutoTexto)
        exibirLog(QStringLiteral("Envio de email com o Layout da Expedição finalizado."), ui::clBlack);
}
