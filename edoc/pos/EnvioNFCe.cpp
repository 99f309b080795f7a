// The manager window's interface to a point-of-sale program: the connection set-up for a company
// and point of sale, the send of a coupon as NFC-e or as NF-e, the manager's answer written to the
// coupon (situation, key, protocol, TX2, returned XML) and the send log in the caller's box and in
// the coupon's log columns.
#include "edoc/U_eDoc.h"
#include "edoc/pos/ComumNFCe.h"
#include "edoc/pos/RetornoNFCe.h"
#include "edoc/pos/TagsNFCe.h"

#include "framework/Componentes.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

using namespace edoc::nfce;

// ---- connection ---------------------------------------------------------------------------------

db::TDatabase* TF_eDoc::conexaoNFCe() const
{
    // The connection type decides: the shared database is looked up by name, otherwise the point
    // of sale's own connection must have been supplied. The lookup's result is returned untested,
    // which is why executaPDV checks for null itself.
    if (FtipoConexao == TTipoConexao::tcBDE)
        return db::TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    if (!ConexaoPDV)
        throw core::Exception(QStringLiteral("Atenção! A conexão do PDV não foi informada ao Gerenciador eDoc!"));
    return ConexaoPDV;
}

// Creates the coupon queries once per connection; repeated calls on the same connection return at
// once and keep open rows open.
void TF_eDoc::criarQueriesNFCe()
{
    db::TDatabase* conexao = conexaoNFCe();
    if (queriesNFCe_ && conexaoQueriesNFCe_ == conexao)
        return;
    // Pointers to the members, so each member is set to null and not just a copy of it. After a
    // change of connection the parameter query is new and closed: setarParametrosEDocNFCe has to
    // open it before a send reads from it.
    for (db::TQuery** q : {&Q_NFCe, &Q_Parametros_NFCe_DBE, &Q_Cancelamento_NFCe})
        core::FreeAndNil(*q);
    Q_NFCe = CriaQuery(this, QStringLiteral("Q_NFCe"), QStringLiteral(R"(/*PRG# 9065*/
SELECT C.SITUACAO, C.CHAVE_ACESSO, C.NUMERO_CUPOM, C.CRIACAO_USER, C.TIPO_EMISSAO_NFCE, C.SITUACAO_CUPOM_IGNORADO,
       C.ID_CUPOM, C.EMAIL
  FROM NORIX_PDV.CUPOM C
 WHERE C.ID_CUPOM = :P_ID_CUPOM)"));
    // A point-of-sale number of 0 or NULL matches all those of the company: with 1 and 2
    // registered, the first row is that of 1. The test stands in the ON clause, so an unknown
    // number still returns the company's parameters, with SEQUENCIAL_PDV NULL. A contingency type
    // of NULL or 0 is read as 9.
    Q_Parametros_NFCe_DBE = CriaQuery(this, QStringLiteral("Q_Parametros_NFCe_DBE"), QStringLiteral(R"(/*PRG# 9065*/
SELECT P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_SENHA, P.EDOC_SERIE_SCAN,
       P.EDOC_MOTIVOS_CONTINGENCIA, P.EDOC_DELIMITADOR, P.VERSAO_XML_NFCE, P.VERSAO_XML,
       NORIX_PDV.SO_NUMERO(E.CGC) CNPJ, P.IMPRESSORAS_EDOC, P.NFCE_IMPRESSORA, P.FORMA_IMPRESSAO, V.SERIE_NOTA,
       V.SERIE_NFE, P.CONTINGENCIA_FORMA,
       CASE WHEN NVL(P.TIPO_EMISSAO_CONTINGENCIA, 0) = 0 THEN 9 ELSE P.TIPO_EMISSAO_CONTINGENCIA END
         TIPO_EMISSAO_CONTINGENCIA,
       NVL(P.CONTINGENCIA_MOTIVO, 'Contingência OFFLINE configurada automaticamente pelo sistema') CONTINGENCIA_MOTIVO,
       D.SEQUENCIAL_PDV
  FROM NORIX_PDV.PARAMETROS P
  JOIN NORIX_PDV.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA
  LEFT JOIN NORIX_PDV.PARAMETROS_VENDA V ON V.CODIGO_EMPRESA = P.CODIGO_EMPRESA
  LEFT JOIN NORIX_PDV.PDV D ON D.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND NVL(:SEQUENCIAL_PDV, 0) IN (0, D.SEQUENCIAL_PDV)
 WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
 ORDER BY D.SEQUENCIAL_PDV)"));
    Q_Cancelamento_NFCe = CriaQuery(this, QStringLiteral("Q_Cancelamento_NFCe"), QStringLiteral(R"(/*PRG# 9065*/
SELECT C.CANCELAMENTO_DATA, C.SITUACAO, C.CANCELAMENTO_MOTIVO, C.NUMERO_CUPOM, C.DATA_EMISSAO, C.CHAVE_ACESSO,
       C.ID_CUPOM
  FROM NORIX_PDV.CUPOM C
 WHERE C.ID_CUPOM = :P_ID_CUPOM)"));
    for (db::TQuery* q : {Q_NFCe, Q_Parametros_NFCe_DBE, Q_Cancelamento_NFCe})
        q->SetDatabase(conexao);
    // Recorded only after the three queries exist and are bound, so an error on the way does not
    // mark the new connection as ready.
    conexaoQueriesNFCe_ = conexao;
    queriesNFCe_ = true;
}

// Must run before a send: it chooses the connection, opens the parameters and configures the
// manager.
void TF_eDoc::setarParametrosEDocNFCe(int empresa, TTipoConexao tipoConexao, double Sequencial_PDV,
                                      TOrigemEnvio_Log Origem_Envio_log)
{
    // Set first because criarQueriesNFCe gets its connection through conexaoNFCe, which reads this
    // field.
    FtipoConexao = tipoConexao;
    criarQueriesNFCe();
    Q_Parametros_NFCe_DBE->Close();
    Q_Parametros_NFCe_DBE->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
    Q_Parametros_NFCe_DBE->ParamByName(QStringLiteral("SEQUENCIAL_PDV"))->SetValue(Sequencial_PDV);
    // Left open on purpose: transmitir takes the XML versions, print form and printer from this
    // row, also when the manager's own settings come from Q_Parametros below.
    Q_Parametros_NFCe_DBE->Open();
    db::TDataSet* linha = Q_Parametros_NFCe_DBE;
    if (tipoConexao == TTipoConexao::tcBDE) {
        // On the shared connection the manager is the one of the company's NF-e.
        Q_Parametros->Close();
        Q_Parametros->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
        Q_Parametros->Open();
        linha = Q_Parametros;
    }
    // Without a parameter row the manager keeps its earlier configuration and the log origin is
    // not changed.
    if (linha->IsEmpty())
        return;
    const auto valor = [linha](const char* nome) { return linha->FieldByName(QLatin1String(nome))->Value(); };
    // Raised to the caller: the point-of-sale program shows it in its own way.
    Manager.configura({valor("EDOC_HOST"), valor("EDOC_PORTA"), valor("EDOC_GRUPO"), valor("EDOC_USUARIO"),
                       valor("EDOC_SENHA"), valor("EDOC_DELIMITADOR"), valor("CNPJ")});
    // Set last, so an error from configura leaves the previous origin in force.
    fOrigemEnvioNota = Origem_Envio_log;
}

// ---- log ----------------------------------------------------------------------------------------

void TF_eDoc::RegistrarLogNFCe(const QString& Ocorrencia, ui::TRichEdit* mmFita, double idCupom)
{
    // "Gravar" is a command, not a log line: it saves the box's text whatever the origin and adds
    // nothing to it.
    const bool gravar = Ocorrencia == u"Gravar";
    // Lines are saved as they come only for the point of sale and the sending thread; from the
    // manager window they reach the database with "Gravar". An id of zero or less is never
    // written.
    if ((fOrigemEnvioNota == TOrigemEnvio_Log::oePDV || fOrigemEnvioNota == TOrigemEnvio_Log::oeThreadEnvio || gravar)
        && idCupom > 0) {
        try {
            db::TDatabase* conexao = conexaoNFCe();
            core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_LogNFCe")));
            q->SetDatabase(conexao);
            // With a box, its whole text replaces LOG_OPERACAO_VENDA. Without one,
            // LOG_OPERACAO_ENVIO receives just the current line in place of the one before.
            if (mmFita) {
                QString texto = mmFita->Lines()->Text();
                // The manager window's box does not hold what was logged earlier, so the stored
                // text is read and put in front: "X" stored and "Y" in the box become "XY".
                if (gravar && fOrigemEnvioNota == TOrigemEnvio_Log::oeGerenciadoreDOC) {
                    q->SQL.SetText(QStringLiteral("SELECT LOG_OPERACAO_VENDA FROM NORIX_PDV.CUPOM WHERE ID_CUPOM = :ID_CUPOM"));
                    q->ParamByName(QStringLiteral("ID_CUPOM"))->SetValue(idCupom);
                    q->Open();
                    texto = (q->IsEmpty() ? QString() : q->Fields(0)->AsString()) + texto;
                    q->Close();
                }
                q->SQL.SetText(QStringLiteral(
                    "UPDATE NORIX_PDV.CUPOM SET LOG_OPERACAO_VENDA = :LOG_OPERACAO WHERE ID_CUPOM = :ID_CUPOM"));
                q->ParamByName(QStringLiteral("LOG_OPERACAO"))->SetValue(texto);
            } else {
                q->SQL.SetText(QStringLiteral(
                    "UPDATE NORIX_PDV.CUPOM SET LOG_OPERACAO_ENVIO = :LOG_OPERACAO WHERE ID_CUPOM = :ID_CUPOM"));
                q->ParamByName(QStringLiteral("LOG_OPERACAO"))->SetValue(Ocorrencia);
            }
            q->ParamByName(QStringLiteral("ID_CUPOM"))->SetValue(idCupom);
            q->ExecSQL();
            // Inside a cancellation the log goes with its transaction.
            if (!conexao->InTransaction())
                conexao->Commit();
        } catch (const std::exception& e) {
            // A log that cannot be written is an error for the caller, so it can end the operation
            // being logged.
            throw core::Exception(QStringLiteral("Ocorreu o seguinte erro ao tentar gerar o log no banco de dados: ")
                                  + msg(e));
        }
    }
    // The line enters the box after the save above, so the column receives it with the next call
    // or with "Gravar".
    if (mmFita && !gravar) {
        mmFita->Lines()->Add(QStringLiteral("   ") + Ocorrencia);
        // Lets the box repaint during a long send. Other waiting events run here too, so code that
        // logs can be re-entered from the user interface.
        ui::Application->ProcessMessages();
    }
}

void TF_eDoc::logNFCe(ui::TRichEdit* mmFita, double idCupom, const QString& linha, ui::TColor cor)
{
    if (mmFita) {
        // The attributes are set before the line is added, so that they apply to it. Every colour
        // but black is also bold.
        mmFita->SelAttributes()->Color = cor;
        mmFita->SelAttributes()->Style = cor != ui::clBlack ? ui::fsBold : 0;
    }
    RegistrarLogNFCe(linha, mmFita, idCupom);
}

// ---- coupon writers ------------------------------------------------------------------------------

void edoc::nfce::executaPDV(db::TDatabase* conexao, const QString& sql, const QVariantMap& valores,
                            const QString& prefixo, bool confirma)
{
    try {
        // Tested inside the try so that this message gets the caller's prefix as well.
        if (!conexao)
            throw core::Exception(QStringLiteral("Atenção! A conexão do PDV não foi informada ao Gerenciador eDoc!"));
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_SituacaoCupom"), sql));
        q->SetDatabase(conexao);
        // The map's keys must be the parameter names of the statement.
        for (auto it = valores.begin(); it != valores.end(); ++it)
            q->ParamByName(it.key())->SetValue(it.value());
        q->ExecSQL();
        if (confirma && !conexao->InTransaction())
            conexao->Commit();
    } catch (const std::exception& e) {
        // Whatever standard exception was caught, a core::Exception leaves here; callers cannot
        // tell the causes apart by type.
        throw core::Exception(prefixo + msg(e));
    }
}

namespace {

// Reads the situation with a fresh query, because the row in Q_NFCe dates from before the send. A
// coupon that does not exist gives an empty text.
QString situacaoDoCupom(db::TDatabase* conexao, double id)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_SituacaoNFCe"),
                                        QStringLiteral("SELECT SITUACAO   FROM NORIX_PDV.CUPOM   WHERE ID_CUPOM = :P_ID_CUPOM")));
    q->SetDatabase(conexao);
    q->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetValue(id);
    q->Open();
    return q->IsEmpty() ? QString() : q->Fields(0)->AsString();
}

} // namespace

