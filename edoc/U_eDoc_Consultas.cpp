// Small lookups and statements of the manager window that the document operations rely on: each
// runs one query of its own on "Data_Base" and frees it.
#include "edoc/U_eDoc.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/TDateTime.h"
#include "platform/ui/Dialogs.h"

namespace {

// The first column of the statement's first row for one bound value; NULL when there is none.
QVariant primeiroValor(const QString& sql, const QString& parametro, const QVariant& valor)
{
    // The query is created without an owner component, so core::Owned is what frees it on every
    // way out, an exception from Open included.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Consulta"), sql));
    q->ParamByName(parametro)->SetValue(valor);
    q->Open();
    return q->IsEmpty() ? QVariant() : q->Fields(0)->Value();
}

} // namespace

// A coupon that does not exist gives 0, so a caller has to read 0 as "no category" and not as a
// key.
double TF_eDoc::categoriaCupom(double id_cupom)
{
    return primeiroValor(QStringLiteral("SELECT SEQUENCIAL_CATEGORIA_PEDIDO FROM NORIX_PDV.CUPOM WHERE ID_CUPOM = :CUPOM"),
                         QStringLiteral("CUPOM"), id_cupom)
        .toDouble();
}

// Goes from the note to its category and from there to the intermediary in a single statement. A
// note without a category compares with NULL, matches no row and gives empty text.
QString TF_eDoc::cnpjIntermediadorNota(double id_nota)
{
    return primeiroValor(QStringLiteral("SELECT CP.CNPJ_INTERMEDIADOR FROM NORIX_VEN.CATEGORIA_PEDIDO CP WHERE "
                                        "CP.SEQUENCIAL_CATEGORIA_PEDIDO = (SELECT NFE.CATEGORIA FROM NORIX_NFE.NOTA_FISCAL NFE "
                                        "WHERE NFE.ID_NOTA_FISCAL = :NOTA_FISCAL)"),
                         QStringLiteral("NOTA_FISCAL"), id_nota)
        .toString();
}

// Starts from the category itself and reads the NORIX_PDV table, the schema categoriaCupom takes
// its key from; the lookup by note above reads the NORIX_VEN table instead. The two keys are not
// interchangeable.
QString TF_eDoc::cnpjIntermediadorCategoriaPDV(double categoria)
{
    return primeiroValor(QStringLiteral("SELECT CNPJ_INTERMEDIADOR FROM NORIX_PDV.CATEGORIA_PEDIDO WHERE "
                                        "SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA"),
                         QStringLiteral("CATEGORIA"), categoria)
        .toString();
}

// Same path as cnpjIntermediadorNota with another column: an unknown note and a note without a
// category both give empty text.
QString TF_eDoc::perfilCategoriaNota(double id_nota)
{
    return primeiroValor(QStringLiteral("SELECT CP.IDENTIFICACAO_PERFIL FROM NORIX_VEN.CATEGORIA_PEDIDO CP WHERE "
                                        "CP.SEQUENCIAL_CATEGORIA_PEDIDO = (SELECT NFE.CATEGORIA FROM NORIX_NFE.NOTA_FISCAL NFE "
                                        "WHERE NFE.ID_NOTA_FISCAL = :NOTA)"),
                         QStringLiteral("NOTA"), id_nota)
        .toString();
}

// The NORIX_PDV counterpart of perfilCategoriaNota, for a caller that already holds the category.
// An unknown category gives empty text.
QString TF_eDoc::perfilCategoriaPDV(double categoria)
{
    return primeiroValor(QStringLiteral("SELECT IDENTIFICACAO_PERFIL FROM NORIX_PDV.CATEGORIA_PEDIDO WHERE "
                                        "SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA"),
                         QStringLiteral("CATEGORIA"), categoria)
        .toString();
}

