/*
 * Traces the boxes of a load's orders back to the slaughtered animals and their farms, and sends
 * each order's XML to the Safe Trace service through an external library. EnviaIntegracaoSafeTrace
 * drives it: for each order it builds the message objects from the database, stores their XML if
 * asked to, reads the stored text back through a second connection and sends that. Storing has to
 * be committed before the send, or the second connection would not see the row. An accepted order
 * is marked E; a failure marks the load P, writes a notification and ends the run.
 */
#include "freight/monitoring/U_IntegracaoSafeTrace.h"

#include "freight/monitoring/U_IntegracaoMonitoramento.h"

#include "edoc/api/IntegracaoLog.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/Settings.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Application.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QXmlStreamWriter>

namespace U_IntegracaoSafeTrace {

namespace {

using core::Owned;

// The catches here take std::exception, so the text is found by type: a core::Exception gives its
// QString message, another exception its what() read as UTF-8.
QString msg(const std::exception& e)
{
    if (const auto* c = dynamic_cast<const core::Exception*>(&e))
        return c->message();
    return QString::fromUtf8(e.what());
}

// CriaQuery gets no owner, so the Owned handle returned here is what frees the query. Without
// `conexao` the query keeps the database CriaQuery gave it; only the send and the setup of its
// connection pass their own.
Owned<db::TQuery> consulta(const QString& nome, const QString& sql, db::TDatabase* conexao = nullptr)
{
    Owned<db::TQuery> q(CriaQuery(nullptr, nome, sql));
    if (conexao)
        q->SetDatabase(conexao);
    return q;
}

db::TDatabase& dataBase()
{
    db::TDatabase* d = db::TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    if (!d)
        throw core::Exception(QStringLiteral("Não foi possível conectar ao banco de dados."));
    return *d;
}

// Each store and situation is committed by itself: the send reads through a second connection.
void executaGravando(db::TQuery& q)
{
    dataBase().RunInTransaction([&] { q.ExecSQL(); });
}

QString texto(const db::TQuery& q, const char* campo)
{
    return q.FieldByName(QString::fromLatin1(campo))->AsString();
}

// The statements already multiply weights by 1000 and round them, so llround only takes the whole
// number out of the double: a weight of 12.345 arrives as 12345.0 and leaves as 12345. `nulo`
// tells a missing weight from a real zero, since both return 0.
qint64 milesimos(const db::TQuery& q, const char* campo, bool& nulo)
{
    const db::TField* f = q.FieldByName(QString::fromLatin1(campo));
    nulo = f->IsNull();
    return nulo ? 0 : qint64(std::llround(f->AsFloat()));
}

QString peso(const db::TQuery& q, const char* campo)
{
    bool nulo = false;
    const qint64 m = milesimos(q, campo, nulo);
    return nulo ? QString() : FormataPeso(m);
}

// A null date gives an empty text and so an empty element in the XML, not a made-up date.
QString data(const db::TQuery& q, const char* campo, bool comHora = true)
{
    const db::TField* f = q.FieldByName(QString::fromLatin1(campo));
    return f->IsNull() ? QString() : DataUTC(f->AsDateTime().toQDateTime(), comHora);
}

// A text where the service takes a 64-bit integer: anything but a whole number fails the order.
qint64 inteiro64(const QString& valor, const char* campo)
{
    // trimmed() lets padded text through, but an empty text or one with a letter or punctuation
    // leaves ok false and throws. A 14-digit CNPJ fits a qint64 and would overflow 32 bits.
    bool ok = false;
    const qint64 n = valor.trimmed().toLongLong(&ok);
    if (!ok)
        throw core::Exception(QStringLiteral("\"%1\" não é um número inteiro válido (%2)")
                                  .arg(valor, QString::fromLatin1(campo)));
    return n;
}

// The customer, or another of its head office's group, takes part.
const QString GrupoParticipa = QStringLiteral(R"(EXISTS (SELECT 1 FROM NORIX_FIN.CLIENTE G
                WHERE NVL(G.ATIVO_SAFE_TRACE, 0) = 1
                  AND NVL(G.CGC_MATRIZ, G.CGC) = NVL(C.CGC_MATRIZ, C.CGC)))");

// One statement serves two uses: :PEDIDO = 0 gives the participating orders of the whole load,
// another value just that order, which is why PEDIDO and SEQUENCIAL_PEDIDO are bound with the same
// number. The appended GrupoParticipa refers to the alias C, so the statement must join CLIENTE
// under that name. GrupoParticipa must also stay above this constant, because they are initialised
// in order of declaration.
const QString SqlPedidos = QStringLiteral(R"(SELECT TO_CHAR(P.SEQUENCIAL_PEDIDO) SEQUENCIAL_PEDIDO, E.SIF, PA.DESTINATARIO_SAFE_TRACE
  FROM NORIX_VEN.PEDIDO P
 INNER JOIN NORIX_FIN.CLIENTE C ON (C.CODIGO_CLIENTE = P.CODIGO_CLIENTE)
 INNER JOIN NORIX_VEN.PARAMETROS PA ON (PA.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND NVL(PA.INTEGRA_SAFE_TRACE, 0) = 1)
 INNER JOIN NORIX_FIS.EMPRESA E ON (E.CODIGO_EMPRESA = P.CODIGO_EMPRESA)
 WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
   AND (:PEDIDO = 0 OR P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)
   AND )") + GrupoParticipa + QStringLiteral(R"(
 ORDER BY P.SEQUENCIAL_PEDIDO)");

// The boxes of the order. A batch whose production table has no boning weighing with a slaughter
// record came in as raw material: its slaughter date and SIF are those of its production order or
// of its item reception.
const QString SqlCaixas = QStringLiteral(R"(SELECT LE.ID_LOTE_ENTRADA, TO_CHAR(LE.ID_TABELA_PCP) ID_TABELA_PCP,
       TO_CHAR(P.SEQUENCIAL_PEDIDO) NUMERO_PEDIDO,
       NVL((SELECT MAX(PE.CODIGO_EAN) FROM NORIX_VEN.PRODUTO_EAN PE
             WHERE PE.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO AND PE.CODIGO_EMPRESA = P.CODIGO_EMPRESA
               AND PE.PADRAO = '13'), PR.CODIGO_BARRA) CODIGO_PRODUTO,
       PR.DESCRICAO, ROUND(IPL.PESO * 1000) PESO, LE.NUMERO_CAIXA, LE.DATA_PRODUCAO,
       LE.DATA_ABATE, LE.CODIGO_SIF, TO_CHAR(NS.NOTA_SAIDA) NOTA_SAIDA, LE.ID_PALLET_EXPEDICAO,
       NORIX.SO_NUMERO(C.CGC) CNPJ_DESTINO,
       (SELECT COUNT(*) FROM NORIX_PCP.ORDEM_PRODUCAO OA
         INNER JOIN NORIX_PEC.PESAGEM_DESOSSA PA ON (PA.ID_ORDEM_PRODUCAO = OA.ID_ORDEM_PRODUCAO)
         WHERE OA.ID_TABELA_PCP = LE.ID_TABELA_PCP AND PA.ID_REGISTRO_ABATE IS NOT NULL) ABATES,
       CASE WHEN LE.ID_ITEM_RECEPCAO_PRODUTO IS NULL THEN NVL(LE.DATA_ABATE, OP.DATA_ABATE)
            ELSE NVL(LE.DATA_ABATE, IRP.DATA_ABATE) END DATA_ABATE_MP,
       CASE WHEN LE.ID_ITEM_RECEPCAO_PRODUTO IS NULL THEN OP.SIF ELSE IRP.SIF END SIF_MP
  FROM NORIX_PCP.LOTE_ENTRADA LE
 INNER JOIN NORIX_VEN.ITEM_PEDIDO_LOTE IPL ON (IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE)
 INNER JOIN NORIX_VEN.ITEM_PEDIDO IP ON (IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO)
 INNER JOIN NORIX_VEN.PRODUTO PR ON (PR.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO)
 INNER JOIN NORIX_VEN.PEDIDO P ON (P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO)
 INNER JOIN NORIX_FIN.CLIENTE C ON (C.CODIGO_CLIENTE = P.CODIGO_CLIENTE)
  LEFT JOIN NORIX_MAT.NOTA_SAIDA NS ON (NS.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)
  LEFT JOIN NORIX_PCP.ORDEM_PRODUCAO OP
    ON (OP.ID_ORDEM_PRODUCAO = (SELECT MIN(O2.ID_ORDEM_PRODUCAO) FROM NORIX_PCP.ORDEM_PRODUCAO O2
                                 WHERE O2.ID_TABELA_PCP = LE.ID_TABELA_PCP))
  LEFT JOIN NORIX_VEN.ITEM_RECEPCAO_PRODUTO IRP ON (IRP.ID_ITEM_RECEPCAO_PRODUTO = LE.ID_ITEM_RECEPCAO_PRODUTO)
 WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
   AND )") + GrupoParticipa + QStringLiteral(R"(
 ORDER BY LE.ID_LOTE_ENTRADA)");

// The production tables of the order's boxes, bound as one text: ",12,15,".
const QString NaLista = QStringLiteral("INSTR(:TABELAS, ',' || TO_CHAR(TP.ID_TABELA_PCP) || ',') > 0");

// The link of the plant the order's raw material came from, as the plant's unit names it.
const QString SqlLink = QStringLiteral(R"(SELECT DISTINCT U.DBLINK
  FROM NORIX.UNIDADE U
 WHERE U.DBLINK IS NOT NULL
   AND U.CODIGO_EMPRESA IN (
       SELECT CIR.CODIGO_EMPRESA_ORIGEM FROM NORIX_VEN.CONSISTENCIA_ITEM_RECEPCAO CIR
        WHERE CIR.ID_ITEM_RECEPCAO_PRODUTO IN (
              SELECT LR.ID_ITEM_RECEPCAO_PRODUTO
                FROM NORIX_PCP.TABELA_PCP TP
               INNER JOIN NORIX_PCP.ORDEM_PRODUCAO OP ON (OP.ID_TABELA_PCP = TP.ID_TABELA_PCP)
               INNER JOIN NORIX_PEC.PESAGEM_DESOSSA PD ON (PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO AND PD.ID_REGISTRO_ABATE IS NULL)
               INNER JOIN NORIX_PCP.LOTE_ENTRADA LC ON (LC.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA)
               INNER JOIN NORIX_PCP.ORDEM_PRODUCAO OPC ON (OPC.ID_TABELA_PCP = LC.ID_TABELA_PCP)
               INNER JOIN NORIX_PEC.PESAGEM_DESOSSA PDC ON (PDC.ID_ORDEM_PRODUCAO = OPC.ID_ORDEM_PRODUCAO)
               INNER JOIN NORIX_PCP.LOTE_ENTRADA LR ON (LR.ID_LOTE_ENTRADA = PDC.ID_LOTE_ENTRADA)
               WHERE )") + NaLista + QStringLiteral(R"( AND LR.ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL
              UNION ALL
              SELECT LQ.ID_ITEM_RECEPCAO_PRODUTO
                FROM NORIX_PCP.TABELA_PCP TP
               INNER JOIN NORIX_PCP.ORDEM_PRODUCAO OP ON (OP.ID_TABELA_PCP = TP.ID_TABELA_PCP)
               INNER JOIN NORIX_PEC.PESAGEM_DESOSSA PD ON (PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO AND PD.ID_REGISTRO_ABATE IS NOT NULL)
               INNER JOIN NORIX_PCP.LOTE_ENTRADA LQ ON (LQ.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA)
               INNER JOIN NORIX_PCP.QUARTEIO Q ON (Q.ID_LOTE_ENTRADA = LQ.ID_LOTE_ENTRADA AND Q.ID_REGISTRO_ABATE IS NOT NULL)
               WHERE )") + NaLista + QStringLiteral(R"( AND LQ.ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL))
 ORDER BY 1)");

// The columns every branch of the entry query gives, the slaughter side read from `s` (a table
// suffix: empty, or "@" and a configured link).
QString colunasEntrada(const QString& s, const QString& numeroPedido, const QString& pesagem, const QString& sifDesossa)
{
    // %1 is the table suffix, %2 the order number expression, %3 the alias of the boning weighing
    // and %4 the SIF expression. UNION ALL matches columns by position, so the branches share this
    // one list, and each branch's FROM must supply its aliases, such as LA, RA, Q, CP, PRR, ET and
    // OC. Band 1 takes PESO1, other values PESO2. The MAX subqueries return single values, so that
    // several receipts of one purchase do not multiply the rows.
    return QStringLiteral(R"(SELECT TO_CHAR(%2) NUMERO_PEDIDO, LA.DATA DATA_ABATE, TO_CHAR(LA.SEQUENCIA) LOTE_ABATE,
       TO_CHAR(RA.SEQUENCIA_ABATE) SEQUENCIA_ABATE, RA.SEXO, TO_CHAR(Q.BANDA) BANDA, RA.NUMERO_DENTES,
       QC.DESCRICAO ACABAMENTO, ROUND(CASE WHEN Q.BANDA = 1 THEN CP.PESO1 ELSE CP.PESO2 END * 1000) PESO_QUENTE,
       %3.DATA_MOVIMENTO DATA_DESOSSA, TO_CHAR(%3.ID_PESAGEM_DESOSSA) LOTE_DESOSSA, F.DESCRICAO NOME_QUARTO,
       E.SIF, E.RAZAO_SOCIAL, E.UF, E.CIDADE, NORIX.SO_NUMERO(E.CGC) CNPJ_FRIGORIFICO,
       PRR.DESCRICAO NOME_PROPRIEDADE,
       CASE WHEN PRR.CNPJ_PROPRIEDADE IS NULL THEN ET.NOME ELSE PRR.DESCRICAO END RAZAO_PROPRIEDADE,
       NORIX.SO_NUMERO(NVL(PRR.CNPJ_PROPRIEDADE, ET.CPF_CNPJ)) CNPJ_PROPRIEDADE,
       CD.UF UF_PROPRIEDADE, CD.NOME MUNICIPIO_PROPRIEDADE, CD.LATITUDE, CD.LONGITUDE,
       PRR.NIRF, PRR.NUMERO_CAR, TO_CHAR(PRR.ID_PROPRIEDADE_RURAL) COD_PROPRIEDADE,
       (SELECT MAX(NFP.NUMERO_NOTA_FISCAL_PRODUTOR) FROM NORIX_PEC.NOTA_FISCAL_PRODUTOR%1 NFP
         INNER JOIN NORIX_PEC.RECEBIMENTO_GADO%1 RG ON (RG.ID_RECEBIMENTO_GADO = NFP.ID_RECEBIMENTO_GADO)
         WHERE RG.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO) NF_PROPRIEDADE,
       (SELECT MAX(G.NUMERO_GTA) FROM NORIX_PEC.GTA%1 G
         INNER JOIN NORIX_PEC.RECEBIMENTO_GADO%1 RG ON (RG.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO)
         WHERE RG.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO) GTA,
       %4 SIF_DESOSSA,
       (SELECT MAX(GE.DESCRICAO) FROM NORIX_PEC.ITEM_RECEBIMENTO_GADO%1 IRG
         INNER JOIN NORIX_PEC.RECEBIMENTO_GADO%1 RG ON (RG.ID_RECEBIMENTO_GADO = IRG.ID_RECEBIMENTO_GADO)
         INNER JOIN NORIX_PEC.ESPECIE_GADO%1 EG ON (EG.ID_ESPECIE_GADO = IRG.ID_ESPECIE_GADO)
         INNER JOIN NORIX_PEC.GRUPO_ESPECIE%1 GE ON (GE.ID_GRUPO_ESPECIE = EG.ID_GRUPO_ESPECIE)
         WHERE RG.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO) TIPO_PROTEINA)")
        .arg(s, numeroPedido, pesagem, sifDesossa);
}

// Branches a (local, `s` empty) and b (the plant of origin through its link): the boxes' production
// table boned from quarters of slaughtered carcasses.
QString ramoDesossa(const QString& s)
{
    // The suffix goes on the slaughter, purchase, farm, address and company tables; boning,
    // batches and quarters are read locally in both uses. With s = "@X" the text reads
    // NORIX_PEC.REGISTRO_ABATE@X RA, with an empty s the plain table name. The left joins keep a
    // carcass whose quality grade, CEP or city is missing.
    return colunasEntrada(s, QStringLiteral("TP.ID_TABELA_PCP"), QStringLiteral("PD"), QStringLiteral("LE.CODIGO_SIF"))
           + QStringLiteral(R"(
  FROM NORIX_PCP.TABELA_PCP TP
 INNER JOIN NORIX_PCP.FAMILIA F ON (F.ID_FAMILIA = TP.ID_FAMILIA)
 INNER JOIN NORIX_PCP.ORDEM_PRODUCAO OP ON (OP.ID_TABELA_PCP = TP.ID_TABELA_PCP)
 INNER JOIN NORIX_PEC.PESAGEM_DESOSSA PD ON (PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO)
 INNER JOIN NORIX_PCP.LOTE_ENTRADA LE ON (LE.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA)
 INNER JOIN NORIX_PCP.QUARTEIO Q ON (Q.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA)
 INNER JOIN NORIX_PEC.REGISTRO_ABATE%1 RA ON (RA.ID_REGISTRO_ABATE = Q.ID_REGISTRO_ABATE)
 INNER JOIN NORIX_PEC.CARCACA_PESAGEM%1 CP ON (CP.ID_CARCACA_PESAGEM = RA.ID_CARCACA_PESAGEM)
  LEFT JOIN NORIX_PEC.QUALIDADE_CARCACA%1 QC ON (QC.ID_QUALIDADE_CARCACA = CP.ID_QUALIDADE_CARCACA)
 INNER JOIN NORIX_PEC.LOTE_ABATE%1 LA ON (LA.ID_LOTE_ABATE = RA.ID_LOTE_ABATE)
 INNER JOIN NORIX_PEC.ORDEM_COMPRA_GADO%1 OC ON (OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO)
 INNER JOIN NORIX_PEC.PROPRIEDADE_RURAL%1 PRR ON (PRR.ID_PROPRIEDADE_RURAL = OC.ID_PROPRIEDADE_RURAL)
 INNER JOIN NORIX_VEN.ENTIDADE%1 ET ON (ET.ID_ENTIDADE = PRR.ID_ENTIDADE)
  LEFT JOIN NORIX_FIN.CEP%1 CE ON (CE.CEP = PRR.CEP)
  LEFT JOIN NORIX_FIN.CIDADE%1 CD ON (CD.CODIGO_CIDADE = CE.CODIGO_CIDADE)
 INNER JOIN NORIX_FIS.EMPRESA%1 E ON (E.CODIGO_EMPRESA = RA.CODIGO_EMPRESA)
 WHERE )").arg(s) + NaLista;
}

// Branch c, local: a second-stage boning, whose input batch was produced by an earlier production
// table that boned the quarters.
QString ramoSegundaDesossa()
{
    // Goes one production step further back: weighings of TP without a slaughter record (PD) name
    // an input batch, that batch's production table gives the earlier orders (OPCMENOR), and their
    // weighings (PDCMENOR) lead to quarters and carcasses. Order number and boning data come from
    // that earlier step, while SIF_DESOSSA comes from the batches of TP itself. The owner is the
    // entity on the purchase order, not the farm's as in ramoDesossa.
    return colunasEntrada(QString(), QStringLiteral("OPCMENOR.ID_TABELA_PCP"), QStringLiteral("PDCMENOR"),
                          QStringLiteral("(SELECT MAX(L2.CODIGO_SIF) FROM NORIX_PCP.LOTE_ENTRADA L2 "
                                         "WHERE L2.ID_TABELA_PCP = TP.ID_TABELA_PCP)"))
           + QStringLiteral(R"(
  FROM NORIX_PCP.TABELA_PCP TP
 INNER JOIN NORIX_PCP.FAMILIA F ON (F.ID_FAMILIA = TP.ID_FAMILIA)
 INNER JOIN NORIX_PCP.ORDEM_PRODUCAO OP ON (OP.ID_TABELA_PCP = TP.ID_TABELA_PCP)
 INNER JOIN NORIX_PEC.PESAGEM_DESOSSA PD ON (PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO AND PD.ID_REGISTRO_ABATE IS NULL)
 INNER JOIN NORIX_PCP.LOTE_ENTRADA LCMENOR ON (LCMENOR.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA)
 INNER JOIN NORIX_PCP.ORDEM_PRODUCAO OPCMENOR ON (OPCMENOR.ID_TABELA_PCP = LCMENOR.ID_TABELA_PCP)
 INNER JOIN NORIX_PEC.PESAGEM_DESOSSA PDCMENOR ON (PDCMENOR.ID_ORDEM_PRODUCAO = OPCMENOR.ID_ORDEM_PRODUCAO)
 INNER JOIN NORIX_PCP.QUARTEIO Q ON (Q.ID_LOTE_ENTRADA = PDCMENOR.ID_LOTE_ENTRADA)
 INNER JOIN NORIX_PEC.REGISTRO_ABATE RA ON (RA.ID_REGISTRO_ABATE = Q.ID_REGISTRO_ABATE)
 INNER JOIN NORIX_PEC.CARCACA_PESAGEM CP ON (CP.ID_CARCACA_PESAGEM = RA.ID_CARCACA_PESAGEM)
  LEFT JOIN NORIX_PEC.QUALIDADE_CARCACA QC ON (QC.ID_QUALIDADE_CARCACA = CP.ID_QUALIDADE_CARCACA)
 INNER JOIN NORIX_PEC.LOTE_ABATE LA ON (LA.ID_LOTE_ABATE = RA.ID_LOTE_ABATE)
 INNER JOIN NORIX_PEC.ORDEM_COMPRA_GADO OC ON (OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO)
 INNER JOIN NORIX_PEC.PROPRIEDADE_RURAL PRR ON (PRR.ID_PROPRIEDADE_RURAL = OC.ID_PROPRIEDADE_RURAL)
 INNER JOIN NORIX_VEN.ENTIDADE ET ON (ET.ID_ENTIDADE = OC.ID_ENTIDADE_PROPRIETARIO)
 INNER JOIN NORIX_FIN.CEP CE ON (CE.CEP = PRR.CEP)
 INNER JOIN NORIX_FIN.CIDADE CD ON (CD.CODIGO_CIDADE = CE.CODIGO_CIDADE)
 INNER JOIN NORIX_FIS.EMPRESA E ON (E.CODIGO_EMPRESA = RA.CODIGO_EMPRESA)
 WHERE )") + NaLista;
}

// Joins two branches, or three when the plant of origin has a link. UNION ALL keeps repeats
// between branches and the outer DISTINCT removes them once at the end. ORDER BY uses the column
// aliases of colunasEntrada, so renaming one there means changing it here.
QString sqlEntradas(const QString& link)
{
    QStringList ramos{ramoDesossa(QString())};
    if (!link.isEmpty())
        ramos << ramoDesossa(u'@' + link);
    ramos << ramoSegundaDesossa();
    return QStringLiteral("SELECT DISTINCT * FROM (\n") + ramos.join(QStringLiteral("\nUNION ALL\n"))
           + QStringLiteral("\n) ORDER BY NUMERO_PEDIDO, LOTE_DESOSSA, LOTE_ABATE, SEQUENCIA_ABATE, BANDA");
}

// The link of the order's plant of origin; refused unless it is a plain name the installation
// configures: the name goes into the statement's text, so nothing else may.
QString linkDeOrigem(const QString& tabelas)
{
    auto q = consulta(QStringLiteral("Q_LinkSafeTrace"), SqlLink);
    q->ParamByName(QStringLiteral("TABELAS"))->SetAsString(tabelas);
    q->Open();
    // No row means that no plant of origin with a link was found; the empty result makes
    // sqlEntradas leave out the linked branch.
    if (q->IsEmpty())
        return {};
    // SqlLink sorts its rows, and the first one is taken. What goes into the statement is the name
    // LinkConfigurado returns, not the stored text.
    const QString gravado = q->Fields(0)->AsString();
    const QString link = U_NORIX::LinkConfigurado(gravado);
    if (link.isEmpty())
        throw core::Exception(QStringLiteral("O link de banco de dados \"%1\" da unidade de origem não está configurado!")
                                  .arg(gravado.trimmed()));
    return link;
}

// Appends an empty record and hands it back for filling. The list holds its records by pointer, so
// the reference stays good while more are appended.
template <class T> T& novo(soap::RecordArray<T>& lista)
{
    lista.append(std::make_unique<T>());
    return *lista.at(lista.size() - 1);
}

// --- the XML writer: every member of the object, in declaration order

void escreveObjeto(QXmlStreamWriter& w, const soap::TRemotable& objeto, const QString& nome);

// Walks the type's member table instead of naming fields, so a member added to a binding is
// written without a change here. m.field takes a non-const object, hence the const_cast; the
// values are only read. A member without a value still gets its element.
void escreveMembros(QXmlStreamWriter& w, const soap::TRemotable& objeto)
{
    const soap::TypeInfo& tipo = objeto.typeInfo();
    auto* r = const_cast<soap::TRemotable*>(&objeto);
    for (int i = 0; i < tipo.memberCount; ++i) {
        const soap::MemberInfo& m = tipo.members[i];
        const QString nome = QString::fromLatin1(m.name);
        void* campo = m.field(r);
        switch (m.kind) {
        case soap::ValueKind::String:
            w.writeStartElement(nome);
            // writeCharacters closes the start tag even for an empty text and would give an
            // opening and a closing tag; without the call, writeEndElement shortens the element to
            // one empty tag.
            if (const auto& t = *static_cast<QString*>(campo); !t.isEmpty())
                w.writeCharacters(t);
            w.writeEndElement();
            break;
        // A 32-bit zero is written as 0, unlike the 64-bit case below, where zero leaves the
        // element empty.
        case soap::ValueKind::Int:
            w.writeTextElement(nome, QString::number(*static_cast<qint32*>(campo)));
            break;
        case soap::ValueKind::Long:
            w.writeStartElement(nome);
            if (const qint64 n = *static_cast<qint64*>(campo))
                w.writeCharacters(QString::number(n));
            w.writeEndElement();
            break;
        case soap::ValueKind::Record:
            if (const auto& filho = *static_cast<std::unique_ptr<soap::TRemotable>*>(campo))
                escreveObjeto(w, *filho, nome);
            else
                w.writeEmptyElement(nome);
            break;
        // The member's name makes the outer element, and the items go inside under their own
        // type's xmlName; an empty list leaves only the outer element.
        case soap::ValueKind::Array:
            w.writeStartElement(nome);
            for (const auto& item : static_cast<soap::RecordArrayBase*>(campo)->items())
                escreveObjeto(w, *item, QString::fromLatin1(item->typeInfo().xmlName));
            w.writeEndElement();
            break;
        // A kind without a case stops the serialisation instead of silently dropping the member; a
        // binding with a new kind needs a case here.
        default:
            throw core::Exception(QStringLiteral("Tipo de propriedade não suportado: ") + nome);
        }
    }
}

// Calls escreveMembros, which calls back here for records and list items, so the XML nests as deep
// as the object tree. The caller passes the name because a record member goes under the member's
// name and a list item under its type's.
void escreveObjeto(QXmlStreamWriter& w, const soap::TRemotable& objeto, const QString& nome)
{
    w.writeStartElement(nome);
    escreveMembros(w, objeto);
    w.writeEndElement();
}

QString removePrimeira(QString texto, const QString& trecho)
{
    const qsizetype i = texto.indexOf(trecho);
    return i < 0 ? texto : texto.remove(i, trecho.size());
}

// --- the outside library

const QString BibliotecaNaoLocalizada =
    QStringLiteral("DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique.");

// The error flag is read after encoding, so a character that Windows-1252 lacks, such as a Chinese
// one, raises here instead of going out as a substitute.
QByteArray windows1252(const QString& texto)
{
    QStringEncoder codificador("windows-1252");
    QByteArray bytes = codificador.encode(texto);
    if (codificador.hasError())
        throw core::Exception(QStringLiteral("Texto sem representação em Windows-1252."));
    return bytes;
}

// Keeps no state between calls: one call checks the file, loads the library, sends one document
// and unloads it again, so the file's hash is checked anew for the next document.
class BibliotecaEnvioXML final : public IEnvioXMLSafeTrace {
public:
    QByteArray envioXML(const QString& url, const QString& xml, const QString& usuario, const QString& senha) override
    {
        const QString caminho = core::InstallationSetting(QStringLiteral("NORIX_SAFETRACE_BIBLIOTECA")).trimmed();
        // Lower-cased because toHex writes lower-case digits and the comparison below is exact. An
        // empty setting is refused there as well, so the hash has to be configured.
        const QString esperado = core::InstallationSetting(QStringLiteral("NORIX_SAFETRACE_BIBLIOTECA_SHA256")).trimmed().toLower();
        // A relative path is refused because what it names would depend on the working directory
        // or on the loader's search.
        if (caminho.isEmpty() || !QDir::isAbsolutePath(caminho) || !QFileInfo(caminho).isFile())
            throw core::Exception(BibliotecaNaoLocalizada);
        // Only the file the installation vouched for is loaded: its hash is checked on the bytes
        // read, and the same bytes' file loaded right after.
        QFile arquivo(caminho);
        if (!arquivo.open(QIODevice::ReadOnly))
            throw core::Exception(BibliotecaNaoLocalizada);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&arquivo);
        if (esperado.isEmpty() || QString::fromLatin1(hash.result().toHex()) != esperado)
            throw core::Exception(QStringLiteral("DLLSafeTrace não confere com a assinatura configurada "
                                                 "(NORIX_SAFETRACE_BIBLIOTECA_SHA256)! Por favor verifique."));
        QLibrary biblioteca(caminho);
        if (!biblioteca.load())
            throw core::Exception(biblioteca.errorString());
        // The destructor unloads the library however the function ends, a throw included. The
        // object is created after load() has succeeded, so a failed load is not unloaded.
        struct Descarrega {
            QLibrary& b;
            ~Descarrega() { b.unload(); }
        } descarrega{biblioteca};
        try {
            using EnvioXML = const char* (*)(const char*, const char*, const char*, const char*);
            using LiberaResposta = void (*)(const char*);
            auto envio = reinterpret_cast<EnvioXML>(biblioteca.resolve("envioXML"));
            if (!envio)
                throw core::Exception(biblioteca.errorString());
            auto libera = reinterpret_cast<LiberaResposta>(biblioteca.resolve("liberaRespostaXML"));
            // The converted texts sit in named variables because the library gets bare pointers
            // into them, which have to stay valid until the call returns.
            const QByteArray u = windows1252(url), x = windows1252(xml), us = windows1252(usuario), s = windows1252(senha);
            const char* resposta = envio(u.constData(), x.constData(), us.constData(), s.constData());
            // Copied before the library's memory is released below. A null answer becomes an empty
            // one, which is left to LeRespostaSafeTrace to judge.
            QByteArray copia = resposta ? QByteArray(resposta) : QByteArray();
            // The answer is the library's memory: it gives it back before it is unloaded.
            if (resposta && libera)
                libera(resposta);
            return copia;
        } catch (const std::exception& e) {
            throw core::Exception(QStringLiteral("Falha na comunicação com o WebService Safe Trace ") + msg(e));
        }
    }
};

