// The item editor's ICMS relief (desoneração): for a company that requires an ICMS benefit, the
// relief rate and the relieved ICMS of the line, by the plain method (rate × value) or, for a
// product whose ICMS group carries the benefit "ID" with the resolution flag, by the benefit's
// formulas in which the tax is part of its own base.
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "invoices/item/ImpostosItem.h"
#include "invoices/item/U_Nota_Avulsa_Detalhe_Item.h"
#include "invoices/standalone/U_Nota_Avulsa_Comum.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"

using namespace U_NORIX;
using namespace nota_avulsa;

void TF_Nota_Avulsa_Detalhe_Item::CriaDesoneracao()
{
    using Self = TF_Nota_Avulsa_Detalhe_Item;
    db::TDataSource* f = detalhe_->DS_Item_Servico;
    DBEditaliqdeson = CriaCampoRotulado<ui::TDBEdit>(this, Tab_ICMS, QStringLiteral("DBEditaliqdeson"),
                                                     QStringLiteral("Alíquota Desoneração"), f,
                                                     QStringLiteral("ALIQUOTA_DESONERACAO"), 530, 64, 110);
    DBEditvldeson = CriaCampoRotulado<ui::TDBEdit>(this, Tab_ICMS, QStringLiteral("DBEditvldeson"),
                                                   QStringLiteral("Valor Desoneração"), f, QStringLiteral("VALOR_DESONERACAO"),
                                                   530, 106, 110);
    // The captions are fetched by name, "Lb_" plus the name of the edit, so an edit renamed above
    // must be renamed here too or the lookup misses it. They are kept as members because
    // ConfiguraCamposDesoneracao shows and hides them together with their edits.
    Label80DESON = Find<ui::TLabel>(QStringLiteral("Lb_DBEditaliqdeson"));
    Label81vlwd = Find<ui::TLabel>(QStringLiteral("Lb_DBEditvldeson"));
    // Only the rate edit gets handlers. The value edit has none here, so a relief typed by hand
    // stays in the row until one of the calculations writes VALOR_DESONERACAO again.
    DBEditaliqdeson->OnEnter = ui::Method(this, &Self::DBEditaliqdesonEnter);
    DBEditaliqdeson->OnExit = ui::Method(this, &Self::DBEditaliqdesonExit);
}

// Reads the flag of the company in the invoice header and keeps it for
// CalculaDesoneracaoBeneficio, which passes it on as b.exigido. Hiding the controls does more than
// tidy the page: CalculaValorDesoneracao tests two of them for visibility, so with any flag other
// than 1 its plain method writes nothing.
void TF_Nota_Avulsa_Detalhe_Item::ConfiguraCamposDesoneracao()
{
    V_exige_beneficio_fiscal_icms =
        BuscaValorCampo(QStringLiteral("NORIX_FIS.EMPRESA"), QStringLiteral("EXIGE_BENEFICIO_FISCAL_ICMS"),
                        QStringLiteral("CODIGO_EMPRESA"), QString(), Cabecalho()->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value())
            .toInt();
    const bool visivel = V_exige_beneficio_fiscal_icms == 1;
    // A null pointer in the list is passed over, so the method can run when some of these controls
    // do not exist.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{
             Label80DESON, Label81vlwd, DBEditaliqdeson, DBEditvldeson, lblAliquotaDesoneracao, edtAliquotaDesoneracao,
             lblPercentualDesoneracao, lblValorDesoneracao, edtValorDesoneracao})
        if (c)
            c->SetVisible(visivel);
}