// Writes situation, protocol, date and key in one statement, so an authorised coupon does not
// appear without its key.
void TF_eDoc::marcarCupomAutorizado(const edoc::TRetornoManager& r)
{
    // The text must fit the mask of the TO_DATE below: day, month, four-digit year and a 24-hour
    // time. A blank date from the manager is replaced by this machine's clock in the same format.
    const QString data = r.dataAutorizacao.trimmed().isEmpty()
                             ? core::Now().toQDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                             : r.dataAutorizacao.trimmed();
    // The COMMIT inside the block ends whatever transaction is open on the session, unlike the
    // confirma option of executaPDV, which respects the caller's. Do not call this in the middle
    // of a transaction that may have to be rolled back.
    executaPDV(conexaoNFCe(),
               QStringLiteral("BEGIN\n  UPDATE NORIX_PDV.CUPOM\n     SET SITUACAO = 'A', NUMERO_PROTOCOLO = :PROTOCOLO,\n"
                              "         DATA_AUTORIZACAO = TO_DATE(:DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS'),\n"
                              "         CHAVE_ACESSO = :CHAVE_ACESSO\n   WHERE ID_CUPOM = :ID_CUPOM;\n  COMMIT;\nEND;"),
               {{QStringLiteral("PROTOCOLO"), r.protocolo},
                {QStringLiteral("DATA_AUTORIZACAO"), data},
                {QStringLiteral("CHAVE_ACESSO"), r.chaveAcesso},
                {QStringLiteral("ID_CUPOM"), r.id_documento}},
               QStringLiteral("Ocorreu o seguinte erro ao atualizar a NFCe com autorizada: "));
}

