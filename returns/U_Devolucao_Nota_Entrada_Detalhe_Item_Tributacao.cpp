// The returned item's taxes: each value that enters a tax, when left, re-evaluates the item's ICMS
// (on the server), IPI and PIS/COFINS and which of their edits the user may type in.
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "returns/U_Devolucao_Nota_Entrada.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Item.h"

using namespace U_NORIX;

namespace {

// Recalculates the returned item's ICMS, IPI and PIS/COFINS when a tax edit is left, and opens or
// closes the edits to suit the tax situations. The leave handlers differ mainly in the flags they
// pass to verifica_situacao, mostly through RecalculaPC; a flag that is off keeps the stored or
// typed value. That method works in a fixed order: header total, ICMS, IPI, then PIS/COFINS, since
// the later bases use the expenses left by the ICMS step. It also leaves the ICMS tax type in
// V_CodigoTipoTributacao, so the methods for the highlighted ICMS rely on a recalculation having
// run first.
double Num(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

// One row of a tax situation table, columns by position; a code not found reads as all zeros.
QVariantList LinhaSituacao(const QString& sql, const QString& codigo)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Situacao"), sql));
    q->ParamByName(QStringLiteral("CODIGO"))->SetValue(codigo);
    q->Open();
    QVariantList out;
    // The loop follows the query's columns, not its rows, so a caller can index the result by
    // position even when the code does not exist.
    for (int i = 0; i < q->FieldCount(); ++i)
        out << (q->IsEmpty() ? QVariant(0) : q->Fields(i)->Value());
    return out;
}

// Sets state and colour together so that a closed edit also looks closed.
void Estado(ui::TDBEdit* e, bool habilitado)
{
    e->SetEnabled(habilitado);
    e->SetColor(habilitado ? ui::clWindow : ui::clInactiveBorder);
}

} // namespace

// The item being edited is left out of the sum and added from the arguments, because its stored
// row may differ from the screen. Other items worth 500 plus 10 * 12.50 give 625.
double TF_Devolucao_Nota_Entrada_Detalhe_Item::TotalProdutosDevolucao(double quantidade, double valorUnitario)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_TotalProdutos"), QStringLiteral(R"(SELECT /*PRG# 8824*/ SUM(nvl(ind.QUANTIDADE_DIGITADA,0) * nvl(ind.valor_unitario,0)) TOTAL
  FROM norix_mat.item_nota_devolucao ind, norix_mat.entrada_nota_devolucao ed
 WHERE ed.id_entrada_nota_devolucao = ind.id_entrada_nota_devolucao
   AND ed.id_nota_devolucao = :id_nota_devolucao
   AND ind.id_item_nota_devolucao <> :id_item_nota_devolucao)")));
    q->ParamByName(QStringLiteral("id_nota_devolucao"))->SetValue(
        Editor()->MainTable->FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->Value());
    q->ParamByName(QStringLiteral("id_item_nota_devolucao"))->SetValue(Campo("ID_ITEM_NOTA_DEVOLUCAO")->Value());
    q->Open();
    // SUM over no rows is null, which Num reads as 0; the return's only item then makes up the
    // whole total.
    return Num(q->Fields(0)->Value()) + quantidade * valorUnitario;
}

// Reads the supplier's flag anew on each call. An unknown supplier gives 0, and the callers act
// only on 1.
int TF_Devolucao_Nota_Entrada_Detalhe_Item::LiminarExcluiIcmsBasePis(double codigoFornecedor)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Liminar"), QStringLiteral(
        "SELECT /*PRG# 8824*/ NVL(LIMINAR_EXCLUIR_ICMS_BASE_PIS,0) FROM NORIX_MAT.FORNECEDOR "
        "WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR")));
    q->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(codigoFornecedor);
    q->Open();
    return q->IsEmpty() ? 0 : int(Num(q->Fields(0)->Value()));
}