// --- storing, sending, situation, notification

void configuraSegundaConexao(db::TDatabase& conexao)
{
    // BeforeConnect supplies the login, so no prompt is wanted. AfterConnect prepares the session
    // before the first query uses it: first the role, then the company, taken from DEFAULT COMPANY
    // or 1 when that is not a number.
    conexao.SetName(QStringLiteral("SafeTrace"));
    conexao.LoginPrompt = false;
    conexao.BeforeConnect = [](db::TDatabase& c) { integracao::LoginDaConexaoCompartilhada(c); };
    conexao.AfterConnect = [](db::TDatabase& c) {
        U_NORIX::AtivaPapelSessao(c);
        bool ok = false;
        const int empresa = c.Params.Values(QStringLiteral("DEFAULT COMPANY")).trimmed().toInt(&ok);
        auto q = consulta(QStringLiteral("Q_EmpresaSafeTrace"),
                          QStringLiteral("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(:empresa); END;"), &c);
        q->ParamByName(QStringLiteral("empresa"))->SetAsInteger(ok ? empresa : 1);
        q->ExecSQL();
    };
}

// The stored document of the order, read through a second connection and sent; the answers of
// the rows joined with ", ". No stored document is a failure: the order was not sent.
RespostaSafeTrace enviaXMLArmazenado(IEnvioXMLSafeTrace& biblioteca, const QString& url, const QString& usuario,
                           const QString& senha, const QString& pedido, double romaneio)
{
    Owned<db::TDatabase> conexao(new db::TDatabase);
    configuraSegundaConexao(*conexao);
    // Locals are destroyed in reverse order: the query first, then this guard closes the
    // connection, then `conexao` frees it. Declared in another order, the query could outlive its
    // connection.
    struct Fecha {
        db::TDatabase& c;
        ~Fecha() { c.Close(); }
    } fecha{*conexao};
    // The document comes from the table and not from memory. The joins and the condition ask again
    // that the order belongs to this load and that its customer takes part.
    auto q = consulta(QStringLiteral("Q_XMLArmazenado"), QStringLiteral(R"(SELECT P.SEQUENCIAL_PEDIDO, SP.XML_REMESSA
  FROM NORIX_VEN.PEDIDO P
 INNER JOIN NORIX_FIN.CLIENTE C ON (C.CODIGO_CLIENTE = P.CODIGO_CLIENTE)
 INNER JOIN NORIX_VEN.SAFETRACE_PEDIDO SP ON (SP.SEQUENCIAL_PEDIDO = TO_CHAR(P.SEQUENCIAL_PEDIDO))
 WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
   AND TO_CHAR(P.SEQUENCIAL_PEDIDO) = :SEQUENCIAL_PEDIDO
   AND SP.XML_REMESSA IS NOT NULL
   AND )") + GrupoParticipa, conexao.get());
    q->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetAsFloat(romaneio);
    q->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsString(pedido);
    q->Open();
    QStringList respostas;
    bool falha = false;
    for (; !q->Eof(); q->Next()) {
        // Line ends become CR LF whatever the table holds. A text that ends in a line break leaves
        // an empty last piece, which is dropped: a, LF, b, LF splits into a, b and an empty piece,
        // and gives a and b each followed by one CR LF.
        const QStringList linhas = q->FieldByName(QStringLiteral("XML_REMESSA"))->AsString().split(QRegularExpression(QStringLiteral("\r\n|\n")));
        QString documento;
        for (qsizetype i = 0; i < linhas.size(); ++i)
            if (i + 1 < linhas.size() || !linhas[i].isEmpty())
                documento += linhas[i] + QStringLiteral("\r\n");
        const RespostaSafeTrace r = LeRespostaSafeTrace(biblioteca.envioXML(url, documento, usuario, senha));
        respostas << r.texto;
        // One failed answer marks the whole result as failed, even when a later row is accepted.
        falha = falha || r.falha;
    }
    if (respostas.isEmpty())
        throw core::Exception(QStringLiteral("Nenhum XML armazenado para envio. Pedido: ") + pedido);
    return {respostas.join(QStringLiteral(", ")), falha};
}

// The same value is bound three times, as the new situation and in the two CASE tests. Only E
// stamps the date and user of the send; with P the stamps of an earlier send stay. Without a
// SAFETRACE row for the load the update matches nothing.
void atualizaSituacao(const QString& situacao, double romaneio)
{
    auto q = consulta(QStringLiteral("Q_SituacaoSafeTrace"), QStringLiteral(R"(UPDATE NORIX_VEN.SAFETRACE
   SET SITUACAO = :SITUACAO,
       DATA_ENVIO = CASE WHEN :ENVIO = 'E' THEN SYSDATE ELSE DATA_ENVIO END,
       USUARIO_ENVIO = CASE WHEN :ENVIO2 = 'E' THEN USER ELSE USUARIO_ENVIO END
 WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)"));
    q->ParamByName(QStringLiteral("SITUACAO"))->SetAsString(situacao);
    q->ParamByName(QStringLiteral("ENVIO"))->SetAsString(situacao);
    q->ParamByName(QStringLiteral("ENVIO2"))->SetAsString(situacao);
    q->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetAsFloat(romaneio);
    executaGravando(*q);
}

void pedidoEnviado(const QString& pedido)
{
    auto q = consulta(QStringLiteral("Q_PedidoEnviadoSafeTrace"),
                      QStringLiteral("UPDATE NORIX_VEN.SAFETRACE_PEDIDO SET SITUACAO = 'E' WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"));
    q->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsString(pedido);
    executaGravando(*q);
}

// Runs inside a catch block that goes on to raise the send error. A failure to write the
// notification is therefore shown in a dialog and not thrown, or it would take the place of the
// original error.
void notificaFalha(const QString& destinatario, const QString& resposta, double empresa, double modelo, double romaneio)
{
    try {
        auto t = consulta(QStringLiteral("Q_ModeloSafeTrace"), QStringLiteral(R"(SELECT PN.REMETENTE_DEFAULT, PN.ID_PROCESSO_NOTIFICACAO, AT.ASSUNTO, AT.MENSAGEM
  FROM NORIX.PROCESSO_NOTIFICACAO PN
 INNER JOIN NORIX.AUTO_TEXTO AT ON (AT.ID_PROCESSO_NOTIFICACAO = PN.ID_PROCESSO_NOTIFICACAO)
 WHERE AT.ID_AUTO_TEXTO = :ID_AUTO_TEXTO)"));
        t->ParamByName(QStringLiteral("ID_AUTO_TEXTO"))->SetAsFloat(modelo);
        t->Open();
        // A missing template is no error: the sender stays empty, the process is 0, and subject
        // and message fall back to the fixed texts below.
        const QString remetente = t->IsEmpty() ? QString() : texto(*t, "REMETENTE_DEFAULT");
        const double processo = t->IsEmpty() ? 0 : t->FieldByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO"))->AsFloat();
        QString assunto = t->IsEmpty() ? QString() : texto(*t, "ASSUNTO");
        QString mensagem = t->IsEmpty() ? QString() : texto(*t, "MENSAGEM");
        auto c = consulta(QStringLiteral("Q_ChaveSafeTrace"),
                          QStringLiteral("SELECT ID_SAFETRACE FROM NORIX_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"));
        c->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetAsFloat(romaneio);
        c->Open();
        const double chave = c->IsEmpty() ? 0 : c->Fields(0)->AsFloat();
        if (mensagem.isEmpty())
            mensagem = QStringLiteral("Falha ao enviar o XML de Integração Safe Trace para o romanenio <SEQUENCIAL_ROMANEIO>.");
        mensagem += resposta;
        // Replaced only now, so that the template and the fixed text are treated alike. The cast
        // to qint64 matters: QString::number on the double would write 1234567 as "1.23457e+06".
        mensagem.replace(QStringLiteral("<SEQUENCIAL_ROMANEIO>"), QString::number(qint64(romaneio)), Qt::CaseInsensitive);
        if (assunto.isEmpty())
            assunto = QStringLiteral("Falha envio/estrutura Integração Safe Trace");
        const double id = U_NORIX::ProximaSequencia(QStringLiteral("NORIX.SQ_NOTIFICACAO"));
        auto n = consulta(QStringLiteral("Q_NotificacaoSafeTrace"), QStringLiteral(R"(INSERT INTO NORIX.NOTIFICACAO
  (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO, REMETENTE, DESTINATARIO,
   ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)
VALUES
  (:ID_NOTIFICACAO, :ID_PROCESSO_NOTIFICACAO, TRUNC(SYSDATE), TRIM(USER), 'E', :REMETENTE, :DESTINATARIO,
   :ASSUNTO, :MENSAGEM, 0, 'NORIX_VEN.SAFETRACE', :CHAVE, :CODIGO_EMPRESA))"));
        n->ParamByName(QStringLiteral("ID_NOTIFICACAO"))->SetAsFloat(id);
        n->ParamByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO"))->SetAsFloat(processo);
        n->ParamByName(QStringLiteral("REMETENTE"))->SetAsString(remetente);
        n->ParamByName(QStringLiteral("DESTINATARIO"))->SetAsString(destinatario);
        n->ParamByName(QStringLiteral("ASSUNTO"))->SetAsString(assunto);
        n->ParamByName(QStringLiteral("MENSAGEM"))->SetAsMemo(mensagem);
        n->ParamByName(QStringLiteral("CHAVE"))->SetAsString(QString::number(qint64(chave)));
        n->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(empresa);
        executaGravando(*n);
    } catch (const std::exception& e) {
        ui::MessageDlg(QStringLiteral("Erro ao gerar Notificação. Erro: ") + msg(e), ui::mtError, {ui::mbOK});
    }
}

// Serves the load table and the order table. The table, column and sequence names become statement
// text and come as fixed strings from GravaXMLSafeTrace, while key and document are bound. The key
// is a QVariant because the load's is a number and the order's a text.
void gravaDocumento(const QString& tabela, const QString& colunaChave, const QString& sequencia, const QVariant& chave,
                    const QString& documento)
{
    try {
        auto existe = consulta(QStringLiteral("Q_ExisteSafeTrace"),
                               QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :CHAVE").arg(tabela, colunaChave));
        existe->ParamByName(QStringLiteral("CHAVE"))->SetValue(chave);
        existe->Open();
        // An existing row gets its document replaced, so a repeated send adds no second row. For
        // an insert the id column is ID_ plus the table name without its schema:
        // NORIX_VEN.SAFETRACE_PEDIDO gives ID_SAFETRACE_PEDIDO.
        const bool atualiza = existe->Fields(0)->AsInteger() > 0;
        // A new row is pending: "E" only once the service has taken its document.
        auto q = consulta(QStringLiteral("Q_GravaSafeTrace"),
                          atualiza ? QStringLiteral("UPDATE %1 SET XML_REMESSA = :XML_REMESSA, DATA_GERACAO = SYSDATE, "
                                                    "USUARIO_GERACAO = USER WHERE %2 = :CHAVE").arg(tabela, colunaChave)
                                   : QStringLiteral("INSERT INTO %1 (ID_%3, %2, XML_REMESSA, DATA_GERACAO, USUARIO_GERACAO, "
                                                    "SITUACAO, ENVIADO_MANUAL) VALUES (:ID, :CHAVE, :XML_REMESSA, SYSDATE, "
                                                    "USER, 'P', 0)").arg(tabela, colunaChave, tabela.section(u'.', 1)));
        // A sequence number is drawn for an insert alone; the update statement has no :ID to set.
        if (!atualiza)
            q->ParamByName(QStringLiteral("ID"))->SetAsFloat(U_NORIX::ProximaSequencia(sequencia));
        q->ParamByName(QStringLiteral("CHAVE"))->SetValue(chave);
        q->ParamByName(QStringLiteral("XML_REMESSA"))->SetAsMemo(documento);
        executaGravando(*q);
    } catch (const std::exception& e) {
        throw core::Exception(QStringLiteral("Erro na gravação do XML de Integração Safe Trace ") + msg(e));
    }
}

} // namespace

// Works on whole thousandths, so neither floating-point rounding nor the locale touches the text:
// 1234567 gives "1,234.567", 5 gives "0.005" and -1500 gives "-1.500".
QString FormataPeso(qint64 milesimos)
{
    const bool negativo = milesimos < 0;
    // Negating the smallest qint64 directly would overflow, so 1 is added before the negation and
    // again afterwards as unsigned: -1500 becomes 1499, then 1500.
    const quint64 n = negativo ? quint64(-(milesimos + 1)) + 1 : quint64(milesimos);
    QString inteiro = QString::number(n / 1000);
    // Commas go in from the right while a digit remains to their left: "1234567" has 7 digits, so
    // they go in at 4 and then at 1, giving "1,234,567".
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3)
        inteiro.insert(i, u',');
    return (negativo ? QStringLiteral("-") : QString()) + inteiro + u'.'
           + QStringLiteral("%1").arg(n % 1000, 3, 10, QLatin1Char('0'));
}

// The day is taken after the conversion and can differ from the local one: 22:30 at UTC-3 is 01:30
// of the next day in UTC, also when only the date is written.
QString DataUTC(const QDateTime& local, bool comHora)
{
    const QDateTime utc = local.toUTC();
    return utc.toString(comHora ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd"))
           + QStringLiteral(" UTC");
}

std::unique_ptr<IEnvioXMLSafeTrace> BibliotecaConfigurada()
{
    return std::make_unique<BibliotecaEnvioXML>();
}

void AdicionaLinhaLogSafeTrace(ui::TRichEdit& log, const QString& texto, ui::TColor cor)
{
    U_IntegracaoMonitoramento::AdicionaLinhaLogMonitoramento(log, texto, cor);
}

// `pedido` 0 loads the participating orders of the whole load, another number just that one. Each
// order is built in steps: its boxes, the production tables those boxes name, then the slaughter
// entries of these tables. An order without boxes still goes in, with empty lists.
std::unique_ptr<rastreio::romaneio> CarregaDadosSafeTrace(double pedido, double romaneio)
{
    auto dados = std::make_unique<rastreio::romaneio>();
    auto pedidos = consulta(QStringLiteral("Q_PedidoSafeTrace"), SqlPedidos);
    pedidos->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetAsFloat(romaneio);
    pedidos->ParamByName(QStringLiteral("PEDIDO"))->SetAsFloat(pedido);
    pedidos->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(pedido);
    pedidos->Open();
    soap::RecordArray<rastreio::pedido> lista;
    for (; !pedidos->Eof(); pedidos->Next()) {
        rastreio::pedido& p = novo(lista);
        const QString numero = texto(*pedidos, "SEQUENCIAL_PEDIDO");
        p.setnumeroPedido(numero);
        p.setsifFrigorifico(texto(*pedidos, "SIF"));
        p.setemailRetorno(texto(*pedidos, "DESTINATARIO_SAFE_TRACE"));
        p.setsiglaWebService(QStringLiteral("SAFETRACE"));

        auto caixas = consulta(QStringLiteral("Q_CaixaSafeTrace"), SqlCaixas);
        caixas->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsString(numero);
        caixas->Open();
        soap::RecordArray<rastreio::caixa> listaCaixas;
        QStringList tabelas;
        for (; !caixas->Eof(); caixas->Next()) {
            rastreio::caixa& c = novo(listaCaixas);
            // Slaughtered here, the batch carries its own slaughter date and SIF; bought as raw
            // material, they are those of its production order or of its reception.
            const bool abatido = caixas->FieldByName(QStringLiteral("ABATES"))->AsInteger() > 0;
            c.setcodigoArquivo(2);
            c.setnumeroPedido(texto(*caixas, "NUMERO_PEDIDO").left(10));
            // Texts are cut to fixed lengths, here 13 characters, and this one must then be a
            // whole number: an empty code or one with a letter throws and ends the loading, not
            // just this box.
            c.setcodigoProduto(inteiro64(texto(*caixas, "CODIGO_PRODUTO").left(13), "codigoProduto"));
            c.setnomeProduto(texto(*caixas, "DESCRICAO").left(25));
            c.setpesoLiquidoProduto(peso(*caixas, "PESO"));
            c.setidCaixa(texto(*caixas, "NUMERO_CAIXA").left(15));
            c.setdataDesossa(data(*caixas, "DATA_PRODUCAO"));
            auto lote = std::make_unique<rastreio::loteDesossa>();
            lote->setinter(data(*caixas, abatido ? "DATA_ABATE" : "DATA_ABATE_MP", false));
            c.setloteDesossa(std::move(lote));
            c.setsifFrigorifico(texto(*caixas, abatido ? "CODIGO_SIF" : "SIF_MP"));
            c.setnumeroNota(texto(*caixas, "NOTA_SAIDA"));
            c.setpalete(texto(*caixas, "ID_PALLET_EXPEDICAO"));
            c.setcnpjDestino(inteiro64(texto(*caixas, "CNPJ_DESTINO"), "cnpjDestino"));
            const QString tabela = texto(*caixas, "ID_TABELA_PCP");
            // Boxes can share a production table, so each is kept once; a box without one adds
            // nothing.
            if (!tabela.isEmpty() && !tabelas.contains(tabela))
                tabelas << tabela;
        }
        soap::RecordArray<rastreio::entrada> listaEntradas;
        // Without a production table there is nothing to trace: the entries stay empty and
        // linkDeOrigem, which can refuse the order, is not called.
        if (!tabelas.isEmpty()) {
            // The commas at both ends make the INSTR test match whole numbers: in ",12,15," the
            // search for ",12," succeeds, while ",1," and ",2," are not found.
            const QString lista = u',' + tabelas.join(u',') + u',';
            const QString link = linkDeOrigem(lista);
            auto entradas = consulta(QStringLiteral("Q_EntradaSafeTrace"), sqlEntradas(link));
            entradas->ParamByName(QStringLiteral("TABELAS"))->SetAsString(lista);
            entradas->Open();
            for (; !entradas->Eof(); entradas->Next()) {
                rastreio::entrada& e = novo(listaEntradas);
                e.setcodigoArquivo(1);
                e.setnumeroPedido(texto(*entradas, "NUMERO_PEDIDO"));
                e.setdataAbate(data(*entradas, "DATA_ABATE"));
                e.setloteAbate(texto(*entradas, "LOTE_ABATE"));
                e.setsequencialAbateLote(texto(*entradas, "SEQUENCIA_ABATE"));
                e.setsexo(texto(*entradas, "SEXO"));
                e.setidBanda(texto(*entradas, "BANDA"));
                e.setqtdeDentes(entradas->FieldByName(QStringLiteral("NUMERO_DENTES"))->AsInteger());
                e.setacabamento(texto(*entradas, "ACABAMENTO"));
                e.setpesoCarcacaQuente(peso(*entradas, "PESO_QUENTE"));
                e.setdataDesossa(data(*entradas, "DATA_DESOSSA"));
                e.setloteDesossa(texto(*entradas, "LOTE_DESOSSA"));
                e.setnomeQuarto(texto(*entradas, "NOME_QUARTO"));
                e.setsifFrigorifico(texto(*entradas, "SIF"));
                e.setrazaosocialFrigorifico(texto(*entradas, "RAZAO_SOCIAL"));
                e.setcnpjFrigorifico(inteiro64(texto(*entradas, "CNPJ_FRIGORIFICO"), "cnpjFrigorifico"));
                e.setufFrigorifico(texto(*entradas, "UF"));
                e.setmunicipioFrigorifico(texto(*entradas, "CIDADE"));
                e.setnomePropriedade(texto(*entradas, "NOME_PROPRIEDADE"));
                e.setrazaoSocialPropriedade(texto(*entradas, "RAZAO_PROPRIEDADE"));
                // The statement falls back to the owner's CPF or CNPJ when the farm has no CNPJ of
                // its own. If both are missing the text is empty, and inteiro64 stops the order.
                e.setcnpjPropriedade(inteiro64(texto(*entradas, "CNPJ_PROPRIEDADE"), "cnpjPropriedade"));
                e.setufPropriedade(texto(*entradas, "UF_PROPRIEDADE"));
                e.setnirfPropriedade(texto(*entradas, "NIRF"));
                e.setmunicipioPropriedade(texto(*entradas, "MUNICIPIO_PROPRIEDADE"));
                e.setlatitudePropriedade(texto(*entradas, "LATITUDE"));
                e.setlongitudePropriedade(texto(*entradas, "LONGITUDE"));
                e.setCAR(texto(*entradas, "NUMERO_CAR"));
                e.setcodPropriedade(texto(*entradas, "COD_PROPRIEDADE"));
                e.setnfPropriedade(texto(*entradas, "NF_PROPRIEDADE"));
                e.setGTA(texto(*entradas, "GTA"));
                e.setsifDesossa(texto(*entradas, "SIF_DESOSSA"));
                // The protein type belongs to the order but is read with its entries: each row
                // overwrites it, so the last row's value remains, and without entries it is not
                // set here.
                p.settipoProteina(texto(*entradas, "TIPO_PROTEINA"));
            }
        }
        p.setentradas(std::move(listaEntradas));
        p.setcaixas(std::move(listaCaixas));
    }
    dados->setpedidos(std::move(lista));
    return dados;
}

// Used for the whole load and for a single order. The tree is written inside an Envelope and Body
// that are then cut out as text. The writer's automatic formatting has to stay off, as it is by
// default, because the cuts look for tags standing directly next to each other.
QString GeraXMLSafeTrace(const soap::TRemotable& objeto)
{
    QString arvore;
    QXmlStreamWriter w(&arvore);
    w.writeStartElement(QStringLiteral("Envelope"));
    w.writeStartElement(QStringLiteral("Body"));
    escreveObjeto(w, objeto, QString::fromLatin1(objeto.typeInfo().xmlName));
    w.writeEndElement();
    w.writeEndElement();
    QString documento = QStringLiteral("<?xml version=\"1.0\"?>\r\n") + arvore + QStringLiteral("\r\n");
    // The longer wrappers come first. For a load they take away the romaneio element together with
    // the envelope; for an order they are not found, and the shorter pair removes the envelope
    // alone. With the short pair first the long ones could no longer match, and the romaneio tags
    // would stay.
    for (const char* envoltorio : {"<Envelope><Body><romaneio>", "</romaneio></Body></Envelope>", "<Envelope><Body>",
                                   "</Body></Envelope>"})
        documento = removePrimeira(documento, QString::fromLatin1(envoltorio));
    return documento;
}

// The load's document is built before a row is written, so a failure in building it stores
// nothing. After that each gravaDocumento commits by itself: an error at a later order leaves the
// earlier rows stored.
void GravaXMLSafeTrace(const rastreio::romaneio& dados, double romaneio)
{
    QString documento;
    try {
        documento = GeraXMLSafeTrace(dados);
    } catch (const std::exception& e) {
        throw core::Exception(QStringLiteral("Erro na gravação do XML de Integração Safe Trace - Serialização dos dados - ") + msg(e));
    }
    gravaDocumento(QStringLiteral("NORIX_VEN.SAFETRACE"), QStringLiteral("SEQUENCIAL_ROMANEIO"),
                   QStringLiteral("NORIX_VEN.SQ_SAFETRACE"), QVariant(romaneio), documento);
    const auto& pedidos = dados.pedidos();
    // These rows are the ones enviaXMLArmazenado reads. Their key is the text numeroPedido,
    // matching the TO_CHAR comparison there.
    for (qsizetype i = 0; i < pedidos.size(); ++i)
        gravaDocumento(QStringLiteral("NORIX_VEN.SAFETRACE_PEDIDO"), QStringLiteral("SEQUENCIAL_PEDIDO"),
                       QStringLiteral("NORIX_VEN.SQ_SAFETRACE_PEDIDO"), QVariant(pedidos.at(i)->numeroPedido()),
                       GeraXMLSafeTrace(*pedidos.at(i)));
}

// Returns silently when the company has the integration off; missing settings raise before an
// order is touched. Orders go one after another and the first failure ends the run: those accepted
// before it keep their E, and later ones are not tried. With no participating order nothing is
// sent or changed.
void EnviaIntegracaoSafeTrace(QString& xml, bool grava, double empresa, double romaneio)
{
    auto pa = consulta(QStringLiteral("Q_ParametrosSafeTrace"), QStringLiteral(R"(SELECT NVL(INTEGRA_SAFE_TRACE, 0) INTEGRA_SAFE_TRACE,
       URL_SAFE_TRACE, USUARIO_SAFE_TRACE, SENHA_SAFE_TRACE, DESTINATARIO_SAFE_TRACE, ID_AUTO_TEXTO_SAFE_TRACE
  FROM NORIX_VEN.PARAMETROS
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA)"));
    pa->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(empresa);
    pa->Open();
    if (pa->IsEmpty() || pa->FieldByName(QStringLiteral("INTEGRA_SAFE_TRACE"))->AsInteger() != 1)
        return;
    const QString url = texto(*pa, "URL_SAFE_TRACE");
    QString usuario = texto(*pa, "USUARIO_SAFE_TRACE");
    QString senha = texto(*pa, "SENHA_SAFE_TRACE");
    const QString destinatario = texto(*pa, "DESTINATARIO_SAFE_TRACE");
    const double modelo = pa->FieldByName(QStringLiteral("ID_AUTO_TEXTO_SAFE_TRACE"))->AsFloat();
    pa->Close();
    if (url.isEmpty())
        throw core::Exception(QStringLiteral("URL do webservice não está parametrizado!"));
    if (usuario.isEmpty())
        throw core::Exception(QStringLiteral("O Usuário do webservice não está parametrizado!"));
    if (senha.isEmpty())
        throw core::Exception(QStringLiteral("A Senha do webservice não está parametrizado!"));
    if (destinatario.isEmpty())
        throw core::Exception(QStringLiteral("O email do destinatário de Notificação em caso de falha de envio/estrutura "
                                             "não está parametrizado!"));
    usuario = usuario.trimmed();
    senha = senha.trimmed();

    QStringList pedidos;
    {
        // The numbers are collected first and the query is released at the end of the block, so it
        // is not held open while the orders are loaded and sent.
        auto q = consulta(QStringLiteral("Q_PedidoSafeTrace"), SqlPedidos);
        q->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetAsFloat(romaneio);
        q->ParamByName(QStringLiteral("PEDIDO"))->SetAsFloat(0);
        q->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(0);
        q->Open();
        for (; !q->Eof(); q->Next())
            pedidos << texto(*q, "SEQUENCIAL_PEDIDO");
    }
    const auto biblioteca = BibliotecaConfigurada();
    QString resposta;
    for (const QString& pedido : pedidos) {
        try {
            xml.clear();
            std::unique_ptr<rastreio::romaneio> dados;
            try {
                dados = CarregaDadosSafeTrace(pedido.toDouble(), romaneio);
            } catch (const std::exception& e) {
                throw core::Exception(QStringLiteral("Erro na geração dos dados de Integração Safe Trace: ") + msg(e));
            }
            // Without `grava` the data is still loaded, and a fault in it still stops the order,
            // but what goes out is the document an earlier run stored.
            if (grava)
                GravaXMLSafeTrace(*dados, romaneio);
            dados.reset();
            const RespostaSafeTrace r = enviaXMLArmazenado(*biblioteca, url, usuario, senha, pedido, romaneio);
            resposta = r.texto;
            // An answer that says nothing is no proof that the service took the document.
            if (r.falha)
                throw core::Exception((resposta.trimmed().isEmpty() ? QStringLiteral("O WebService Safe Trace não respondeu.")
                                                                    : resposta)
                                      + QStringLiteral(" Pedido: ") + pedido);
            // Marked only after the answer was accepted, the order's row first and then the
            // load's. The load's row turns E with each accepted order, and a later failure sets it
            // back to P.
            pedidoEnviado(pedido);
            atualizaSituacao(QStringLiteral("E"), romaneio);
        } catch (const std::exception& e) {
            // The situation and the notification are committed before the error is raised again,
            // so both remain although the caller sees an exception. P goes on the load's row
            // alone.
            atualizaSituacao(QStringLiteral("P"), romaneio);
            notificaFalha(destinatario, resposta, empresa, modelo, romaneio);
            throw core::Exception(QStringLiteral("Falha no envio do XML. Erro: ") + msg(e));
        }
    }
}

} // namespace U_IntegracaoSafeTrace