namespace {

// Changes the situation alone and leaves key, protocol and dates as they are. It commits inside
// its block, with the same effect on an open transaction as marcarCupomAutorizado.
void marcaSituacao(db::TDatabase* conexao, double id, const char* situacao, const QString& prefixo)
{
    executaPDV(conexao,
               QStringLiteral("BEGIN\n  UPDATE NORIX_PDV.CUPOM SET SITUACAO = :SITUACAO WHERE ID_CUPOM = :ID_CUPOM;\n"
                              "  COMMIT;\nEND;"),
               {{QStringLiteral("SITUACAO"), QLatin1String(situacao)}, {QStringLiteral("ID_CUPOM"), id}}, prefixo);
}

} // namespace

// Situation "G". Called after marcarCupomAutorizado, it keeps the key and protocol just stored.
void TF_eDoc::marcarCupomDenegado(double id_cupom)
{
    marcaSituacao(conexaoNFCe(), id_cupom, "G", QStringLiteral("Problemas ao setar a situação da NFCe para Denegada!\r"));
}

// Situation "D", the only one from which validarSituacaoCupom lets a coupon be sent.
void TF_eDoc::marcarCupomDigitacao(double id_cupom)
{
    marcaSituacao(conexaoNFCe(), id_cupom, "D", QStringLiteral("Problemas ao setar a situação da NFCe para Digitação\r"));
}