// Works on key list 9, which the caller must have filled with SEQUENCIAL_NOTA_SAIDA values
// beforehand, as btnDocumentosClick does. It counts the titles still without DATA_BAIXA: three
// titles with one open count 1 and give false. With an empty list, or notes without titles, the
// count is 0 and the answer is true.
bool TF_eDoc::titulosNotasBaixados()
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_TitulosNotas"), QStringLiteral(R"(/*PRG# 2101*/
SELECT COUNT(*) QTD
  FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R, NORIX_FIN.TITULO_RECEBER T
 WHERE T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER
   AND T.DATA_BAIXA IS NULL
   AND R.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 9))")));
    q->Open();
    // COUNT(*) without GROUP BY yields one row even when nothing matches, so no IsEmpty test is
    // needed.
    return q->FieldByName(QStringLiteral("QTD"))->AsInteger() == 0;
}

// The visibility of the CT-e tab tells the shared routine which kind of document the text comes
// from, so the result depends on the window's state as well as on the text.
QString TF_eDoc::trechoXmlProcessado(const QString& texto) const
{
    return edoc::trechoXmlProcessado(texto, TabSheetCTe->TabVisible());
}

// Two steps: the manifest supplies company, model and environment, then the database function
// gives the date for that combination. The start date doubles as the answer "not in force", which
// notaTecnicaVigente recognises, so the two must keep the same value.
core::TDateTime TF_eDoc::dataVigenciaNotaTecnicaMDFe(const QString& codigo, double versao, double id_mdfe)
{
    const core::TDateTime inicio = core::StrToDate(QStringLiteral("01/01/2021"));
    core::Owned<db::TQuery> mdfe(CriaQuery(nullptr, QStringLiteral("Q_MDFeNotaTecnica"), QStringLiteral(
        "SELECT T.CODIGO_EMPRESA, NVL(T.MODELO_CODIGO_DOCUMENTO, '58') MODELO, T.TIPO_AMBIENTE FROM NORIX_FIS.MDFE T "
        "WHERE T.ID_MDFE = :ID_MDFE")));
    mdfe->ParamByName(QStringLiteral("ID_MDFE"))->SetValue(id_mdfe);
    mdfe->Open();
    // Without the manifest there is no company to ask about, so the second query is not run.
    if (mdfe->IsEmpty())
        return inicio;
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_DataVigencia"), QStringLiteral(
        "SELECT norix_pdv.datavigencianotatecnica(:CODTECNICO, :EMPRESA, :MODELO_DOCUMENTO, :VERSAO, :AMBIENTE) AS "
        "DATA_VIGENCIA FROM DUAL")));
    q->ParamByName(QStringLiteral("CODTECNICO"))->SetValue(codigo);
    q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(mdfe->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    q->ParamByName(QStringLiteral("MODELO_DOCUMENTO"))->SetValue(mdfe->FieldByName(QStringLiteral("MODELO"))->AsString());
    q->ParamByName(QStringLiteral("VERSAO"))->SetValue(versao);
    // The environment the status shows; before any status was read, the manifest's own.
    QString ambiente = lblAmbiente->Caption().left(1);
    // A caption that is empty or begins with a blank leaves nothing after trimming, and the
    // manifest decides: TIPO_AMBIENTE 1 becomes P, any other value H.
    if (ambiente.trimmed().isEmpty())
        ambiente = mdfe->FieldByName(QStringLiteral("TIPO_AMBIENTE"))->AsInteger() == 1 ? QStringLiteral("P")
                                                                                       : QStringLiteral("H");
    q->ParamByName(QStringLiteral("AMBIENTE"))->SetValue(ambiente);
    q->Open();
    // A note the database does not know is not in force: its date stays at the start.
    db::TField* data = q->FieldByName(QStringLiteral("DATA_VIGENCIA"));
    return data->IsNull() ? inicio : data->AsDateTime();
}