// Fills the members from which CalculaValorDesoneracao picks its method and
// CalculaDesoneracaoBeneficio builds its conditions. The row found depends on the product, the
// order category and the customer's region, so a change to any of the three calls for another run.
void TF_Nota_Avulsa_Detalhe_Item::CarregaBeneficioFiscal()
{
    // The columns are read by position below, so their order must stay in step with Fields(0) to
    // Fields(3). The adjustment code is selected only where the resolution flag is 1 and comes
    // back null otherwise.
    auto q = Comando(QStringLiteral(R"(SELECT /*PRG# 4489*/ NVL(B.POSSUI_RESOLUCAO_SEFAZ_33, 0) POSSUI, B.ALIQUOTA_BENEFICIO_FISCAL,
       B.REDUCAO_BENEFICIO_FISCAL, CASE WHEN NVL(B.POSSUI_RESOLUCAO_SEFAZ_33, 0) = 1 THEN B.CODIGO_AJUSTE END CODIGO_AJUSTE
  FROM NORIX_VEN.ITEM_GRUPO_ICMS I
  JOIN NORIX_VEN.GRUPO_ICMS_BENEFICIO_FISCAL B ON B.SEQUENCIAL_ITEM_GRUPO_ICMS = I.SEQUENCIAL_ITEM_GRUPO_ICMS
  JOIN NORIX_VEN.PRODUTO P ON P.ID_GRUPO_ICMS = I.SEQUENCIAL_GRUPO_ICMS
 WHERE P.CODIGO_PRODUTO = :PRODUTO AND I.SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA AND I.DESTINO = :DESTINO
   AND B.BENEFICIO_FISCAL = 'ID')"));
    q->ParamByName(QStringLiteral("PRODUTO"))->SetValue(Texto("CODIGO_PRODUTO"));
    q->ParamByName(QStringLiteral("CATEGORIA"))->SetValue(Cabecalho()->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"))->Value());
    q->ParamByName(QStringLiteral("DESTINO"))
        ->SetValue(RegiaoCliente(Cabecalho()->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->AsFloat()));
    q->Open();
    if (q->IsEmpty())
        return;
    V_PossuiResolucaoSefaz = q->Fields(0)->AsInteger();
    V_AliquotaBeneficioFiscal = q->Fields(1)->AsFloat();
    V_ReducaoBeneficioFiscal = q->Fields(2)->AsFloat();
    V_CodigoAjusteIcmsDesonerado = q->Fields(3)->AsString();
}

// Both the company and the tax situation must match. COUNT(1) returns a row even when nothing
// matches, so Fields(0) can be read without an IsEmpty test.
bool TF_Nota_Avulsa_Detalhe_Item::EmpresaPossuiBeneficioICMS(const QString& situacao, const QVariant& empresa)
{
    auto q = Comando(QStringLiteral("SELECT /*PRG# 4489*/ COUNT(1) FROM NORIX_FIS.EMPRESA_BENEFICIO_ICMS "
                                    "WHERE CODIGO_EMPRESA = :EMPRESA AND CODIGO_SITUACAO_TRIBUTARIA = :SITUACAO"));
    q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(empresa);
    q->ParamByName(QStringLiteral("SITUACAO"))->SetValue(situacao);
    q->Open();
    return q->Fields(0)->AsInteger() > 0;
}

// Takes the first case that fits: a complement category, then a point-of-sale invoice, then unit
// value times measure. The first two are judged by the stored invoice and not by the header on
// screen, so an invoice with no row in NOTA_SAIDA gives a base of 0.
double TF_Nota_Avulsa_Detalhe_Item::BaseDesoneracao()
{
    auto q = Comando(QStringLiteral(R"(SELECT /*PRG# 4489*/ N.SEQUENCIAL_PDV, N.ID_CUPOM, C.NOTA_COMPLEMENTO
  FROM NORIX_MAT.NOTA_SAIDA N
  JOIN NORIX_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = N.SEQUENCIAL_CATEGORIA_PEDIDO
 WHERE N.SEQUENCIAL_NOTA_SAIDA = :NOTA)"));
    q->ParamByName(QStringLiteral("NOTA"))->SetValue(Cabecalho()->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value());
    q->Open();
    if (q->IsEmpty())
        return 0;
    if (q->Fields(2)->AsInteger() == 1)
        return Numero("VALOR_TOTAL");
    // A point-of-sale invoice without coupon and discount is valued at its total.
    if (!q->Fields(0)->IsNull() && q->Fields(1)->IsNull() && Numero("DESCONTO_VALOR") == 0)
        return Numero("VALOR_TOTAL");
    // A unit sold by weight is multiplied by PESO and the others by QUANTIDADE. With a unit value
    // of 5, a weight of 12 and a quantity of 10, the base is 60 by weight and 50 by quantity; no
    // discount is taken off here.
    return Numero("VALOR_UNITARIO") * (nota_item::PorPeso(Texto("CODIGO_UNIDADE_MEDIDA")) ? Numero("PESO") : Numero("QUANTIDADE"));
}

// Gathers the line's figures in d and the conditions in b, lets the function of the same name in
// nota_item work on them, and writes the results back to the row. ConfiguraCamposDesoneracao and
// CarregaBeneficioFiscal supply several of the conditions, so they have to run first.
void TF_Nota_Avulsa_Detalhe_Item::CalculaDesoneracaoBeneficio()
{
    if (!Editando())
        return;
    nota_item::Desoneracao d;
    d.valorTotal = Numero("VALOR_TOTAL");
    d.aliquota = Numero("ALIQUOTA_DESONERACAO");
    d.reducao = Numero("REDUCAO_BASE_ICMS");
    d.valor = Numero("VALOR_DESONERACAO");
    d.motivo = Campo("MOTIVO_DESONERACAO_ICMS")->AsInteger();
    d.ajuste = Texto("COD_AJUSTE_ICMS_DESONERADO");
    nota_item::Beneficio b;
    b.exigido = V_exige_beneficio_fiscal_icms == 1;
    b.empresaPossui = EmpresaPossuiBeneficioICMS(V_CodigoSituacaoTributaria,
                                                 Cabecalho()->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    b.resolucao = V_PossuiResolucaoSefaz == 1;
    b.ajuste = V_CodigoAjusteIcmsDesonerado;
    b.tipoTributacao = V_CodigoTipoTributacao;
    b.tipoReducao = V_CodigoTipoReducao;
    b.diferimento = V_Diferimento;
    // Without a positive total the method ends before its first write, so the relief, reason and
    // adjustment code already in the row stay.
    if (d.valorTotal <= 0)
        return;
    nota_item::CalculaDesoneracaoBeneficio(d, BaseDesoneracao(), b);
    if (d.valor != Numero("VALOR_DESONERACAO"))
        Atribui("VALOR_DESONERACAO", d.valor);
    // Reason 0 and an empty adjustment code go into the row as null, while a reason such as 7 is
    // written as 7.
    Atribui("MOTIVO_DESONERACAO_ICMS", d.motivo == 0 ? QVariant() : QVariant(d.motivo));
    Atribui("COD_AJUSTE_ICMS_DESONERADO", d.ajuste.isEmpty() ? QVariant() : QVariant(d.ajuste));
}

void TF_Nota_Avulsa_Detalhe_Item::CalculaValorDesoneracao()
{
    if (!Editando())
        return;
    // A SUFRAMA customer within its validity (outside a "B" operation) or a public body: the plain
    // method, whatever the group's benefit.
    auto c = Comando(QStringLiteral(R"(SELECT /*PRG# 4489*/
       CASE WHEN TRIM(SUFRAMA) IS NOT NULL AND :SAIDA <= VALIDADE_SUFRAMA THEN 1 ELSE 0 END, NVL(ORGAO_PUBLICO, 0)
  FROM NORIX_FIN.CLIENTE WHERE CODIGO_CLIENTE = :CLIENTE)"));
    c->ParamByName(QStringLiteral("SAIDA"))->SetValue(Cabecalho()->FieldByName(QStringLiteral("DATA_SAIDA"))->Value());
    c->ParamByName(QStringLiteral("CLIENTE"))->SetValue(Cabecalho()->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->Value());
    c->Open();
    // The "B" operation rules out only the SUFRAMA case; a public body keeps the plain method
    // there too. A customer that is not found counts as neither, and a null departure date or
    // validity makes the SQL comparison fail, which gives 0.
    const bool simples = !c->IsEmpty() && ((c->Fields(0)->AsInteger() == 1 && v_operacao != QLatin1String("B"))
                                           || c->Fields(1)->AsInteger() == 1);
    if (!simples && V_PossuiResolucaoSefaz != 0) {
        CalculaDesoneracaoBeneficio();
        return;
    }
    if (DBEditvldeson->Visible() && DBEditvldeson->Enabled() && Numero("VALOR_TOTAL") > 0)
        Atribui("VALOR_DESONERACAO", nota_item::DesoneracaoSimples(Numero("ALIQUOTA_DESONERACAO"), Numero("VALOR_TOTAL")));
    else if (edtAliquotaDesoneracao->Visible() && edtValorDesoneracao->Enabled())
        // A complement of tax alone has no value: the relief follows the typed ICMS base.
        Atribui("VALOR_DESONERACAO",
                nota_item::DesoneracaoSimples(Numero("ALIQUOTA_DESONERACAO"), Numero("BASE_CALCULO_ICMS")));
}

// A negative rate is remembered as 0.
void TF_Nota_Avulsa_Detalhe_Item::DBEditaliqdesonEnter(core::TObject*)
{
    old_aliquota_desoneracao = std::max(Numero("ALIQUOTA_DESONERACAO"), 0.0);
}

void TF_Nota_Avulsa_Detalhe_Item::DBEditaliqdesonExit(core::TObject*)
{
    CalculaValorDesoneracao();
    old_aliquota_desoneracao = std::max(Numero("ALIQUOTA_DESONERACAO"), 0.0);
}

void TF_Nota_Avulsa_Detalhe_Item::edtAliquotaDesoneracaoEnter(core::TObject* Sender)
{
    DBEditaliqdesonEnter(Sender);
}

void TF_Nota_Avulsa_Detalhe_Item::edtAliquotaDesoneracaoExit(core::TObject* Sender)
{
    DBEditaliqdesonExit(Sender);
}

// Goes through the choice of method and not straight to the benefit's formulas, so a customer
// entitled to the plain method keeps it.
void TF_Nota_Avulsa_Detalhe_Item::DBEdit19Exit(core::TObject*)
{
    CalculaValorDesoneracao();
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit30Enter(core::TObject* Sender)
{
    DBEdit10Enter(Sender);
}

// For a complement the base is worked out here and Recalcula is not called: a value of 200 with a
// reduction of 10 gives 200 - 20 = 180. A value of 0 or a manual base leaves BASE_CALCULO_ICMS
// alone.
void TF_Nota_Avulsa_Detalhe_Item::DBEdit30Exit(core::TObject*)
{
    if (v_nota_complementar == 1) {
        // The complement's base is its value less the reduction, unless the base was typed.
        if (Editando() && Numero("VALOR_TOTAL") != 0 && Numero("BASE_ICMS_MANUAL") == 0)
            Atribui("BASE_CALCULO_ICMS",
                    Numero("VALOR_TOTAL")
                        - nota_item::RedondaValores(2, Numero("REDUCAO_BASE_ICMS") * Numero("VALOR_TOTAL") / 100));
    } else if (Editando()) {
        Recalcula();
    }
    // Runs after the recalculation above, so the relief is worked out from the row's current
    // figures. Remembering the new reduction keeps a second exit without a change from calculating
    // again.
    if (Numero("REDUCAO_BASE_ICMS") != old_reducao_base_icms) {
        CalculaDesoneracaoBeneficio();
        old_reducao_base_icms = std::max(Numero("REDUCAO_BASE_ICMS"), 0.0);
    }
}