// Situation "P", held from just before the send until the answer is applied.
void TF_eDoc::marcarCupomProcessamento(double id_cupom)
{
    marcaSituacao(conexaoNFCe(), id_cupom, "P",
                  QStringLiteral("Problemas ao setar a situação da NFCe para Em Processamento!\r"));
}

// Moves the issue date to now, but only for a coupon without an authorisation date and issued in
// the current month. One typed on the last day of a month and sent on the first of the next keeps
// its date, so it stays in its own month.
void TF_eDoc::atualizarDataEmissaoCupom(double id_cupom)
{
    executaPDV(conexaoNFCe(), QStringLiteral(R"(BEGIN
  UPDATE NORIX_PDV.CUPOM
     SET DATA_EMISSAO = CURRENT_DATE
   WHERE ID_CUPOM = :ID_CUPOM
     AND DATA_AUTORIZACAO IS NULL
     AND TO_CHAR(DATA_EMISSAO, 'MMYYYY') = TO_CHAR(SYSDATE, 'MMYYYY');
  COMMIT;
END;)"),
               {{QStringLiteral("ID_CUPOM"), id_cupom}}, QString());
}

void TF_eDoc::gravarTX2Cupom(double id_cupom, const QString& texto)
{
    // The stored text is for looking at later: a failure to keep it does not stop the send.
    try {
        // Inside the try as well, so a missing connection is ignored here like a failed update.
        db::TDatabase* conexao = conexaoNFCe();
        executaPDV(conexao,
                   QStringLiteral("UPDATE NORIX_PDV.CUPOM    SET NORIX_PDV.CUPOM.TXT2     = :PTXT2  "
                                  "WHERE NORIX_PDV.CUPOM.ID_CUPOM = :PID_CUPOM "),
                   {{QStringLiteral("PTXT2"), texto}, {QStringLiteral("PID_CUPOM"), id_cupom}}, QString(), true);
    } catch (const std::exception&) {
    }
}

// Stores the XML taken out of its CDATA wrapper and the raw answer beside it. Unlike
// gravarTX2Cupom it raises its errors: transmitir calls it before applying the answer, so a
// failure here leaves the coupon in "P".
void TF_eDoc::GravarXMLRetornoSefaz(const QString& XMLEnvio_RetornadoSEFAZ, const QString& RetornoSEFAZ, double id_cupom)
{
    try {
        db::TDatabase* conexao = conexaoNFCe();
        // The final true commits the update, unless the caller has a transaction open.
        executaPDV(conexao,
                   QStringLiteral("   UPDATE NORIX_PDV.CUPOM                          SET XML_SEFAZ         = :XML_SEFAZ, "
                                  "              RETORNO_SEFAZ     = :RETORNO_SEFAZ     WHERE ID_CUPOM = :ID_CUPOM "),
                   {{QStringLiteral("XML_SEFAZ"), edoc::extrairXMLCDATA(XMLEnvio_RetornadoSEFAZ)},
                    {QStringLiteral("RETORNO_SEFAZ"), RetornoSEFAZ},
                    {QStringLiteral("ID_CUPOM"), id_cupom}},
                   QString(), true);
    } catch (const std::exception& e) {
        throw core::Exception(QStringLiteral("Ocorreu o seguinte erro ao gravar o XML de retorno: ") + msg(e));
    }
}

