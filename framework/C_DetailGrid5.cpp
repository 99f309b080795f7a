/*
 * Adapts the older editor to the newer windows while its inherited entry points, rights and
 * transaction methods go on doing the work. The main change is the order of a save: the button
 * handlers and FormClose call ExecutaOnExit themselves, and Grava only checks the right and
 * writes. ConsultaRegistro and ExcluiRegistro hide the base methods instead of overriding them, so
 * a call through a TF_DetailGrid2 pointer runs the older versions.
 */
#include "framework/C_DetailGrid5.h"

#include "framework/C_EntryGrid5.h"
#include "globals/U_NORIX.h"
#include "platform/ui/db/DBCtrls.h"

TF_DetailGrid5::TF_DetailGrid5(core::TComponent* owner) : TF_DetailGrid2(owner)
{
    SetName(QStringLiteral("F_DetailGrid5"));
    SetCaption(QStringLiteral("F_DetailGrid5"));
    SetClientWidth(525);
    SetClientHeight(347);
    // The bar lays its controls out in the order they came: the buttons come again after the
    // leading separator, and Sair after the divider.
    Template_Separator1 = CriaSeparador(this, ToolBar1, QStringLiteral("Template_Separator1"));
    // Taking a control off the bar and putting it back moves it to the end. The bar goes from
    // Novo, Grava, Sair, Separator1 to Sair, Separator1, Novo, Grava; once Separator2 is added and
    // Sair is moved, it reads Separator1, Novo, Grava, Separator2, Sair.
    for (ui::TControl* botao : {static_cast<ui::TControl*>(B_Novo), static_cast<ui::TControl*>(B_Grava)}) {
        botao->SetParent(nullptr);
        botao->SetParent(ToolBar1);
    }
    Template_Separator2 = CriaSeparador(this, ToolBar1, QStringLiteral("Template_Separator2"));
    B_Sair->SetParent(nullptr);
    B_Sair->SetParent(ToolBar1);
    B_Novo->SetHint(QStringLiteral("Gravar e inserir um registro"));
    B_Grava->SetHint(QStringLiteral("Gravar e fechar a tela"));
    B_Sair->SetHint(QStringLiteral("Fechar a janela"));
    Modifica1->SetShortCut(QStringLiteral("Enter"));
    siLang_F_DetailGrid5 = new ui::TsiLang(this);
    siLang_F_DetailGrid5->SetName(QStringLiteral("siLang_F_DetailGrid5"));
    // ExcluiRegistro looks up IDS_0 and FormClose looks up IDS_1, so a key renamed here must be
    // renamed there as well.
    siLang_F_DetailGrid5->AddTranslations(QStringLiteral(
        "[Portuguese]\nIDS_0=Deseja excluir registro?\nIDS_1=Dados alterados. Deseja gravar o registro?\n"
        "[Spanish]\nIDS_0=Desea borrar el registro?\nIDS_1=Desea gravar el registro?\n"
        "B_Novo.Caption=&Nuevo\nB_Sair.Caption=&Salir\nAdiciona1.Caption=&Añade\nExclui1.Caption=&Borra\n"
        "[English]\nIDS_0=Do you delete record?\nIDS_1=Do you save record?\n"
        "B_Novo.Caption=&New\nB_Sair.Caption=E&xit\nAdiciona1.Caption=&Adds\nExclui1.Caption=&Delete\n"));
}

// The base handler has to run too, since it installs the empty OnCommit hook. The control that is
// active at creation becomes the one FormShow gives the focus to.
void TF_DetailGrid5::FormCreate(core::TObject* Sender)
{
    TF_DetailGrid2::FormCreate(Sender);
    FirstTabField = ActiveControl();
}

void TF_DetailGrid5::FormShow(core::TObject* Sender)
{
    if (FirstTabField && FirstTabField->CanFocus())
        FirstTabField->SetFocus();
}

// Unlike the base version this does not finish the focused edit. Code that calls it directly must
// call ExecutaOnExit first, or text still being typed may not be in the field when the row is
// posted.
void TF_DetailGrid5::Grava()
{
    const bool inserindo = MainTable->State() == db::dsInsert || MainTable->UpdateStatus() == db::usInserted;
    if (inserindo ? NO_Insert : NO_Update) {
        ui::MessageDlg(QStringLiteral("Usuário sem permissão para gravar o registro!"), ui::mtWarning, {ui::mbOK});
        core::Abort();
    }
    GravaNaTransacao();
}

