// The item editor on a complementary invoice: a new line copies the tax settings of the referenced
// NF-e's line of the same product (or of its first line), then looks the copied codes up as the user
// typing them would. The IPI situation keeps the two digits of this system's IPI codes.
#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "globals/U_NORIX.h"
#include "platform/core/Exceptions.h"
#include "invoices/item/U_Nota_Avulsa_Detalhe_Item.h"
#include "invoices/standalone/U_Nota_Avulsa_Comum.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"

using namespace nota_avulsa;

void TF_Nota_Avulsa_Detalhe_Item::CriaComplemento()
{
    Q_ImpostosNotaComplemento = CriaQuery(this, QStringLiteral("Q_ImpostosNotaComplemento"), QStringLiteral(R"(SELECT /*PRG# 4489*/ IT.CODIGO_PRODUTO, IT.CFOP,
       LPAD(IT.CST_ICMS, 3, '0') CST_ICMS, IT.ALIQUOTA_ICMS, IT.MODALIDADE_BC MODALIDADE_ICMS, IT.REDUCAO_BC ALIQUOTA_REDUCAO,
       IT.MODALIDADE_BC_ST MODALIDADE_ICMS_ST, IT.ALIQUOTA_ICMS_ST, IT.REDUCAO_BC_ST ALIQUOTA_REDUCAO_ST,
       LPAD(IT.CST_IPI, 2, '0') CST_IPI, IT.ALIQUOTA_IPI, LPAD(IT.CST_PIS, 2, '0') CST_PIS,
       LPAD(IT.CST_COFINS, 2, '0') CST_COFINS, IT.ALIQUOTA_PIS, IT.ALIQUOTA_COFINS, IT.IVA_INCISO,
       IT.ALIQUOTA_ICMS_UF_DEST ALIQ_ICMS_INTERNA_UF_DESTINO, IT.PERCENTUAL_ICMS_INTER_PART, IT.ALIQ_INT_REDUCAO_DEST_DIFAL,
       IT.ALIQUOTA_ICMS_INTER, IT.ALIQUOTA_FCP_UF_DEST PERCENTUAL_COMBATE_POBREZA, IT.PERCENTUAL_DIFERIMENTO ICMS_DIFERIDO
  FROM NORIX_NFE.ITEM_NOTA IT
 WHERE IT.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
 ORDER BY IT.NUMERO_ITEM)"));
}

void TF_Nota_Avulsa_Detalhe_Item::AbreImpostosNotaComplemento()
{
    Q_ImpostosNotaComplemento->Close();
    Q_ImpostosNotaComplemento->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))
        ->SetValue(Cabecalho()->FieldByName(QStringLiteral("ID_NOTA_FISCAL_REFERENCIA"))->Value());
    Q_ImpostosNotaComplemento->Open();
}

void TF_Nota_Avulsa_Detalhe_Item::CarregaImpostosNotaReferenciada(const QString& codigo_produto)
{
    db::TQuery* q = Q_ImpostosNotaComplemento;
    if (!q->Active())
        AbreImpostosNotaComplemento();
    if (q->IsEmpty())
        return;
    if (!q->Locate(QStringLiteral("CODIGO_PRODUTO"), codigo_produto))
        q->First();
    // A line already stored keeps its own taxes.
    if (Linha()->State() != db::dsInsert)
        return;
    const auto de = [&](const char* c) { return q->FieldByName(QLatin1String(c))->Value(); };
    Atribui("CODIGO_NATUREZA_OPERACAO", de("CFOP"));
    for (const auto& [para, origem] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CODIGO_SITUACAO_TRIBUTARIA", "CST_ICMS"},
             {"ICMS", "ALIQUOTA_ICMS"},
             {"REDUCAO_BASE_ICMS", "ALIQUOTA_REDUCAO"},
             {"MODALIDADE_ICMS", "MODALIDADE_ICMS"},
             {"ICMS_DIFERIDO", "ICMS_DIFERIDO"},
             {"MODALIDADE_ICMS_ST", "MODALIDADE_ICMS_ST"},
             {"ALIQUOTA_ICMS_ST", "ALIQUOTA_ICMS_ST"},
             {"REDUCAO_BASE_ICMS_ST", "ALIQUOTA_REDUCAO_ST"},
             {"SITUACAO_TRIBUTARIA_IPI", "CST_IPI"},
             {"IPI", "ALIQUOTA_IPI"},
             {"SITUACAO_TRIBUTARIA_PIS", "CST_PIS"},
             {"SITUACAO_TRIBUTARIA_COFINS", "CST_COFINS"},
             {"ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PIS"},
             {"ALIQUOTA_PERCENTUAL_COFINS", "ALIQUOTA_COFINS"},
             {"IVA_INCISO", "IVA_INCISO"},
             {"ALIQ_ICMS_INTERNA_UF_DESTINO", "ALIQ_ICMS_INTERNA_UF_DESTINO"},
             {"PERCENTUAL_ICMS_INTER_PART", "PERCENTUAL_ICMS_INTER_PART"},
             {"ALIQ_INT_REDUCAO_DEST_DIFAL", "ALIQ_INT_REDUCAO_DEST_DIFAL"},
             {"ALIQUOTA_ICMS_INTER", "ALIQUOTA_ICMS_INTER"},
             {"PERCENTUAL_COMBATE_POBREZA", "PERCENTUAL_COMBATE_POBREZA"}})
        Atribui(para, de(origem));
    // The codes copied are looked up, and refused, as typed ones are.
    if (tsImpostos->TabVisible()) {
        DBEdit15Exit(DBEdit15);
        DBEdit25Exit(DBEdit25);
        DBEdit18Exit(DBEdit18);
        DBEdit43Exit(DBEdit43);
    }
}