double TF_eDoc::GerarNFCeNumeroLote(TTipoEnvioNFCe TipoEnvio)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_NumeroLoteNFCe"),
                                        TipoEnvio == TTipoEnvioNFCe::teNFCE
                                            ? QStringLiteral("SELECT NORIX_PDV.SQ_NUMERO_LOTE_NFCE.NEXTVAL  FROM DUAL ")
                                            : QStringLiteral("SELECT NORIX_PDV.SQ_NUMERO_LOTE_NFE  FROM DUAL ")));
    q->SetDatabase(conexaoNFCe());
    q->Open();
    return q->Fields(0)->AsFloat();
}

// ---- answers ---------------------------------------------------------------------------------------

QString TF_eDoc::buscarDescricaoSituacaoNFCe(const QString& situacao)
{
    // The description is only for display, so a failed lookup warns the user and returns an empty
    // text instead of ending the reading of the answer.
    try {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_DescricaoSituacaoNFCe"), QStringLiteral(
            "SELECT SUBSTR(NORIX_PDV.DESCRICAO_SITUACAO(:SITUACAO),1,100) DESCRICAO_SITUACAO  FROM DUAL")));
        q->SetDatabase(conexaoNFCe());
        q->ParamByName(QStringLiteral("SITUACAO"))->SetValue(situacao);
        q->Open();
        return q->Fields(0)->AsString();
    } catch (const std::exception& e) {
        ui::MessageDlg(QStringLiteral("Ocorreu o seguinte erro ao buscar a situação da NFCe:") + msg(e), ui::mtWarning,
                       {ui::mbOK});
        return {};
    }
}

// Passes the parser what it cannot know itself: the configured delimiter and, as a function, the
// database lookup of situation names.
edoc::TRetornoManager TF_eDoc::lerRetornoManagerNFCe(const QString& retorno, double id_cupom)
{
    return edoc::lerRetornoManagerNFCe(retorno, id_cupom, delimitador(),
                                       [this](const QString& s) { return buscarDescricaoSituacaoNFCe(s); });
}

// Asks the manager for one document by key and reads its answer without writing the coupon's
// situation here.
edoc::TRetornoManager TF_eDoc::consultarNFCePorChave(const QString& chave, TTipoEnvioNFCe tipo, double id_cupom)
{
    const bool nfce = tipo == TTipoEnvioNFCe::teNFCE;
    const QString retorno = Manager.get(kApi + caminhoTipo(tipo) + QStringLiteral("/consulta"),
                                        {{QStringLiteral("limite"), QStringLiteral("1")},
                                         {QStringLiteral("Campos"), kCamposConsulta},
                                         {QStringLiteral("Visao"), nfce ? QStringLiteral("TspdNFCe") : QStringLiteral("TspdNFe")},
                                         {QStringLiteral("Filtro"), QStringLiteral("chave=") + chave}});
    edoc::TRetornoManager r = lerRetornoManagerNFCe(retorno, id_cupom);
    // The status code may arrive in the description field, hence both are tested. 100 is the usual
    // authorisation and 150 one given after the deadline; only the NFC-e text tells them apart,
    // the NF-e has one text for both.
    if (r.descricaoRetorno == u"100" || r.codigoRetorno == u"100" || r.codigoRetorno == u"150") {
        if (!nfce)
            r.descricaoRetorno = QStringLiteral("Autorizado o uso da NFe");
        else if (r.codigoRetorno == u"150")
            r.descricaoRetorno = QStringLiteral("Autorizado o uso da NFCe, Autorização Fora Do Prazo");
        else
            r.descricaoRetorno = QStringLiteral("Autorizado o uso da NFCe");
    }
    return r;
}

// Translates the manager's situation into the coupon's. A value not listed here, such as "C",
// leaves the coupon untouched.
void TF_eDoc::aplicarRetornoNFCe(const edoc::TRetornoManager& r, ui::TRichEdit* mmFita, TTipoEnvioNFCe tipo)
{
    const QString& s = r.situacao;
    if (s == u"A") {
        marcarCupomAutorizado(r);
    } else if (s == u"G") {
        // Authorised first, to store key, protocol and date, then denied. In the reverse order the
        // coupon would end as "A".
        marcarCupomAutorizado(r);
        marcarCupomDenegado(r.id_documento);
    } else if (s == u"P") {
        marcarCupomProcessamento(r.id_documento);
    } else if (s == u"D") {
        // Refused or voided by the authority: the manager's copy goes, the coupon can be sent again.
        DescartarNFCe(r.id_documento, r.chaveAcesso, mmFita, tipo);
        // Comes after the discard, so if that raises an error the coupon does not return to "D".
        marcarCupomDigitacao(r.id_documento);
    } else if (s.isEmpty() || s == u"R" || s == u"ENVIADA" || s == u"RECEBIDA" || s == u"REGISTRADA") {
        // Nothing final was obtained, so the coupon goes back to "D" and can be sent again.
        marcarCupomDigitacao(r.id_documento);
    }
}