// The first test is strict in order to drop the start date that stands for "unknown"; the second
// drops a date still to come. A note whose date equals the current server moment is already in
// force.
bool TF_eDoc::notaTecnicaVigente(const QString& versao, double release, double id_mdfe)
{
    const core::TDateTime vigencia = dataVigenciaNotaTecnicaMDFe(versao, release, id_mdfe);
    return vigencia > core::StrToDate(QStringLiteral("01/01/2021")) && vigencia <= U_NORIX::DataHoraServidor();
}

// Fixes the code and release of one technical note; only the manifest varies.
bool TF_eDoc::notaTecnica2021Vigente(double id_mdfe)
{
    return notaTecnicaVigente(QStringLiteral("2021.001"), 1.01, id_mdfe);
}

// Returns normally only if the billing date is readable, has a control row for the company that is
// neither P nor F, and equals the note's date. In every other case the user sees a message and the
// call ends in an abort.
void TF_eDoc::verificarDataFaturamento(const QString& data_faturamento, const QString& data_nota, double codigo_empresa)
{
    // Abort leaves by exception, so the checks below need no return after a refusal. If this
    // lambda came back, the code would go on with a date that was never read.
    const auto recusa = [](const QString& texto) {
        ui::MessageDlg(texto, ui::mtError, {ui::mbOK});
        core::Abort();
    };
    core::TDateTime faturamento, nota;
    if (!core::TryStrToDate(data_faturamento, faturamento))
        recusa(QStringLiteral("Operação não permitida! A Data de Faturamento escolhida não foi aberta! "));
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_DataFaturamento"),
                                        QStringLiteral("SELECT SITUACAO FROM NORIX_FIS.CONTROLE_DATA_FATURAMENTO WHERE "
                                                       "DATA_FATURAMENTO = :DATA_FATURAMENTO AND CODIGO_EMPRESA = "
                                                       ":CODIGO_EMPRESA")));
    q->ParamByName(QStringLiteral("DATA_FATURAMENTO"))->SetValue(QVariant::fromValue(faturamento));
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(codigo_empresa);
    q->Open();
    // A missing row becomes empty text, so a day nobody registered is refused with the same
    // message as a day in situation P.
    const QString situacao = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("SITUACAO"))->AsString();
    if (situacao.isEmpty() || situacao == u"P")
        recusa(QStringLiteral("Operação não permitida! A Data de Faturamento escolhida não foi aberta! "));
    if (situacao == u"F")
        recusa(QStringLiteral("Operação não permitida! A Data de Faturamento escolhida está Fechada! "));
    // A note date that cannot be read is no date of this billing day.
    const bool notaValida = core::TryStrToDate(data_nota, nota);
    // The validity test comes first so that an unread date is not compared. With billing day 10, a
    // note of day 9 is refused here, one of day 11 by the next test, and one of day 10 passes.
    if (!notaValida || nota < faturamento)
        recusa(QStringLiteral("Operação não permitida! A nota selecionada não pertence a mesma data de faturamento "
                              "escolhida na tela principal! (Data Saída Nota: ")
               + data_nota + QStringLiteral(" Data de Faturamento: ") + data_faturamento + u')');
    if (nota > faturamento)
        recusa(QStringLiteral("A Data Movimento ") + data_nota + QStringLiteral(" maior que a Data do Faturamento ")
               + data_faturamento);
}