// --- IVA mode

void TF_Nota_Avulsa_Detalhe_Item::CriaIva()
{
    using Self = TF_Nota_Avulsa_Detalhe_Item;
    db::TDataSource* f = detalhe_->DS_Item_Servico;
    TabSheetComplemento = CriaAba(this, PageControl1, QStringLiteral("TabSheetComplemento"), QStringLiteral("Impostos"));
    pcImpostosComplemento = CriaPaginas(this, TabSheetComplemento, QStringLiteral("pcImpostosComplemento"));
    tsIVA = CriaAba(this, pcImpostosComplemento, QStringLiteral("tsIVA"), QStringLiteral("IVA"));
    auto* grupo = CriaComponente<ui::TGroupBox>(this, tsIVA, QStringLiteral("GBIva"));
    grupo->SetCaption(QStringLiteral("IVA"));
    grupo->SetBounds(8, 8, 700, 120);
    const auto campo = [&](const char* nome, const char* coluna, const char* titulo, int left, int top, int width) {
        return CriaCampoRotulado<ui::TDBEdit>(this, grupo, QLatin1String(nome), QString::fromUtf8(titulo), f,
                                              QLatin1String(coluna), left, top, width);
    };
    edtRubro = campo("edtRubro", "CODIGO_SITUACAO_TRIBUTARIA", "Rubro", 8, 36, 70);
    btnRubro = CriaBotaoPesquisa(this, grupo, QStringLiteral("btnRubro"), 80, 36);
    txtRubro = CriaComponente<ui::TDBText>(this, grupo, QStringLiteral("txtRubro"));
    txtRubro->SetBounds(108, 39, 400, 17);
    txtRubro->SetDataSource(f);
    txtRubro->SetDataField(QStringLiteral("DESCRICAO_SITUACAO_TRIBUTARIA"));
    edtInciso = campo("edtInciso", "IVA_INCISO", "Inciso", 8, 84, 80);
    edtBaseCalculo = campo("edtBaseCalculo", "BASE_CALCULO_ICMS", "Base Cálculo", 96, 84, 110);
    edtAliquota = campo("edtAliquota", "ICMS", "Alíquota", 214, 84, 80);
    edtValorImposto = campo("edtValorImposto", "VALOR_ICMS_NFE", "Valor Imposto", 302, 84, 110);
    edtBaseCalculo->SetEnabled(false);
    edtValorImposto->SetEnabled(false);
    edtRubro->OnExit = ui::Method(this, &Self::edtRubroExit);
    edtRubro->OnKeyDown = ui::ClickOnF3(btnRubro, true);
    btnRubro->OnClick = ui::Method(this, &Self::btnRubroClick);
    edtAliquota->OnExit = ui::Method(this, &Self::DBEdit1Exit);
    TabSheetComplemento->SetTabVisible(false);
}

void TF_Nota_Avulsa_Detalhe_Item::ExibeAbaIVA(bool ativo)
{
    ivaAtivo = ativo;
    tsImpostos->SetTabVisible(!ativo);
    tsPatrimonio->SetTabVisible(!ativo && tsPatrimonio->TabVisible());
    if (ativo)
        TabSheetNFSE->SetTabVisible(false);
    TabSheetComplemento->SetTabVisible(ativo);
    tsIVA->SetTabVisible(ativo);
    if (ativo) {
        pcImpostosComplemento->SetActivePage(tsIVA);
        PageControl1->SetActivePage(TabSheetComplemento);
    }
}

void TF_Nota_Avulsa_Detalhe_Item::btnRubroClick(core::TObject*)
{
    Foca(edtRubro);
    const QVariant escolhido = PesquisaGlobal(
        QStringLiteral("SELECT /*PRG# 4489*/ Codigo_Situacao_Tributaria \"Situação Tributária\", Descricao \"Descrição\" "
                       "FROM NORIX_FIS.Situacao_Tributaria ORDER BY Codigo_Situacao_Tributaria"),
        1, false);
    if (Vazio(escolhido))
        return;
    if (!Editando())
        Linha()->Edit();
    Atribui("CODIGO_SITUACAO_TRIBUTARIA", escolhido.toString());
    edtRubroExit(edtRubro);
}

void TF_Nota_Avulsa_Detalhe_Item::edtRubroExit(core::TObject*)
{
    if (!Editando())
        return;
    if (Texto("CODIGO_SITUACAO_TRIBUTARIA").trimmed().isEmpty()) {
        Campo("DESCRICAO_SITUACAO_TRIBUTARIA")->Clear();
        return;
    }
    const QVariant descricao =
        U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIS.Situacao_Tributaria"), QStringLiteral("Descricao"),
                                 QStringLiteral("Codigo_Situacao_Tributaria"), QString(), Texto("CODIGO_SITUACAO_TRIBUTARIA"));
    if (Vazio(descricao)) {
        ui::MessageDlg(QStringLiteral("Rubro inválido ou não cadastrado!"), ui::mtWarning, {ui::mbOK});
        Campo("DESCRICAO_SITUACAO_TRIBUTARIA")->Clear();
        Foca(edtRubro);
        core::Abort();
    }
    Atribui("DESCRICAO_SITUACAO_TRIBUTARIA", descricao);
    verifica_situacao(Texto("CODIGO_SITUACAO_TRIBUTARIA"), Texto("SITUACAO_TRIBUTARIA_IPI"), Texto("SITUACAO_TRIBUTARIA_PIS"),
                      Texto("SITUACAO_TRIBUTARIA_COFINS"));
}
