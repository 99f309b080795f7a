/*
 * Extends the single window's bar and supplies two handlers: one for the search button, wired in
 * the constructor, and one for title clicks, which a window has to connect to its own grids. A
 * title click goes from column to grid to query and ends in the sort helper.
 */
#include "framework/C_Consult_Form5.h"

#include "framework/C_EntryGrid5.h"

TF_Consult_Form5::TF_Consult_Form5(core::TComponent* owner) : TF_Single_Form5(owner)
{
    SetName(QStringLiteral("F_Consult_Form5"));
    SetCaption(QStringLiteral("F_Consult_Form5"));
    SetBorderIcons(ui::biSystemMenu | ui::biMinimize | ui::biMaximize);
    B_Sair->SetHint(QStringLiteral("Fechar a janela"));
    ToolButton1 = CriaSeparador(this, ToolBar1, QStringLiteral("ToolButton1"));
    B_Localiza = CriaBotao(this, ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                           QStringLiteral("Localiza um registro"), 65, 26);
    // B_LocalizaClick is virtual, so a descendant's override is reached without wiring the button
    // again.
    B_Localiza->OnClick = ui::Method(this, &TF_Consult_Form5::B_LocalizaClick);
    b_detalhe = CriaBotao(this, ToolBar1, QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                          QStringLiteral("Exibir detalhes do item selecionado"), 65, 26);
    b_imprime = CriaBotao(this, ToolBar1, QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                          QStringLiteral("Imprimir os dados da consulta"), 65, 26);
    b_grafico = CriaBotao(this, ToolBar1, QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                          QStringLiteral("Exibir o gráfico da consulta"), 65, 26);
    // The chart button starts hidden; a window that has a chart must show it.
    b_grafico->SetVisible(false);
    PrintDialog1 = new ui::TPrintDialog(this);
    PrintDialog1->SetName(QStringLiteral("PrintDialog1"));
}

void TF_Consult_Form5::B_LocalizaClick(core::TObject* Sender)
{
    SetActiveControl(nullptr);
}

void TF_Consult_Form5::CliqueTitulo(ui::TColumn* Column)
{
    // A null column, a column without a grid or a dataset that is not a TQuery leaves query null;
    // the sort helper is still called with it.
    auto* query = Column && Column->Grid() ? dynamic_cast<db::TQuery*>(Column->Grid()->DataSet()) : nullptr;
    OrdenaPorTitulo(query, Column ? Column->FieldName() : QString(), QString(), true);
}
