/*
 * Lets the user choose among the prescriptions of a set of invoices and print them.
 * SqlReceituarios builds one query with two filters: the grid uses the one on key list 1, the
 * other reads the issues in key list 0. b_imprimirClick fills list 0 from the selected rows and
 * then hands over to the list form. Since the two lists are separate, choosing rows to print does
 * not disturb the set of invoices shown.
 */
#include "invoices/load/U_Receituarios.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "invoices/load/U_nota_faturada.h"
#include "core/Exceptions.h"

using namespace U_NORIX;

// Only the final filter and the key list depend on porNota; columns, joins and order are the same
// for both uses. No outside value is pasted into the text, as the keys come from
// NORIX.CLAUSULA_IN.
QString SqlReceituarios(bool porNota)
{
    // The converted quantity: the item's quantity by the product's box quantity ('E' divides).
    const QString convertida = QStringLiteral(
        "CASE WHEN P.METODO_CONVERSAO_UNIDADE = 'E' THEN I.QUANTIDADE / NVL(NULLIF(P.QUANTIDADE_CAIXA, 0), 1) "
        "ELSE I.QUANTIDADE * NVL(NULLIF(P.QUANTIDADE_CAIXA, 0), 1) END");
    // AREA is the converted quantity divided by the dose: 3 boxes of 12 give 36 units, and at a
    // dose of 2 per area unit that is 18. For method 'E', 36 items with a box quantity of 12 give
    // 3. A null or zero box quantity counts as 1, and a zero dose gives a null area instead of a
    // division error. P1 is the product of the same material with box quantity 1, the one to which
    // the prescription is tied, so the quantity to buy is shown in its unit.
    return QStringLiteral("SELECT /*PRG#4492*/ E.NUMERO_RECEITA, AA.NUMERO NUMERO_ART, C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, "
                          "'Nota Fiscal Nr. ' || N.NOTA_SAIDA NOTA_SAIDA, "
                          "PR.NOME || ' / ' || PR.ENDERECO || ' - ' || PR.CIDADE NOME_PROPRIEDADE, "
                          "CU.DESCRICAO DESCRICAO_CULTURA, PG.NOME_VULGAR DIAGNOSTICO, P.DESCRICAO NOME_COMERCIAL, "
                          "ROUND((")
           + convertida + QStringLiteral(") / NULLIF(R.DOSE, 0), 6) AREA, R.UNIDADE_MEDIDA_AREA, "
                                         "UA.DESCRICAO DESCRICAO_UNIDADE_AREA, "
                                         "TO_CHAR(R.DOSE, 'FM9990D000') || ' ' || R.CODIGO_UNIDADE_MEDIDA || '/' || R.UNIDADE_MEDIDA_AREA DOSAGEM_APLICACAO, "
                                         "R.NUMERO_APLICACAO, R.FORMULACAO, FA.DESCRICAO MODALIDADE_APLICACAO, (")
           + convertida + QStringLiteral(R"() TOTAL_ADQUIRIR, P1.CODIGO_UNIDADE_MEDIDA MEDIDA_ADQUIRIR,
       R.CONCENTRACAO, R.EPOCA_APLICACAO, R.INTERVALO_SEGURANCA, R.MANEJO, R.RECOMENDACAO, A.NOME NOME_AGRONOMO,
       A.ENDERECO || ' ' || A.BAIRRO || ' - ' || A.CIDADE || '/' || A.UF ENDERECO_AGRONOMO, N.DATA_EMISSAO,
       A.CPF CPF_AGRONOMO, A.CREA CREA_AGRONOMO, A.VISTO VISTO_AGRONOMO,
       LPAD(P1.CODIGO_PRODUTO, 8, '0') || ' - ' || P1.DESCRICAO PRODUTO, N.SEQUENCIAL_NOTA_SAIDA, E.ID_EMISSAO_RECEITUARIO
  FROM NORIX_AGR.EMISSAO_RECEITUARIO E
  JOIN NORIX_VEN.ITEM_SAIDA_PRODUTO I ON I.ID_ITEM_SAIDA_PRODUTO = E.ID_ITEM_SAIDA_PRODUTO
  JOIN NORIX_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA
  JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
  JOIN NORIX_VEN.PRODUTO P1 ON P1.CODIGO_MATERIAL = P.CODIGO_MATERIAL AND P1.QUANTIDADE_CAIXA = 1
  JOIN NORIX_AGR.RECEITUARIO R ON R.ID_RECEITUARIO = E.ID_RECEITUARIO AND R.SEQUENCIAL_PRODUTO = P1.SEQUENCIAL_PRODUTO
  JOIN NORIX_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO AND IP.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
                               AND IP.ID_CULTURA = R.ID_CULTURA
  JOIN NORIX_AGR.CULTURA CU ON CU.ID_CULTURA = R.ID_CULTURA
  LEFT JOIN NORIX_AGR.PRAGA PG ON PG.ID_PRAGA = R.ID_PRAGA
  LEFT JOIN NORIX_AGR.FORMA_APLICACAO FA ON FA.ID_FORMA_APLICACAO = R.ID_FORMA_APLICACAO
  LEFT JOIN NORIX_MAT.UNIDADE_MEDIDA UA ON UA.CODIGO_UNIDADE_MEDIDA = R.UNIDADE_MEDIDA_AREA
  JOIN NORIX_AGR.AGRONOMO_ART AA ON AA.ID_AGRONOMO_ART = E.ID_AGRONOMO_ART
  JOIN NORIX_AGR.AGRONOMO A ON A.ID_AGRONOMO = AA.ID_AGRONOMO
  JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
  LEFT JOIN NORIX_AGR.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = N.ID_PROPRIEDADE_RURAL
 WHERE )")
           + (porNota ? QStringLiteral("N.SEQUENCIAL_NOTA_SAIDA IN (SELECT K.NUMERO FROM NORIX.CLAUSULA_IN K WHERE K.CHAVE = 1)")
                      : QStringLiteral("E.ID_EMISSAO_RECEITUARIO IN (SELECT K.NUMERO FROM NORIX.CLAUSULA_IN K WHERE K.CHAVE = 0)"))
           + QStringLiteral("\n ORDER BY N.NOTA_SAIDA, E.NUMERO_RECEITA");
}

