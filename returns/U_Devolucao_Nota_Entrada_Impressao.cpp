/*
 * Lets the user print, or export as NF-e, the outgoing invoices of supplier returns that fall in a
 * range of invoice numbers. Showing the form loads two company settings, and the print button
 * later uses them to choose between export, printing or both. The two number fields can be typed
 * in or filled from a search form, and together they bound the range. Export receives the invoices
 * in fixed-size batches, while printing goes to a routine looked up by a configured name, which is
 * handed this form and its printer component. Small text helpers pad values to fixed widths.
 */
#include "returns/U_Devolucao_Nota_Entrada_Impressao.h"

#include <algorithm>
#include <vector>

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "globals/U_NORIX.h"
#include "returns/U_Rotinas_Impressao_Devolucao.h"

// Starts null, and the constructor does not assign it.
TF_Devolucao_Nota_Entrada_Impressao* F_Devolucao_Nota_Entrada_Impressao = nullptr;

using namespace U_NORIX;

namespace {

// The NF-e export takes at most this many notes per call.
constexpr int NotasPorLote = 200;

// Both range fields come from here so that they look and behave alike: whole numbers, shown
// without separators or decimals. The form is passed as owner and as parent.
ui::TCurrencyEdit* CriaNumero(ui::TForm* form, const QString& name, int left, int top)
{
    auto* e = new ui::TCurrencyEdit(form);
    e->SetName(name);
    e->SetParent(form);
    e->SetBounds(left, top, 110, 21);
    e->SetDecimalPlaces(0);
    e->SetDisplayFormat(QStringLiteral("0"));
    return e;
}

} // namespace