void TF_DetailGrid5::ExecutaOnExit()
{
    ui::TWinControl* ativo = ActiveControl();
    if (!ativo || dynamic_cast<ui::TDBEdit*>(ativo)) {
        TF_DetailGrid2::ExecutaOnExit();
        return;
    }
    // A refusing exit check raises here and leaves the focus where it was.
    SetActiveControl(nullptr);
    // Only reached when the control let the focus go; it then gets it back, so the user stays
    // where he was.
    if (ativo->CanFocus())
        ativo->SetFocus();
}

void TF_DetailGrid5::ConsultaRegistro(db::TQuery* MTable)
{
    MainTable = MTable;
    ui::TControl* botoes[] = {B_Grava, B_Novo};
    ui::TMenuItem* itens[] = {Grava1, Novo1};
    // The states are read before anything is disabled, so a button that was already disabled on
    // entry, say B_Novo, is still disabled after the consultation.
    const bool botao[] = {B_Grava->Enabled(), B_Novo->Enabled()};
    const bool item[] = {Grava1->Enabled(), Novo1->Enabled()};
    for (int i = 0; i < 2; ++i) {
        botoes[i]->SetEnabled(false);
        itens[i]->SetEnabled(false);
    }
    ShowModal();
    for (int i = 0; i < 2; ++i) {
        botoes[i]->SetEnabled(botao[i]);
        itens[i]->SetEnabled(item[i]);
    }
}

void TF_DetailGrid5::ExcluiRegistro(db::TQuery* MTable, bool Pergunta, int Retorno)
{
    LeDireitos();
    if (NO_Delete) {
        ui::MessageDlg(QStringLiteral("Usuário sem permissão para excluir o registro!"), ui::mtWarning, {ui::mbOK});
        core::Abort();
    }
    // Without Pergunta the caller's Retorno decides alone: mrYes deletes with no question, and any
    // other value returns without deleting.
    if (Pergunta)
        Retorno = ui::MessageDlg(siLang_F_DetailGrid5->GetTextOrDefault(QStringLiteral("IDS_0")), ui::mtConfirmation,
                                 ui::mbYesNo);
    if (Retorno != ui::mrYes)
        return;
    MainTable = MTable;
    ExcluiNaTransacao();
}

void TF_DetailGrid5::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    if (!MainTable || NO_Update)
        return;
    // The pending edit is finished before the test for changes, so that text typed last is
    // counted. If the exit check raises, the question is not asked.
    if (MainTable->State() == db::dsEdit || MainTable->State() == db::dsInsert)
        ExecutaOnExit();
    if (!MainTable->CachedUpdates || (!MainTable->UpdatesPending() && !U_NORIX::DataSetAlterado(MainTable)))
        return;
    switch (ui::MessageDlg(siLang_F_DetailGrid5->GetTextOrDefault(QStringLiteral("IDS_1")), ui::mtConfirmation,
                           ui::mbYesNoCancel)) {
    case ui::mrYes:
        Grava();
        break;
    case ui::mrNo:
        Cancela();
        break;
    default:
        Action = ui::caNone;
        break;
    }
}

void TF_DetailGrid5::B_NovoClick(core::TObject* Sender)
{
    // The exit check comes first, then the save; if either raises, no new row is begun and the
    // current one stays on screen.
    ExecutaOnExit();
    Grava();
    Novo();
    if (OnShow)
        OnShow(Sender);
}

void TF_DetailGrid5::B_GravaClick(core::TObject* Sender)
{
    ExecutaOnExit();
    Grava();
    Close();
}

void TF_DetailGrid5::CliqueTitulo(ui::TColumn* Column)
{
    // query stays null when there is no column, no grid or a dataset of another class, and the
    // sort helper is called all the same.
    auto* query = Column && Column->Grid() ? dynamic_cast<db::TQuery*>(Column->Grid()->DataSet()) : nullptr;
    OrdenaPorTitulo(query, Column ? Column->FieldName() : QString(), QString(), true);
}