// The query gets its SQL here but is not opened; key list 1 must be filled before it is.
TF_Receituarios::TF_Receituarios(core::TComponent* owner, TF_Nota_Faturada* lista) : TF_Single_Form(owner), lista_(lista)
{
    SetName(QStringLiteral("F_Receituarios"));
    SetCaption(QStringLiteral("Receituarios"));
    SetClientWidth(900);
    SetClientHeight(400);
    Q_ReceituarioB = CriaQuery(this, QStringLiteral("Q_ReceituarioB"), SqlReceituarios(true));
    DS_ReceituarioB = CriaFonte(this, QStringLiteral("DS_ReceituarioB"), Q_ReceituarioB);
    Panel1 = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alRight);
    Panel1->SetWidth(130);
    btSelecionaTodos = CriaSpeedButton(this, Panel1, QStringLiteral("btSelecionaTodos"), QStringLiteral("&Selecionar Todos"), 4, 4,
                                       122, 26);
    b_imprimir = CriaSpeedButton(this, Panel1, QStringLiteral("b_imprimir"), QStringLiteral("&Imprimir"), 4, 34, 122, 26);
    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(ui::alClient);
    DBGrid1->SetDataSource(DS_ReceituarioB);
    DBGrid1->SetReadOnly(true);
    // Whole rows are selected, several at a time, and never edited: the bookmarks of those rows
    // are what b_imprimirClick prints.
    DBGrid1->SetOptions((DBGrid1->Options() & ~ui::dgEditing) | ui::dgRowSelect | ui::dgMultiSelect);
    // Field names are plain ASCII, but the titles hold accents ("Diagnóstico"), hence fromUtf8 for
    // the titles alone.
    const std::pair<const char*, const char*> colunas[] = {
        {"NUMERO_RECEITA", "Receita"}, {"NOTA_SAIDA", "Nota"}, {"PRODUTO", "Produto"}, {"RAZAO_SOCIAL_CLIENTE", "Cliente"},
        {"NOME_PROPRIEDADE", "Propriedade"}, {"DESCRICAO_CULTURA", "Cultura"}, {"DIAGNOSTICO", "Diagnóstico"}};
    for (auto [campo, titulo] : colunas)
        CriaColuna(DBGrid1, QLatin1String(campo), QString::fromUtf8(titulo));
    PopupMenu1 = CriaComponente<ui::TPopupMenu>(this, nullptr, QStringLiteral("PopupMenu1"));
    DBGrid1->SetPopupMenu(PopupMenu1);
    SelecionarTodos1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("SelecionarTodos1"), QStringLiteral("Selecionar Todos"),
                                    QStringLiteral("Ctrl+A"));
    Imprimir1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("Imprimir1"), QStringLiteral("Imprimir"), QStringLiteral("Ctrl+P"));
    btSelecionaTodos->OnClick = ui::Method(this, &TF_Receituarios::btSelecionaTodosClick);
    b_imprimir->OnClick = ui::Method(this, &TF_Receituarios::b_imprimirClick);
    // The menu's "Selecionar Todos" is a caption only; its print runs the button's.
    Imprimir1->OnClick = ui::Method(this, &TF_Receituarios::b_imprimirClick);
}

// Walks the whole result and marks row after row. The cursor ends on the last row, which is itself
// marked, so the current-row test in SelecionadasComAtual passes when the user prints next. An
// empty result marks nothing.
void TF_Receituarios::btSelecionaTodosClick(core::TObject* Sender)
{
    for (Q_ReceituarioB->First(); !Q_ReceituarioB->Eof(); Q_ReceituarioB->Next())
        DBGrid1->SelectedRows().SetCurrentRowSelected(true);
}

void TF_Receituarios::b_imprimirClick(core::TObject* Sender)
{
    // Emptied first, so that keys of an earlier print do not join this one. If the selection check
    // below aborts, the list simply stays empty.
    LimpaClausulaIn(0);
    // Aborts with the message when nothing is selected or the current row is outside the
    // selection, so the code below has at least one bookmark.
    const std::vector<db::TBookmark> marcas =
        SelecionadasComAtual(DBGrid1, QStringLiteral("ATENÇÃO: É necessário selecionar o(s) receituario(s) !"));
    // The loop moves the grid's own cursor, so the user's row is remembered and restored before
    // printing.
    const db::TBookmark atual = Q_ReceituarioB->GetBookmark();
    for (const db::TBookmark& b : marcas) {
        Q_ReceituarioB->GotoBookmark(b);
        InsereClausulaIn(0, Q_ReceituarioB->FieldByName(QStringLiteral("ID_EMISSAO_RECEITUARIO"))->AsFloat());
    }
    Q_ReceituarioB->GotoBookmark(atual);
    // The keys must be in list 0 by now, the list from which SqlReceituarios(false) takes its
    // issues.
    lista_->Imprime_Receituario();
}