TF_Devolucao_Nota_Entrada_Impressao::TF_Devolucao_Nota_Entrada_Impressao(core::TComponent* owner)
    : TF_Print_Form(owner)
{
    SetName(QStringLiteral("F_Devolucao_Nota_Entrada_Impressao"));
    SetCaption(QStringLiteral("Impressão Notas Devolução"));
    SetClientWidth(364);
    SetClientHeight(140);

    Label2 = CriaLabel(this, this, QStringLiteral("Label2"), QStringLiteral("Nota Saída"), 24, 56);
    CurrencyEdit1 = CriaNumero(this, QStringLiteral("CurrencyEdit1"), 24, 74);
    CurrencyEdit1->OnKeyDown = ui::Method(this, &TF_Devolucao_Nota_Entrada_Impressao::CurrencyEdit1KeyDown);
    SpeedButton1 = CriaBotaoPesquisa(this, this, QStringLiteral("SpeedButton1"), 136, 73, 22);
    SpeedButton1->OnClick = ui::Method(this, &TF_Devolucao_Nota_Entrada_Impressao::SpeedButton1Click);
    Label1 = CriaLabel(this, this, QStringLiteral("Label1"), QStringLiteral("a"), 170, 78);
    CurrencyEdit2 = CriaNumero(this, QStringLiteral("CurrencyEdit2"), 186, 74);
    CurrencyEdit2->OnKeyDown = ui::Method(this, &TF_Devolucao_Nota_Entrada_Impressao::CurrencyEdit2KeyDown);
    b_nota_orig = CriaBotaoPesquisa(this, this, QStringLiteral("b_nota_orig"), 298, 73, 22);
    b_nota_orig->OnClick = ui::Method(this, &TF_Devolucao_Nota_Entrada_Impressao::b_nota_origClick);

    // The preview button inherited from the base form is both hidden and disabled, and the toolbar
    // is realigned afterwards to account for it.
    B_Visualiza->SetCaption(QString());
    B_Visualiza->SetVisible(false);
    B_Visualiza->SetEnabled(false);
    ToolBar1->Realign();

    // Only the query text is prepared here; the range parameters have no values yet. BETWEEN
    // includes both ends.
    Q_Relatorio = CriaQuery(this, QStringLiteral("Q_Relatorio"), QStringLiteral(
        "SELECT /*PRG#1613*/ V.*, TO_CHAR(SYSDATE, 'HH24:MI:SS') HORA_ENTRADA\n"
        "  FROM NORIX_MAT.V_IMPRIME_NOTA_DEVOLUCAO V\n"
        " WHERE V.CODIGO_EMPRESA = :empresa\n"
        "   AND V.NOTA_SAIDA BETWEEN :nota_inicial AND :nota_final\n"
        " ORDER BY V.NOTA_SAIDA"));
    // Returns the item lines of one invoice from two sources, and both halves filter on the same
    // :nota. The first half prefers the supplier's own description and falls back to the general
    // material name. The second half has no material code, and for unit '0' it reports quantity
    // and unit price as 0 while keeping the line total. UNION ALL keeps identical lines, which a
    // plain UNION would merge. Both halves must keep the same column order, since the result takes
    // its names from the first.
    Q_Relatorio_Item = CriaQuery(this, QStringLiteral("Q_Relatorio_Item"), QStringLiteral(
        "SELECT /*PRG#1613*/ V.CODIGO_MATERIAL, NVL(MF.DESCRICAO, V.NOME_MATERIAL) DESCRICAO,\n"
        "       V.CODIGO_UNIDADE_MEDIDA, V.QUANTIDADE, V.VALOR_UNITARIO, V.VALOR_TOTAL,\n"
        "       V.ALIQUOTA_ICMS, V.ALIQUOTA_IPI, V.VALOR_IPI\n"
        "  FROM NORIX_MAT.V_ITEM_NOTA_DEVOLUCAO V\n"
        "  LEFT JOIN NORIX_MAT.MATERIAL_FORNECEDOR MF\n"
        "    ON MF.CODIGO_MATERIAL = V.CODIGO_MATERIAL AND MF.CODIGO_FORNECEDOR = V.CODIGO_FORNECEDOR\n"
        " WHERE V.SEQUENCIAL_NOTA_SAIDA = :nota\n"
        "UNION ALL\n"
        "SELECT NULL, I.DESCRICAO, I.CODIGO_UNIDADE_MEDIDA,\n"
        "       DECODE(I.CODIGO_UNIDADE_MEDIDA, '0', 0, I.QUANTIDADE),\n"
        "       DECODE(I.CODIGO_UNIDADE_MEDIDA, '0', 0, I.VALOR_UNITARIO), I.VALOR_TOTAL,\n"
        "       NVL(DN.ALIQUOTA_ICMS, 0), NVL(DN.ALIQUOTA_IPI, 0), NVL(DN.VALOR_IPI, 0)\n"
        "  FROM NORIX_PEC.ITEM_NOTA_DEVOLUCAO I\n"
        "  JOIN NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E ON E.ID_ENTRADA_NOTA_DEVOLUCAO = I.ID_ENTRADA_NOTA_DEVOLUCAO\n"
        "  JOIN NORIX_MAT.NOTA_DEVOLUCAO D ON D.ID_NOTA_DEVOLUCAO = E.ID_NOTA_DEVOLUCAO\n"
        "  LEFT JOIN NORIX_PEC.ITEM_DESCRICAO_NOTA DN\n"
        "    ON DN.SEQUENCIAL_NOTA_ENTRADA = E.SEQUENCIAL_NOTA_ENTRADA\n"
        "   AND DN.CODIGO_UNIDADE_MEDIDA = I.CODIGO_UNIDADE_MEDIDA\n"
        " WHERE D.SEQUENCIAL_NOTA_SAIDA = :nota"));
    Q_Entrada = CriaQuery(this, QStringLiteral("Q_Entrada"), QStringLiteral(
        "SELECT /*PRG#1613*/ * FROM NORIX_MAT.V_ENTRADA_NOTA_DEVOLUCAO WHERE ID_NOTA_DEVOLUCAO = :ID_NOTA_DEVOLUCAO"));
    Q_Parametros = CriaQuery(this, QStringLiteral("Q_Parametros"), QStringLiteral(
        "SELECT /*PRG# 1610*/ * FROM NORIX_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));

    RDprint = new rpt::TRDprint(this);
    RDprint->SetName(QStringLiteral("RDprint"));
}

// Reads the settings again each time the form is shown. B_ImprimeClick relies on these two fields,
// so this has to run before printing.
void TF_Devolucao_Nota_Entrada_Impressao::FormShow(core::TObject* Sender)
{
    TF_Print_Form::FormShow(Sender);
    core::Owned<db::TQuery> q(new db::TQuery(nullptr));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL.SetText(QStringLiteral("SELECT /*PRG#4492*/ UTILIZA_NFE, IDENTIFICACAO_AMBIENTE_NFE FROM NORIX_VEN.PARAMETROS "
                                  "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(EmpresaAtual());
    q->Open();
    utiliza_nfe = q->FieldByName(QStringLiteral("UTILIZA_NFE"))->AsInteger();
    tipo_ambiente = q->FieldByName(QStringLiteral("IDENTIFICACAO_AMBIENTE_NFE"))->AsInteger();
}

// Runs the shared search form for return invoices of the current company and writes the chosen
// number into the given field. Both search buttons use it, differing only in the target field.
void TF_Devolucao_Nota_Entrada_Impressao::PesquisaNota(ui::TCurrencyEdit* edit)
{
    if (edit->CanFocus())
        edit->SetFocus();
    db::TQuery* q = F_PesquisaGlobal->Query;
    // The query belongs to the search form and may still hold an earlier search, so it is closed
    // and emptied before new text is added line by line.
    q->Close();
    q->SQL.Clear();
    q->SQL.Add(QStringLiteral("SELECT /*PRG#1613*/ N.NOTA_SAIDA \"Nota Saída\", F.RAZAO_SOCIAL \"Fornecedor\", "
                              "D.CODIGO_FORNECEDOR \"Código\""));
    q->SQL.Add(QStringLiteral("  FROM NORIX_MAT.NOTA_SAIDA N, NORIX_MAT.NOTA_DEVOLUCAO D, NORIX_MAT.FORNECEDOR F"));
    q->SQL.Add(QStringLiteral(" WHERE D.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA"));
    // The supplier is the return's: an outgoing invoice row need not carry it.
    q->SQL.Add(QStringLiteral("   AND F.CODIGO_FORNECEDOR = D.CODIGO_FORNECEDOR"));
    // The company is bound, not written into the text.
    q->SQL.Add(QStringLiteral("   AND N.CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    // This parameter is not bound here, unlike the company; the search form is switched to word
    // search below.
    q->SQL.Add(QStringLiteral("   AND N.NOTA_SAIDA like :wordsearch "));
    q->SQL.Add(QStringLiteral(" ORDER BY N.NOTA_SAIDA"));
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(EmpresaAtual());
    F_PesquisaGlobal->ResultField = 1;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant nota = F_PesquisaGlobal->Open();
    // An invalid or null result leaves the number already in the field untouched.
    if (nota.isValid() && !nota.isNull())
        edit->SetValue(nota.toDouble());
}

void TF_Devolucao_Nota_Entrada_Impressao::SpeedButton1Click(core::TObject* Sender)
{
    PesquisaNota(CurrencyEdit1);
}

void TF_Devolucao_Nota_Entrada_Impressao::b_nota_origClick(core::TObject* Sender)
{
    PesquisaNota(CurrencyEdit2);
}

void TF_Devolucao_Nota_Entrada_Impressao::CurrencyEdit1KeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift)
{
    // F3 goes through the button's Click, so key and mouse share one handler.
    if (Key == ui::VK_F3)
        SpeedButton1->Click();
}

void TF_Devolucao_Nota_Entrada_Impressao::CurrencyEdit2KeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift)
{
    if (Key == ui::VK_F3)
        b_nota_orig->Click();
}

void TF_Devolucao_Nota_Entrada_Impressao::B_ImprimeClick(core::TObject* Sender)
{
    TF_Print_Form::B_ImprimeClick(Sender);

    // Holds internal invoice sequence ids, not the invoice numbers the user typed. The range
    // filters on the number, but the export is given the ids.
    std::vector<int> notas;
    {
        core::Owned<db::TQuery> q(new db::TQuery(nullptr));
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL.SetText(QStringLiteral(
            "SELECT SEQUENCIAL_NOTA_SAIDA FROM NORIX_MAT.V_IMPRIME_NOTA_DEVOLUCAO WHERE CODIGO_EMPRESA = :empresa "
            "AND NOTA_SAIDA BETWEEN :nota_inicial AND :nota_final ORDER BY NOTA_SAIDA"));
        q->ParamByName(QStringLiteral("empresa"))->SetValue(EmpresaAtual());
        // Equal bounds select a single invoice number, while a start above the end matches no
        // rows.
        q->ParamByName(QStringLiteral("nota_inicial"))->SetAsFloat(CurrencyEdit1->Value());
        q->ParamByName(QStringLiteral("nota_final"))->SetAsFloat(CurrencyEdit2->Value());
        q->Open();
        for (q->First(); !q->Eof(); q->Next())
            notas.push_back(q->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->AsInteger());
    }

    // Export and printing are decided separately. With utiliza_nfe 1, environment 1 only exports
    // and environment 2 exports and then prints; with utiliza_nfe 0 it only prints. Other
    // combinations do neither.
    if (utiliza_nfe == 1 && (tipo_ambiente == 1 || tipo_ambiente == 2)) {
        core::Owned<TF_NFe> nfe(core::Create<TF_NFe>(this));
        nfe->Show();
        for (const auto& [nronf, quantos] : LotesNFe(notas))
            nfe->gerarNFe(nronf, quantos, QStringLiteral("DE"), -1, 1);
    }

    if ((utiliza_nfe == 1 && tipo_ambiente == 2) || utiliza_nfe == 0) {
        // Only the failure to find a print routine is turned into this message; other exceptions
        // pass through to the caller.
        try {
            ExecutaRotinaConfigurada();
        } catch (const ErroCarregandoDll&) {
            ui::MessageDlg(QStringLiteral("Não foi possível executar Impressão Devolução Nota Entrada!"), ui::mtError,
                           {ui::mbOK});
        }
    }
}

// Splits the ids into batches of at most NotasPorLote, each paired with its count. For example,
// 450 ids give batches of 200, 200 and 50. An empty list still gives one batch with count 0,
// because the loop body runs before its test.
std::vector<std::pair<TNronf, int>> TF_Devolucao_Nota_Entrada_Impressao::LotesNFe(const std::vector<int>& notas)
{
    // A range of more than 200 invoices goes to the export in batches, in number order.
    std::vector<std::pair<TNronf, int>> lotes;
    std::size_t inicio = 0;
    do {
        TNronf nronf{};
        const int quantos = int(std::min<std::size_t>(NotasPorLote, notas.size() - inicio));
        // Ids are stored from index 1, so index 0 stays unused and the count equals the last
        // filled index.
        for (int i = 0; i < quantos; ++i)
            nronf[std::size_t(i) + 1] = notas[inicio + std::size_t(i)];
        lotes.emplace_back(nronf, quantos);
        inicio += std::size_t(quantos);
    } while (inicio < notas.size());
    return lotes;
}

// Looks up the configured routine and runs it on this form. A blank name skips the lookup and ends
// in the same exception as an unknown one.
void TF_Devolucao_Nota_Entrada_Impressao::ExecutaRotinaConfigurada()
{
    // The name comes from the database: it only ever selects one of the routines built into the
    // plug-in, never a library or symbol to load.
    const QString nome = LeConfiguracao(QStringLiteral("imprime_devolucao_nota_entrada")).toString().trimmed();
    const RotinasImpressaoDevolucao::TRotina rotina =
        nome.isEmpty() ? RotinasImpressaoDevolucao::TRotina() : RotinasImpressaoDevolucao::Busca(nome);
    if (!rotina)
        throw ErroCarregandoDll(QStringLiteral("erro tratado"));
    rotina(*this, *RDprint);
}

// Writes num line breaks to F, so num must be set beforehand; zero or a negative value writes
// nothing.
void TF_Devolucao_Nota_Entrada_Impressao::pula_linha(core::TObject* Sender)
{
    // Lines for a matrix printer end as the printer expects them, with CR LF.
    for (int i = 0; i < num; ++i)
        F.write("\r\n");
}

// Pads with zeros on the left, so "42" with width 5 becomes "00042". Text already at or over the
// width comes back whole, never cut.
QString TF_Devolucao_Nota_Entrada_Impressao::RetZero(const QString& zeros, int quant)
{
    return zeros.size() >= quant ? zeros : QString(quant - zeros.size(), QLatin1Char('0')) + zeros;
}

// Right-aligns with spaces; longer text is returned uncut and can push later columns along.
QString TF_Devolucao_Nota_Entrada_Impressao::RetRec(const QString& Rec, int quant)
{
    return Rec.size() >= quant ? Rec : QString(quant - Rec.size(), QLatin1Char(' ')) + Rec;
}

// Left-aligns with spaces and, unlike the two helpers above, cuts longer text: "ABCDE" with width
// 3 becomes "ABC".
QString TF_Devolucao_Nota_Entrada_Impressao::RetSpace(const QString& Space, int quant)
{
    return Space.leftJustified(quant, QLatin1Char(' '), true);
}
