/*
 * Builds the reclassification document of a load and posts it to the webhooks API.
 * Post_Reclassificacao opens the connection, checks that the resource is enabled, asks Documento
 * for the text and sends it with RequestJson. Documento relies on abrir, which binds the same id
 * and kind to the header and item queries and opens them. Both queries share the ItensFat joins,
 * so a change there affects header and items alike.
 */
#include "edoc/integration/Reclassificacao.h"

#include "edoc/integration/Conexao.h"
#include "edoc/integration/JsonDataSet.h"
#include "framework/Componentes.h"
#include "core/Exceptions.h"
#include "platform/data/TQuery.h"

namespace {

// These two names must match the rows of the integration tables; otherwise RecursoHabilitado finds
// nothing and Post_Reclassificacao answers "OK" without sending.
const QString NomeApi = QStringLiteral("QuorvaneWebhooks");
const QString NomeRecurso = QStringLiteral("Reclassificacao");

// The orders of a load whose items took batches of a product other than their entry stock
// account's, that account's product being a stock material (it has an EFD item type).
const QString ItensFat = QStringLiteral(R"(
  FROM NORIX_VEN.PEDIDO P
  JOIN NORIX_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
  JOIN NORIX_VEN.ITEM_PEDIDO_LOTE L ON L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO
  JOIN NORIX_VEN.PRODUTO PL ON PL.SEQUENCIAL_PRODUTO = NVL(L.SEQUENCIAL_PRODUTO_LOTE, L.SEQUENCIAL_PRODUTO)
  JOIN NORIX_VEN.CONTA_CORRENTE_PRODUTO C ON C.SEQUENCIAL_CONTA_CORRENTE = I.SEQ_CONTA_CORRENTE_ENTRADA
  JOIN NORIX_VEN.PRODUTO PC ON PC.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO
  JOIN NORIX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = PC.CODIGO_MATERIAL
  JOIN NORIX_FIS.TIPO_ITEM_EFD T ON T.ID_TIPO_ITEM_EFD = M.ID_TIPO_ITEM_EFD
 WHERE :tipo = 'FAT'
   AND P.SEQUENCIAL_ROMANEIO = :id_reclassificacao)");

} // namespace

TReclassificacao::TReclassificacao(core::TComponent* owner) : core::TComponent(owner)
{
    SetName(QStringLiteral("Reclassificacao"));
    // DISTINCT folds the joined item rows into one row per company, issue date and load; the
    // document text is the load's number after "ROM", such as "ROM123".
    QReclassificacao = CriaQuery(this, QStringLiteral("TReclassificacao"), QStringLiteral(R"(/*PRG# 2101*/
SELECT CODIGO_EMPRESA, DATA, DOCUMENTO
  FROM (SELECT DISTINCT P.CODIGO_EMPRESA, P.DATA_EMISSAO DATA, 'ROM' || P.SEQUENCIAL_ROMANEIO DOCUMENTO)") + ItensFat
                                                                                 + QStringLiteral(R"()
 ORDER BY DATA, DOCUMENTO)"));
    // One row per origin product, destination product and warehouse. QUANTIDADE counts the batch
    // rows behind it and PESO adds up their weight, so three batches of 10 each give 3 and 30. The
    // warehouse is the same on both sides, because only the product changes.
    TItemReclassificacao = CriaQuery(this, QStringLiteral("TItemReclassificacao"), QStringLiteral(R"(/*PRG# 2101*/
SELECT PL.CODIGO_PRODUTO CODIGO_PRODUTO_ORIGEM, L.CODIGO_ALMOXARIFADO CODIGO_ALMOXARIFADO_ORIGEM,
       ' ' ID_ENDERECO_ORIGEM, PC.CODIGO_PRODUTO CODIGO_PRODUTO_DESTINO,
       L.CODIGO_ALMOXARIFADO CODIGO_ALMOXARIFADO_DESTINO, ' ' ID_ENDERECO_DESTINO,
       COUNT(*) QUANTIDADE, SUM(L.PESO) PESO)") + ItensFat + QStringLiteral(R"(
   AND PL.CODIGO_PRODUTO <> PC.CODIGO_PRODUTO
 GROUP BY PL.CODIGO_PRODUTO, PC.CODIGO_PRODUTO, L.CODIGO_ALMOXARIFADO
 ORDER BY PL.CODIGO_PRODUTO, PC.CODIGO_PRODUTO)"));
}

// False means that there is no header, and so nothing to send. A header without items is an error
// and raises. Any kind other than "FAT" finds no header, as the queries compare :tipo with that
// text.
bool TReclassificacao::abrir(const QString& id, const QString& tipo)
{
    bool ok = false;
    const double numero = id.trimmed().toDouble(&ok);
    for (db::TQuery* q : {QReclassificacao, TItemReclassificacao}) {
        q->Close();
        // An id that is not a number is searched as 0.
        q->ParamByName(QStringLiteral("id_reclassificacao"))->SetAsFloat(ok ? numero : 0);
        q->ParamByName(QStringLiteral("tipo"))->SetAsString(tipo);
    }
    QReclassificacao->Open();
    if (QReclassificacao->IsEmpty())
        return false;
    TItemReclassificacao->Open();
    if (TItemReclassificacao->IsEmpty())
        throw core::Exception(QStringLiteral("Não foi encontrado o item para a Reclassificacao informada: ") + id);
    return true;
}

QString TReclassificacao::Documento(const QString& AId_Reclassificacao, const QString& AOperacao,
                                    const QString& ATipoReclassificacao)
{
    if (!abrir(AId_Reclassificacao, ATipoReclassificacao))
        return {};
    // Only the first header row enters the document. A load whose orders were issued on two dates
    // has two rows, and the earlier date is used.
    QReclassificacao->First();
    // The id is written as the caller's text: a JSON number.
    bool numero = false;
    AId_Reclassificacao.trimmed().toDouble(&numero);
    // The items array is written first as text and handed to LinhaJson as an extra member, so
    // "itens" comes after the header's fields inside "dados".
    return QStringLiteral("{\"documento\":\"Reclassificacao\",\"operacao\":") + integracao::TextoJson(TConexao::RetornaOperacao(AOperacao))
        + QStringLiteral(",\"id_integracao\":") + (numero ? AId_Reclassificacao.trimmed() : QStringLiteral("0"))
        + QStringLiteral(",\"dados\":")
        + integracao::LinhaJson(*QReclassificacao, {QStringLiteral("\"itens\":") + integracao::LinhasJson(*TItemReclassificacao)})
        + u'}';
}

// An exception other than EAbort comes back as its message, so the caller tells success from
// failure by the text. EAbort passes through.
QString TReclassificacao::Post_Reclassificacao(const QString& AId_Reclassificacao, const QString& AOperacao,
                                               const QString& ATipoReclassificacao, const QString& AJsonRetorno)
{
    try {
        core::Owned<TConexao> conexao(new TConexao);
        if (!TConexao::RecursoHabilitado(NomeApi, NomeRecurso))
            return QStringLiteral("OK");
        const QString documento = Documento(AId_Reclassificacao, AOperacao, ATipoReclassificacao);
        if (documento.isEmpty())
            return QStringLiteral("OK");
        int status = 0;
        // The HTTP verb is POST whatever AOperacao says. The operation itself travels inside the
        // document and as the log's method.
        return conexao->RequestJson(NomeApi, QStringLiteral("I"), TConexao::RetornaNomeServico(NomeApi, NomeRecurso),
                                    AId_Reclassificacao, documento, status, AOperacao, AJsonRetorno);
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}