// ---- send ------------------------------------------------------------------------------------------

void TF_eDoc::abrirCupom(double idCupom)
{
    // Makes sure that the query exists on the current connection. The row stays open afterwards:
    // validarSituacaoCupom and transmitir read from it without opening it themselves.
    criarQueriesNFCe();
    Q_NFCe->Close();
    Q_NFCe->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetValue(idCupom);
    Q_NFCe->Open();
}

// Needs abrirCupom first, as it judges the row held in Q_NFCe. "E" demands situation "D" and "R"
// demands "P"; another operation code skips both tests. Each refusal shows its own message.
bool TF_eDoc::validarSituacaoCupom(const QString& operacao, const edoc::TFormaEmissao& forma)
{
    const QString situacao = Q_NFCe->FieldByName(QStringLiteral("SITUACAO"))->AsString();
    if (operacao == u"E" && situacao != u"D") {
        ui::MessageDlg(QStringLiteral("Atenção! Somente é permitido enviar NFCe em Digitação!\rUtilize o botão resolver "
                                      "caso tenha NFCe em Processamento."),
                       ui::mtWarning, {ui::mbOK});
        return false;
    }
    if (operacao == u"R" && situacao != u"P") {
        ui::MessageDlg(QStringLiteral("Atenção! Somente é permitido resolver NFCe em Processamento!\rUtilize o botão "
                                      "enviar caso tenha NFCe em Digitação."),
                       ui::mtWarning, {ui::mbOK});
        return false;
    }
    // Form 1 is the normal emission; every other form needs a reason that is not blank.
    if (forma.codigo != 1 && forma.MotivoContingencia.trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "), ui::mtWarning,
                       {ui::mbOK});
        return false;
    }
    return true;
}

// Prepares the coupon, checks it, sends it by its kind and decides the result from the situation
// found in the database. True means authorised, denied or sent in contingency.
bool TF_eDoc::EnviarNFCe(double idCupom, ui::TRichEdit* mmFita, const edoc::TFormaEmissao& FormaEmissaoSelecionada,
                         TTipoEnvioNFCe TipoEnvio)
{
    abrirCupom(idCupom);
    db::TDatabase* conexao = conexaoNFCe();
    // Keeps the coupon's emission form in step with the one chosen, but only while ID_TRANSMITIDO
    // is NULL or 0; a coupon already transmitted keeps its form.
    if (Q_NFCe->FieldByName(QStringLiteral("TIPO_EMISSAO_NFCE"))->AsInteger() != FormaEmissaoSelecionada.codigo) {
        executaPDV(conexao,
                   QStringLiteral("UPDATE NORIX_PDV.CUPOM    SET TIPO_EMISSAO_NFCE  = :P_ID_EMISSAO_CUPOM "
                                  "WHERE ID_CUPOM = :P_ID_CUPOM   AND NVL(ID_TRANSMITIDO,0) = 0"),
                   {{QStringLiteral("P_ID_EMISSAO_CUPOM"), int(FormaEmissaoSelecionada.codigo)},
                    {QStringLiteral("P_ID_CUPOM"), idCupom}},
                   QString(), true);
    }
    // Done before transmitir generates the tag text.
    atualizarDataEmissaoCupom(idCupom);
    if (!validarSituacaoCupom(QStringLiteral("E"), FormaEmissaoSelecionada))
        return false;

    edoc::TRetornoManager r;
    if (TipoEnvio == TTipoEnvioNFCe::teNFCE)
        transmitirNFCe(idCupom, mmFita, FormaEmissaoSelecionada, r);
    else if (TipoEnvio == TTipoEnvioNFCe::TeNFE)
        transmitirNFeCupom(idCupom, mmFita, FormaEmissaoSelecionada, r);

    // This test precedes the contingency rule at the end, so a text with "Exception" means failure
    // for every form of emission.
    if (r.descricaoRetorno.contains(QLatin1String("Exception")))
        return false;
    // Read from the database and not from r, because the NF-e path fills r only with the text of a
    // failure. "G" counts as done too: it is a final answer, not a failed send.
    const QString situacao = situacaoDoCupom(conexao, idCupom);
    if (situacao == u"A" || situacao == u"G")
        return true;
    return FormaEmissaoSelecionada.codigo != 1;   // a contingency send counts as done
}

