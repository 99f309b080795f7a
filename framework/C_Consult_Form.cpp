/*
 * Creates the details and print buttons after the base constructor has set up ToolBar1; neither
 * gets a click handler here, so a window that uses one assigns its OnClick itself.
 */
#include "framework/C_Consult_Form.h"

TF_Consult_Form::TF_Consult_Form(core::TComponent* owner) : TF_Single_Form(owner)
{
    SetName(QStringLiteral("F_Consult_Form"));
    SetCaption(QStringLiteral("F_Consult_Form"));
    b_detalhe = CriaBotao(this, ToolBar1, QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                          QStringLiteral("Exibir detalhes do item selecionado"), 65, 26);
    b_imprime = CriaBotao(this, ToolBar1, QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                          QStringLiteral("Imprimir os dados da consulta"), 65, 26);
}