// Replaces both bases, with freight included, for a supplier whose flag is 1; for others it
// changes nothing.
void TF_Devolucao_Nota_Entrada_Detalhe_Item::CalculaBasePisCofinsLiminar(double totalItem, double despesas,
                                                                          double desconto, double frete)
{
    db::TDataSet* cab = Editor()->MainTable;
    if (LiminarExcluiIcmsBasePis(Num(cab->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value())) != 1)
        return;
    // Positions matter below: 0 is the exception mark, 1 and 2 deduct ICMS from PIS and COFINS, 3
    // and 4 deduct the fund from PIS and COFINS.
    QVariantList flags = LinhaSituacao(QStringLiteral(
        "SELECT /*PRG# 8824*/ NVL(POSSUI_EXCECAO_BASE_PIS_COFINS,0), NVL(DEDUZ_ICMS_BASE_PIS,0), "
        "NVL(DEDUZ_ICMS_BASE_COFINS,0), NVL(DEDUZ_FECP_BASE_PIS,0), NVL(DEDUZ_FECP_BASE_COFINS,0) "
        "FROM NORIX_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS WHERE CODIGO_SITUACAO_PIS_COFINS = :CODIGO AND ROWNUM = 1"),
        Texto("ST_NOTA_ENTRADA_PIS_COFINS"));
    // A tax situation without its own exception follows the company's settings. That query selects
    // a constant 0 first to keep the same five positions.
    if (Num(flags.value(0)) != 1) {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_DeduzEmpresa"), QStringLiteral(
            "SELECT /*PRG# 8824*/ 0, NVL(DEDUZ_ICMS_PIS,0), NVL(DEDUZ_ICMS_COFINS,0), NVL(DEDUZ_FECP_BASE_PIS,0), "
            "NVL(DEDUZ_FECP_BASE_COFINS,0) FROM NORIX_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA")));
        q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(Campo("CODIGO_EMPRESA")->Value());
        q->Open();
        for (int i = 0; i < 5; ++i)
            flags[i] = q->IsEmpty() ? QVariant(0) : q->Fields(i)->Value();
    }
    // Total 1000, expenses 50, discount 20 and freight 30 give 1060. With ICMS 120 and fund 20
    // both deducted, the base is 920.
    const double bruto = totalItem + despesas - desconto + frete;
    const double icms = Numero("VALOR_ICMS_DESTACADO_NFE");
    const double fecp = Numero("DIFAL_VALOR_COMBATE_POBREZA");
    const double pis = bruto - (Num(flags[1]) == 1 ? icms : 0) - (Num(flags[3]) == 1 ? fecp : 0);
    const double cofins = bruto - (Num(flags[2]) == 1 ? icms : 0) - (Num(flags[4]) == 1 ? fecp : 0);
    // Deductions larger than the gross amount give a base of zero, not a negative one.
    Atribui("BASE_CALCULO_PIS", pis < 0 ? 0.0 : pis);
    Atribui("BASE_CALCULO_COFINS", cofins < 0 ? 0.0 : cofins);
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::AtualizaIcmsDestacado()
{
    // Tax type 1 makes the highlighted ICMS follow the calculated one; with another type the field
    // keeps its value. The type is the one left by the last verifica_situacao, and it starts at
    // -1.
    if (V_CodigoTipoTributacao == 1)
        Atribui("VALOR_ICMS_DESTACADO_NFE", Campo("VALOR_ICMS_NFE")->Value());
    // The highlighted ICMS can be deducted from the PIS/COFINS bases, so they are refreshed after
    // it changes.
    RecalculaPC();
}

// Counterpart of AtualizaIcmsDestacado: for type 1 the value is copied, so typing is closed; for
// other types the user supplies it.
void TF_Devolucao_Nota_Entrada_Detalhe_Item::HabilitaIcmsDestacado(int tipoTributacao)
{
    const bool editavel = tipoTributacao != 1;
    Edt_ValorIcmsDestacadoNfe->SetEnabled(editavel);
    Edt_ValorIcmsDestacadoNfe->SetReadOnly(!editavel);
    Edt_ValorIcmsDestacadoNfe->SetColor(editavel ? ui::clWindow : ui::clMenu);
}