namespace {

// The steps both kinds share: numbering check, batch, the tag text, the send, the consult of the
// key and its answer written to the coupon, the outcome in the log.
void transmitir(TF_eDoc& e, double idCupom, ui::TRichEdit* mmFita, const edoc::TFormaEmissao& forma,
                       edoc::TRetornoManager& resultado, TTipoEnvioNFCe tipo)
{
    const bool nfce = tipo == TTipoEnvioNFCe::teNFCE;
    const QString doc = nfce ? QStringLiteral("NFCe") : QStringLiteral("NFe");
    edoc::TRetornoManager r;
    // Set at once, so that the record names its coupon even when an early step fails.
    r.id_documento = idCupom;
    QString falha;
    try {
        // The number comes from the coupon; with the manager numbering by itself the two would
        // disagree, so the send is refused before a batch number is drawn.
        if (e.consultarNumeroAutomatico(caminhoTipo(tipo)) == u"1")
            throw core::Exception(nfce ? QStringLiteral("Atenção! Operação não permitida!\r    O ducumento NFC-e está com "
                                                        "numeração\r      automática ativa no ManagerEdoc.")
                                       : QStringLiteral("Atenção! Operação não permitida!\r    O ducumento NF-e está com "
                                                        "numeração\r      automática ativa no ManagerEdoc."));
        // Format 'f' without decimals matters: by default a double of 1234567 would be written as
        // 1.23457e+06.
        QStringList envelope{QStringLiteral("Formato=tx2"),
                             QStringLiteral("NumLote=") + QString::number(e.GerarNFCeNumeroLote(tipo), 'f', 0)};
        e.logNFCe(mmFita, idCupom, QString());
        e.logNFCe(mmFita, idCupom, kTracos);
        e.logNFCe(mmFita, idCupom, QStringLiteral("Início do Envio da ") + doc + QStringLiteral(" a SEFAZ"));
        e.logNFCe(mmFita, idCupom, QStringLiteral(" "));

        // The text is built before the coupon leaves typing: a refused payment keeps it sendable.
        db::TDataSet* par = e.Q_Parametros_NFCe_DBE;
        // The settings come from the open parameter row, in the order in which the parametros
        // structure takes them.
        edoc::ContextoTagsNFCe contexto;
        contexto.parametros = {par->FieldByName(QStringLiteral("VERSAO_XML_NFCE"))->AsString(),
                               par->FieldByName(QStringLiteral("VERSAO_XML"))->AsString(),
                               par->FieldByName(QStringLiteral("FORMA_IMPRESSAO"))->AsString(),
                               par->FieldByName(QStringLiteral("NFCE_IMPRESSORA"))->AsString()};
        contexto.ambiente = e.lblAmbiente->Caption();
        // When the window's label is empty the environment is asked of the manager, at the cost of
        // one more request.
        if (contexto.ambiente.trimmed().isEmpty())
            contexto.ambiente = TF_eDoc::ValidarStatusNFCe(e.Manager.get(kApi + QStringLiteral("nfce/status"))).Ambiente;
        // Called with the reason when the tag text is refused: it logs the reason and keeps it in
        // falha, from which the handler of EAbort fills the answer.
        contexto.alerta = [&](const QString& t) {
            falha = t;
            e.logNFCe(mmFita, idCupom, QStringLiteral("   ") + t, ui::clRed);
        };
        TNFCe cupom;
        cupom.id_NFCe = idCupom;
        cupom.TipoEnvio = tipo;
        edoc::TagsNFCe(e.conexaoNFCe()).gerarTagsNFCe(cupom, contexto);

        e.marcarCupomProcessamento(idCupom);
        envelope << cupom.NFCe;
        // The key as it was when EnviarNFCe opened the row; it also filters the consult after the
        // send.
        const QString chave = e.Q_NFCe->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString();
        if (nfce && !chave.isEmpty()) {
            // In the 44-digit access key the 35th digit, index 34, is the emission type. A key
            // made with 9 and now sent in another form, such as 1, adds the line that tells the
            // manager to ignore the mode. A shorter key counts as 0, which also avoids reading
            // past its end.
            const QChar digito = chave.size() >= 35 ? chave.at(34) : u'0';
            if (digito == u'9' && forma.codigo != 9)
                envelope << QStringLiteral("ignorarmodo=true");
        }
        const QString texto = envelope.join(QStringLiteral("\r\n"));
        // Kept before the request, so the text can be looked up even when the send fails.
        e.gravarTX2Cupom(idCupom, texto);

        e.logNFCe(mmFita, idCupom, QStringLiteral("   Enviando arquivo..."));
        e.logNFCe(mmFita, idCupom, QStringLiteral("   Aguardando retorno da SEFAZ..."));
        const QString envio = e.Manager.post(kApi + caminhoTipo(tipo) + QStringLiteral("/envia"),
                                             {{QStringLiteral("arquivo"), texto}});
        // The send's reply is kept only for the error check below; the coupon's outcome is taken
        // from this consult, newest record first.
        const QString retorno = e.Manager.get(kApi + caminhoTipo(tipo) + QStringLiteral("/consulta"),
                                              {{QStringLiteral("Campos"), kCamposConsulta},
                                               {QStringLiteral("Visao"), nfce ? QStringLiteral("TspdNFCe")
                                                                              : QStringLiteral("TspdNFe")},
                                               {QStringLiteral("Filtro"), QStringLiteral("chave=") + chave},
                                               {QStringLiteral("Ordem"), QStringLiteral("handle desc")}});
        e.logNFCe(mmFita, idCupom, QStringLiteral("   Processando retorno da SEFAZ..."));
        r = edoc::processarRetornoManagerNFCe(retorno, forma.descricao, tipo, idCupom, e.delimitador(),
                                              [&e](const QString& s) { return e.buscarDescricaoSituacaoNFCe(s); });
        // The raw answer is stored before it is applied, so it is there to look at even if
        // applying it fails.
        e.GravarXMLRetornoSefaz(r.xmlDestinatario, retorno, idCupom);
        e.aplicarRetornoNFCe(r, mmFita, tipo);
        // Checked after the coupon has been updated, so an error raised here changes the log and
        // the result but not the situation already written.
        if (r.situacao != u"A") {
            if (!nfce)
                e.validaException(r.descricaoRetorno);
            e.validaException(envio);
        }

        if (r.situacao == u"A") {
            e.logNFCe(mmFita, idCupom, QStringLiteral("   Autorizado o uso da ") + doc, ui::clGreen);
            // The authorisation is committed by now; an error while printing reaches the log and
            // the description but does not undo it.
            e.ImprimirNFe_NFCeManagerEdoc(QString::number(idCupom, 'f', 0), r.chaveAcesso, tipo, QStringLiteral("I"));
        } else if (forma.codigo == 1) {
            // In normal emission anything short of "A" is a failure and nothing is printed. In
            // contingency, "R", "ENVIADA" and "REGISTRADA" are good outcomes: logged in green and
            // printed.
            e.logNFCe(mmFita, idCupom, QStringLiteral("   ") + r.descricaoRetorno, ui::clRed);
        } else if (r.situacao == u"R" || r.situacao == u"ENVIADA" || r.situacao == u"REGISTRADA") {
            e.logNFCe(mmFita, idCupom, QStringLiteral("   ") + r.descricaoRetorno, ui::clGreen);
            e.ImprimirNFe_NFCeManagerEdoc(QString::number(idCupom, 'f', 0), r.chaveAcesso, tipo, QStringLiteral("I"));
        } else {
            e.logNFCe(mmFita, idCupom, QStringLiteral("   ") + r.descricaoRetorno, ui::clRed);
        }
        corNormal(mmFita);
    } catch (const core::EAbort&) {
        // The refusal is already in the log, in red.
        r.descricaoRetorno = falha;
    } catch (const std::exception& ex) {
        // Errors end here and are not raised, so that the closing lines below are still logged.
        e.logNFCe(mmFita, idCupom, QStringLiteral("   ") + msg(ex), ui::clRed);
        falha = msg(ex);
        r.descricaoRetorno = falha;
    }
    // Black is given explicitly, since the handlers above may have left the box in red.
    e.logNFCe(mmFita, idCupom, QStringLiteral(" "), ui::clBlack);
    e.logNFCe(mmFita, idCupom, QStringLiteral("Término do Envio da ") + doc + QStringLiteral(" a SEFAZ"));
    e.logNFCe(mmFita, idCupom, kTracos);
    // The NFC-e caller receives the whole record. The NF-e caller gets only a failure's text, and
    // an untouched record means that no step raised an error.
    if (nfce)
        resultado = r;
    else if (!falha.isEmpty())
        resultado.descricaoRetorno = falha;
}

} // namespace

void TF_eDoc::transmitirNFCe(double idCupom, ui::TRichEdit* mmFita, const edoc::TFormaEmissao& forma,
                             edoc::TRetornoManager& resultado)
{
    transmitir(*this, idCupom, mmFita, forma, resultado, TTipoEnvioNFCe::teNFCE);
}

void TF_eDoc::transmitirNFeCupom(double idCupom, ui::TRichEdit* mmFita, const edoc::TFormaEmissao& forma,
                                 edoc::TRetornoManager& resultado)
{
    // Only the NF-e path empties the window's progress box before it starts.
    RichProgresso->Lines()->Clear();
    transmitir(*this, idCupom, mmFita, forma, resultado, TTipoEnvioNFCe::TeNFE);
}
