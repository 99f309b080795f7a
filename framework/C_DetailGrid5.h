#pragma once
// TF_DetailGrid5: the record editor of the newer generation. It shares the older editor's entry
// points, rights, read-only mode and one-transaction save, and differs where the newer windows
// need it: its texts come from its translator, its delete may be asked by the caller, the save of
// Novo and Grava finishes the pending edit first, a consultation gives every button back its own
// state, and the save commits only a transaction it started itself.
#include "framework/C_DetailGrid2.h"
#include "platform/ui/db/DBGrids.h"

class TF_DetailGrid5 : public TF_DetailGrid2 {
    NORIX_CLASS(TF_DetailGrid5, TF_DetailGrid2)
public:
    explicit TF_DetailGrid5(core::TComponent* owner);

    ui::TToolButton* Template_Separator1;
    ui::TToolButton* Template_Separator2;
    ui::TsiLang* siLang_F_DetailGrid5;

    // Post, apply the cached updates, OnCommit(false), commit: one transaction, committed here only
    // when the editor started it (a caller's open transaction stays the caller's to end).
    void Grava() override;
    // A data-aware edit box as in the older base; any other focused control leaves as the user
    // leaving it would, its own exit check running once, and takes the focus back.
    void ExecutaOnExit() override;
    void ConsultaRegistro(db::TQuery* MTable);
    // With Pergunta the user is asked and the answer replaces Retorno; the delete runs on Yes.
    void ExcluiRegistro(db::TQuery* MTable, bool Pergunta, int Retorno);
    void CliqueTitulo(ui::TColumn* Column);

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;
    void B_NovoClick(core::TObject* Sender) override;
    void B_GravaClick(core::TObject* Sender) override;
};