// Even with the four flags off, the header total, the ICMS call and the state of the edits are all
// refreshed.
void TF_Devolucao_Nota_Entrada_Detalhe_Item::RecalculaPC()
{
    RecalculaPC(false, false, false, false);
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::RecalculaTudo()
{
    RecalculaPC(true, true, true, true);
}

// The four arguments cover ICMS and IPI; the PIS/COFINS base and value flags are on in each call
// made through here.
void TF_Devolucao_Nota_Entrada_Detalhe_Item::RecalculaPC(bool base, bool valorImposto, bool baseIpi, bool valorIpi)
{
    verifica_situacao(Texto("SITUACAO_TRIBUTARIA_ICMS"), Texto("SITUACAO_TRIBUTARIA_IPI"),
                      Texto("CST_PIS_COFINS_ENTRADA"), false, base, valorImposto, baseIpi, valorIpi, true, false, true,
                      true, false);
}

// The flags are told apart by position only. The three unnamed ones, the question and the two for
// ISS, have no effect here.
void TF_Devolucao_Nota_Entrada_Detalhe_Item::verifica_situacao(
    const QString& situacao_icms, const QString& situacao_ipi, const QString& situacao_pis_cofins, bool,
    bool atualiza_base, bool atualiza_valor_imposto, bool atualiza_base_ipi, bool atualiza_valor_ipi,
    bool atualiza_base_pis_cofins, bool, bool atualiza_valor_pis, bool atualiza_valor_cofins, bool)
{
    TF_Devolucao_Nota_Entrada_Detalhe* editor = Editor();
    db::TDataSet* cab = editor->MainTable;

    const QVariantList icms = LinhaSituacao(QStringLiteral(
        "SELECT /*PRG# 8824*/ NVL(CODIGO_TIPO_TRIBUTACAO,0), NVL(SUBSTITUICAO_TRIBUTARIA,0), "
        "NVL(CODIGO_TIPO_REDUCAO,0), NVL(DIFERIMENTO,0) FROM norix_fis.situacao_tributaria "
        "WHERE codigo_situacao_tributaria = :CODIGO"), situacao_icms);
    // Type 1 means taxed in the tests below, for IPI and PIS/COFINS too. An unknown code reads as
    // 0 and so counts as untaxed.
    const int tipoIcms = int(Num(icms[0]));
    const int substituicao = int(Num(icms[1]));
    const int tipoReducao = int(Num(icms[2]));
    const int diferimento = int(Num(icms[3]));
    const int tipoIpi = int(Num(LinhaSituacao(QStringLiteral(
        "SELECT /*PRG# 8824*/ NVL(CODIGO_TIPO_TRIBUTACAO,0) FROM norix_fis.situacao_tributaria_ipi "
        "WHERE codigo_situacao_ipi = :CODIGO"), situacao_ipi)[0]));
    // MAX brings the answer down to one row whether the code has none, one or several.
    const int tipoPisCofins = int(Num(LinhaSituacao(QStringLiteral(
        "SELECT /*PRG# 8824*/ NVL(MAX(CODIGO_TIPO_TRIBUTACAO),0) FROM norix_fis.situacao_tributaria_pis_cofins "
        "WHERE codigo_situacao_pis_cofins = :CODIGO"), situacao_pis_cofins)[0]));

    // The header must be open for editing before its total is set; an edit or insert already under
    // way is kept.
    if (cab->State() != db::dsEdit && cab->State() != db::dsInsert)
        cab->Edit();
    // Has to come before CalculoIcms, which receives this total from the header.
    cab->FieldByName(QStringLiteral("TOTAL_PRODUTOS"))
        ->SetValue(TotalProdutosDevolucao(Numero("QUANTIDADE_DIGITADA"), Numero("VALOR_UNITARIO")));

    double aliquota = Numero("ALIQUOTA_ICMS_NFE");
    double reducao = Numero("REDUCAO_BASE_ICMS");
    double base = Numero("BASE_CALCULO_ICMS");
    double despesas = Numero("DESPESAS_ACESSORIAS");
    double valorIcms = Numero("VALOR_ICMS_NFE");
    double desconto = Numero("VALOR_DESCONTO");
    // IPI enters the ICMS base only when the item is marked for it. It is VALOR_IPI that counts,
    // not the VALOR_IPI_NFE calculated further down.
    const double ipiBaseIcms = Numero("DESTACA_IPI_BC_ICMS_ENTRADA") != 0 ? Numero("VALOR_IPI") : 0.0;

    AjustaCampoDiferimento(Texto("SITUACAO_TRIBUTARIA_ICMS"), *edtIcmsDiferido, diferimento);

    const auto numCab = [cab](const char* nome) {
        db::TField* f = cab->FieldByName(QLatin1String(nome));
        return f->IsNull() ? 0.0 : f->AsFloat();
    };
    editor->CalculoIcms(atualiza_base, atualiza_valor_imposto, numCab("DESCONTOS"),
                        Numero("QUANTIDADE_DIGITADA") * Numero("VALOR_UNITARIO"), numCab("TOTAL_PRODUTOS"),
                        numCab("DESPESAS_ACESSORIAS"), Numero("VALOR_FRETE"), ipiBaseIcms, tipoIcms, aliquota,
                        reducao, base, desconto, despesas, valorIcms, Numero("ICMS_DIFERIDO"));
    // The locals handed to CalculoIcms go back to the item before anything below reads the fields.
    // The discount is not written back; it serves only the bases that follow.
    Atribui("ALIQUOTA_ICMS_NFE", aliquota);
    Atribui("REDUCAO_BASE_ICMS", reducao);
    Atribui("BASE_CALCULO_ICMS", base);
    Atribui("DESPESAS_ACESSORIAS", despesas);
    Atribui("VALOR_ICMS_NFE", valorIcms);

    if (tipoIcms == 1) {
        Estado(DBEdit44, true);
        // The reduction can be typed only when the tax situation has a reduction type; otherwise
        // it is also zeroed while the item is being edited.
        Estado(DBEdit16, tipoReducao != 0);
        if (tipoReducao == 0 && ItemEmEdicao())
            Atribui("REDUCAO_BASE_ICMS", 0);
        Estado(DBEdit4, true);
        Estado(DBEdit43, true);
    } else {
        Estado(DBEdit16, false);
        // With no list window there is no transfer note to consider, so the value is 0 and the
        // rate and value edits close.
        const double transferencia = Editor()->Lista() ? Editor()->Lista()->vnotaTransferenciaICMS : 0;
        // Only an ICMS transfer note with CST 090 lets rate and value be typed on an untaxed CST.
        if (transferencia == 0 || (transferencia == 1 && Texto("SITUACAO_TRIBUTARIA_ICMS") != QLatin1String("090"))) {
            Estado(DBEdit4, false);
            Estado(DBEdit44, false);
        }
    }
    // Kept twice: in the item's row, and in the member that AtualizaIcmsDestacado and
    // HabilitaIcmsDestacado test afterwards.
    Atribui("CODIGO_TIPO_TRIBUTACAO_ICMS", tipoIcms);
    V_CodigoTipoTributacao = tipoIcms;

    // Uses the expenses as CalculoIcms left them. Freight is not part of this base: 1000 + 50 - 20
    // gives 1030.
    const double baseItem = Numero("VALOR_TOTAL") + despesas - desconto;
    if (tipoIpi == 1) {
        Estado(DBEdit5, true);
        Estado(DBEdit48, true);
        if (atualiza_base_ipi)
            Atribui("BASE_CALCULO_IPI", baseItem);
        // Works from the stored base, so a base typed by the user counts when the base flag is
        // off: 1030 at 10 % gives 103.
        if (atualiza_valor_ipi)
            Atribui("VALOR_IPI_NFE", Numero("BASE_CALCULO_IPI") * Numero("ALIQUOTA_IPI_NFE") / 100);
    } else {
        Estado(DBEdit5, false);
        // An untaxed IPI loses its rate whatever the flags say; its value is zeroed only when the
        // value flag is on.
        Atribui("ALIQUOTA_IPI_NFE", 0);
        if (atualiza_base_ipi)
            Atribui("BASE_CALCULO_IPI", baseItem);
        if (atualiza_valor_ipi)
            Atribui("VALOR_IPI_NFE", 0);
        Estado(DBEdit48, false);
    }

    if (substituicao == 1) {
        for (ui::TDBEdit* e : {DBEdit39, DBEdit40, DBEdit42, DBEdit41})
            Estado(e, true);
    } else {
        for (ui::TDBEdit* e : {DBEdit39, DBEdit40, DBEdit41})
            Estado(e, false);
        // The ST value can be typed even when the situation has no tax substitution; only base,
        // rate and reduction close.
        Estado(DBEdit42, true);
    }

    if (atualiza_base_pis_cofins) {
        Atribui("BASE_CALCULO_PIS", baseItem);
        Atribui("BASE_CALCULO_COFINS", baseItem);
    }
    // Comes after the plain bases so that it overrides them, and does so even when the base flag
    // is off. It must also precede the values calculated below.
    if (LiminarExcluiIcmsBasePis(numCab("CODIGO_FORNECEDOR")) == 1)
        CalculaBasePisCofinsLiminar(Numero("VALOR_TOTAL"), despesas, desconto, Numero("VALOR_FRETE"));

    const bool pisTributado = tipoPisCofins == 1;
    for (ui::TDBEdit* e : {DBEdit53, DBEdit54, DBEdit56, DBEdit57})
        Estado(e, pisTributado);
    if (pisTributado) {
        if (atualiza_valor_pis)
            Atribui("VALOR_PIS_NFE", Numero("BASE_CALCULO_PIS") * Numero("ALIQUOTA_PERCENTUAL_PIS") / 100);
        if (atualiza_valor_cofins) {
            // Without highlighted ICMS both taxes share one base, so the PIS base is copied over.
            // With it, the COFINS base may differ and is kept.
            if (Numero("VALOR_ICMS_DESTACADO_NFE") == 0)
                Atribui("BASE_CALCULO_COFINS", Campo("BASE_CALCULO_PIS")->Value());
            Atribui("VALOR_COFINS_NFE", Numero("BASE_CALCULO_COFINS") * Numero("ALIQUOTA_PERCENTUAL_COFINS") / 100);
        }
    } else {
        // An untaxed PIS/COFINS clears rates and values regardless of the flags; the bases stay.
        for (const char* c : {"ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE"})
            Atribui(c, 0);
    }
}

// --- tax situation edits

void TF_Devolucao_Nota_Entrada_Detalhe_Item::DBEdit20Enter(core::TObject*)
{
    // Kept for the leave handler, which forces the ICMS to be recalculated only if the code
    // differs.
    sit_trib_Old = Texto("SITUACAO_TRIBUTARIA_ICMS");
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::DBEdit20Exit(core::TObject*)
{
    const QString cst = Texto("SITUACAO_TRIBUTARIA_ICMS");
    // An emptied edit clears the description and ends here, before any tax is touched.
    if (DBEdit20->Text().isEmpty()) {
        if (Campo("DESCRICAO_SITUACAO_ICMS"))
            Atribui("DESCRICAO_SITUACAO_ICMS", QVariant());
        return;
    }
    if (!cst.trimmed().isEmpty())
        Atribui("DESCRICAO_SITUACAO_ICMS", BuscaValorCampo(QStringLiteral("Norix_fis.Situacao_tributaria"),
                                                           QStringLiteral("descricao"),
                                                           QStringLiteral("codigo_situacao_tributaria"), QString(), cst));
    if (Texto("DESCRICAO_SITUACAO_ICMS").isEmpty()) {
        ui::MessageDlg(QStringLiteral("Informe uma situação tributária válida"), ui::mtError, {ui::mbOK});
        if (DBEdit20->CanFocus())
            DBEdit20->SetFocus();
    }
    const QVariantList icms = LinhaSituacao(QStringLiteral(
        "SELECT /*PRG# 8824*/ NVL(CODIGO_TIPO_TRIBUTACAO,0), NVL(CODIGO_TIPO_REDUCAO,0) "
        "FROM norix_fis.situacao_tributaria WHERE codigo_situacao_tributaria = :CODIGO"), cst);
    const int tipoIpi = int(Num(LinhaSituacao(QStringLiteral(
        "SELECT /*PRG# 8824*/ NVL(CODIGO_TIPO_TRIBUTACAO,0) FROM norix_fis.situacao_tributaria_ipi "
        "WHERE codigo_situacao_ipi = :CODIGO"), Texto("SITUACAO_TRIBUTARIA_IPI"))[0]));
    // Rates the new situation does not allow are cleared first, because the recalculation reads
    // them from the item.
    if (Num(icms[0]) != 1) {
        Atribui("ALIQUOTA_ICMS_NFE", 0);
        Atribui("REDUCAO_BASE_ICMS", 0);
    } else if (Num(icms[1]) == 0) {
        Atribui("REDUCAO_BASE_ICMS", 0);
    }
    if (tipoIpi != 1)
        Atribui("ALIQUOTA_IPI_NFE", 0);
    sit_trib_New = cst;
    // An item that had no code on entering does not count as changed, so its ICMS base and value
    // are not forced.
    const bool mudou = !sit_trib_Old.isEmpty() && sit_trib_Old != sit_trib_New;
    if (mudou)
        RecalculaPC(true, true, false, false);
    else
        RecalculaPC();
    if (mudou) {
        // Zeroed before the refresh: type 1 then copies the new ICMS value in, while other types
        // stay at 0 until the user types one.
        Atribui("VALOR_ICMS_DESTACADO_NFE", 0);
        AtualizaIcmsDestacado();
    }
    // Needs the tax type set by the recalculation above; called earlier, it would act on the
    // previous situation.
    HabilitaIcmsDestacado(V_CodigoTipoTributacao);
    if (mudou
        && LiminarExcluiIcmsBasePis(Num(Editor()->MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value()))
               == 1)
        verifica_situacao(sit_trib_New, Texto("SITUACAO_TRIBUTARIA_IPI"), Texto("CST_PIS_COFINS_ENTRADA"), false, false,
                          false, false, false, true, false, true, true, false);
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::DBEdit38Exit(core::TObject*)
{
    const QString cst = Texto("SITUACAO_TRIBUTARIA_IPI");
    if (cst.trimmed().isEmpty())
        return;
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_SituacaoIpi"), QStringLiteral(
        "SELECT /*PRG# 8824*/ CODIGO_SITUACAO_IPI, DESCRICAO, CODIGO_TIPO_TRIBUTACAO "
        "FROM NORIX_FIS.SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI = :CODIGO")));
    q->ParamByName(QStringLiteral("CODIGO"))->SetValue(cst);
    q->Open();
    // An unknown code stops here, leaving the taxes as they were.
    if (q->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Informe uma situação tributária válida"), ui::mtError, {ui::mbOK});
        if (DBEdit38->CanFocus())
            DBEdit38->SetFocus();
        return;
    }
    if (Campo("DESCRICAO_SITUACAO_IPI"))
        Atribui("DESCRICAO_SITUACAO_IPI", q->FieldByName(QStringLiteral("DESCRICAO"))->Value());
    // No comparison with the old code is made: each leave with a valid code rebuilds the IPI base
    // and value, replacing a typed base.
    RecalculaPC(false, false, true, true);
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::DBEdit51Enter(core::TObject*)
{
    // The leave handler compares against this to decide whether the entry note's situation must
    // follow.
    sit_trib_pis_cofins_old = Texto("SITUACAO_TRIBUTARIA_PIS");
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::DBEdit51Exit(core::TObject*)
{
    if (DBEdit51->Text().isEmpty())
        return;
    if (Campo("DESCRICAO_SITUACAO_PIS_COFINS"))
        Atribui("DESCRICAO_SITUACAO_PIS_COFINS",
                BuscaValorCampo(QStringLiteral("NORIX_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"), QStringLiteral("Descricao"),
                                QStringLiteral("CODIGO_SITUACAO_PIS_COFINS"), QStringLiteral(" OPERACAO = 'E' "),
                                Texto("SITUACAO_TRIBUTARIA_PIS")));
    // CalculaBasePisCofinsLiminar looks up its deductions by this second field, so a changed code
    // is copied before the recalculation below.
    if (Texto("SITUACAO_TRIBUTARIA_PIS") != sit_trib_pis_cofins_old && Campo("ST_NOTA_ENTRADA_PIS_COFINS"))
        Atribui("ST_NOTA_ENTRADA_PIS_COFINS", Campo("SITUACAO_TRIBUTARIA_PIS")->Value());
    RecalculaPC();
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::edtIcmsDiferidoExit(core::TObject*)
{
    // Only the ICMS value flag is on: the deferred part affects the value, while the base and the
    // other taxes' bases and values are not asked for.
    verifica_situacao(Texto("SITUACAO_TRIBUTARIA_ICMS"), Texto("SITUACAO_TRIBUTARIA_IPI"),
                      Texto("CST_PIS_COFINS_ENTRADA"), false, false, true, false, false, false, false, false, false,
                      false);
}

// --- value edits: what a change of each one recalculates

void TF_Devolucao_Nota_Entrada_Detalhe_Item::FreteSaiu(bool alterado)
{
    // Freight is an input of the ICMS calculation, so a change runs every ICMS, IPI and PIS/COFINS
    // flag.
    alterado ? RecalculaTudo() : RecalculaPC();
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::AliquotaIcmsSaiu(bool alterado)
{
    RecalculaPC(alterado, alterado, false, false);
    // Follows the recalculation because it copies the ICMS value just obtained, then refreshes
    // PIS/COFINS with it.
    AtualizaIcmsDestacado();
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::ReducaoSaiu(bool alterado)
{
    // A changed reduction alters the ICMS base and, through it, the value; the IPI flags stay off.
    RecalculaPC(alterado, alterado, false, false);
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::BaseIcmsSaiu(bool alterado)
{
    // The base flag stays off so that the typed base is kept and only the value follows from it.
    RecalculaPC(false, alterado, false, false);
    if (alterado)
        Atribui("TRIBUTACAO_ALTERADA_MANUAL", 1);
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::ValorIcmsSaiu(bool alterado)
{
    // Nothing runs for an unchanged value, unlike the rate, reduction and base edits, which still
    // refresh PIS/COFINS.
    if (!alterado)
        return;
    Atribui("TRIBUTACAO_ALTERADA_MANUAL", 1);
    // The recalculation in here leaves the ICMS value flag off, so it does not ask for the typed
    // value to be replaced.
    AtualizaIcmsDestacado();
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::BaseIpiSaiu(bool alterado)
{
    // The IPI base flag is off to keep the typed base; the IPI value is then worked out from it.
    RecalculaPC(alterado, alterado, false, alterado);
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::AliquotaIpiSaiu(bool alterado)
{
    // A new rate goes through every flag, so the IPI base is rebuilt from the item total as well.
    alterado ? RecalculaTudo() : RecalculaPC();
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::PisCofinsSaiu(bool)
{
    // The change mark is ignored: leaving the edit refreshes PIS/COFINS either way.
    RecalculaPC();
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::IcmsDestacadoSaiu(bool alterado)
{
    // The highlighted ICMS can be deducted from the PIS/COFINS bases and decides whether COFINS
    // copies the PIS base, so a change recalculates those two taxes only.
    if (alterado)
        verifica_situacao(sit_trib_New, Texto("SITUACAO_TRIBUTARIA_IPI"), Texto("SITUACAO_TRIBUTARIA_PIS"), false,
                          false, false, false, false, true, false, true, true, false);
}