// For each entry note and material the outgoing note drew on, recomputes the units still available
// without this note and stores them on a control row of another note. It must run before
// removerControleICMSSTRetido, which deletes the rows the first query reads.
void TF_eDoc::liberarIcmsStRetido(const QString& sequencial_nota_saida)
{
    core::Owned<db::TQuery> controles(CriaQuery(nullptr, QStringLiteral("Q_ControleIcmsSt"), QStringLiteral(
        "SELECT C.ID_CONTROLE_ICMSST_RETIDO, C.SEQUENCIAL_NOTA_ENTRADA, C.CODIGO_MATERIAL FROM "
        "NORIX_VEN.CONTROLE_ICMSST_RETIDO C, NORIX_MAT.ITEM_ENTRADA N WHERE C.SEQUENCIAL_NOTA_ENTRADA = "
        "N.SEQUENCIAL_NOTA_ENTRADA AND N.CODIGO_MATERIAL = C.CODIGO_MATERIAL AND C.SEQUENCIAL_NOTA_SAIDA = "
        ":SEQUENCIAL_NOTA_SAIDA")));
    controles->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(sequencial_nota_saida);
    controles->Open();
    if (controles->IsEmpty() || controles->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->AsFloat() <= 0)
        return;
    for (controles->First(); !controles->Eof(); controles->Next()) {
        // SUM with an empty OVER() totals all the rows yet keeps each of them, so each carries the
        // same remainder. With 100 units entered and other notes using 30 and 20, both rows show
        // 50. The current note is left out because its units are the ones being given back.
        core::Owned<db::TQuery> outras(CriaQuery(nullptr, QStringLiteral("Q_ControleIcmsStOutras"), QStringLiteral(R"(/*PRG# 2101*/
SELECT X.ID_CONTROLE_ICMSST_RETIDO, (X.QUANTIDADE - SUM(X.UNIDADES_UTILIZADAS) OVER()) QUANTIDADE
  FROM (SELECT C.ID_CONTROLE_ICMSST_RETIDO, C.UNIDADES_UTILIZADAS, N.QUANTIDADE
          FROM NORIX_VEN.CONTROLE_ICMSST_RETIDO C, NORIX_MAT.ITEM_ENTRADA N
         WHERE C.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA
           AND N.CODIGO_MATERIAL = C.CODIGO_MATERIAL
           AND C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
           AND C.CODIGO_MATERIAL = :CODIGO_MATERIAL
           AND C.SEQUENCIAL_NOTA_SAIDA <> :SEQUENCIAL_NOTA_SAIDA) X
 ORDER BY X.ID_CONTROLE_ICMSST_RETIDO)")));
        outras->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
            ->SetValue(controles->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value());
        outras->ParamByName(QStringLiteral("CODIGO_MATERIAL"))->SetValue(controles->FieldByName(QStringLiteral("CODIGO_MATERIAL"))->Value());
        outras->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(sequencial_nota_saida);
        outras->Open();
        // No row means no other note used this entry and material, so there is nothing to update;
        // a remainder of zero or less leaves nothing to release.
        if (outras->IsEmpty() || outras->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat() <= 0)
            continue;
        // Only the first row, the one with the lowest ID, is updated. The value is set and not
        // added, so running it twice gives the same result.
        core::Owned<db::TQuery> libera(CriaQuery(nullptr, QStringLiteral("Q_LiberaIcmsSt"), QStringLiteral(
            "UPDATE NORIX_VEN.CONTROLE_ICMSST_RETIDO SET UNIDADES_DISPONIVEIS = :QTD WHERE ID_CONTROLE_ICMSST_RETIDO = "
            ":ID_CONTROLE_ICMSST_RETIDO")));
        libera->ParamByName(QStringLiteral("QTD"))->SetValue(outras->FieldByName(QStringLiteral("QUANTIDADE"))->Value());
        libera->ParamByName(QStringLiteral("ID_CONTROLE_ICMSST_RETIDO"))
            ->SetValue(outras->FieldByName(QStringLiteral("ID_CONTROLE_ICMSST_RETIDO"))->Value());
        // Within the caller's transaction: the undo of an order keeps or loses this with the rest.
        libera->ExecSQL();
    }
}

void TF_eDoc::Q_VerificaControleBeforeOpen(db::TDataSet*)
{
    // The field is read only when the list is open and has a row; otherwise the parameter gets an
    // empty value, so the query does not keep the note of an earlier opening.
    Q_VerificaControle->ParamByName(QStringLiteral("P_NOTA_SAIDA"))
        ->SetValue(Q_Romaneio->Active() && !Q_Romaneio->IsEmpty()
                       ? Q_Romaneio->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value()
                       : QVariant());
}
