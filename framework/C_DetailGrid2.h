#pragma once
// TF_DetailGrid2: the record editor of the older generation. A list window calls it on its own
// cached-update query (NovoRegistro, AlteraRegistro, ConsultaRegistro, ExcluiRegistro); the editor
// shows the current row modally and saves it in one transaction with the caller's OnCommit hook.
// Without the update right it shows the row read-only.
#include <array>
#include <functional>

#include "framework/C_Global_Form.h"
#include "platform/data/TQuery.h"

// The user's rights on the current screen, as the system package answers them; true = denied.
struct TDireitosUsuario {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};
TDireitosUsuario LeDireitosUsuario();

class TF_DetailGrid2 : public ui::TForm {
    NORIX_CLASS(TF_DetailGrid2, ui::TForm)
public:
    explicit TF_DetailGrid2(core::TComponent* owner);

    ui::TPanel* Panel_ToolBar;
    ui::TBevel* Bevel_Panel;
    ui::TPanel* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;
    ui::TSpeedButton* B_Novo;
    ui::TSpeedButton* B_Grava;
    ui::TSpeedButton* B_Sair;
    ui::TPopupMenu* PopupMenu1;
    ui::TMenuItem* Novo1;
    ui::TMenuItem* Grava1;
    ui::TMenuItem* N1;
    ui::TMenuItem* Sair1;
    ui::TPopupMenu* PopupMenu2;
    ui::TMenuItem* Adiciona1;
    ui::TMenuItem* Modifica1;
    ui::TMenuItem* Exclui1;
    ui::TsiLang* siLang_F_DetailGrid2;

    virtual void Novo();
    // Post, apply the cached updates, OnCommit(false), commit: one transaction. On failure the
    // row is back in edit with the user's values and the error goes on.
    virtual void Grava();
    void Altera();
    void Cancela();
    // Lets the focused data-aware edit write its text into the field and run its exit check.
    virtual void ExecutaOnExit();

    void NovoRegistro(db::TQuery* MTable);
    void AlteraRegistro(db::TQuery* MTable);
    void ConsultaRegistro(db::TQuery* MTable);
    void ExcluiRegistro(db::TQuery* MTable);

    db::TQuery* MainTable = nullptr;
    ui::TWinControl* FirstTabField = nullptr;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // Runs inside the save (false) or delete (true) transaction, before the commit.
    std::function<void(bool Exclusao)> OnCommit;

protected:
    // The writes of a save and of a deletion, in one transaction (inside the caller's when one is
    // open): a failed save leaves the row in edit, a failed deletion keeps the row.
    void GravaNaTransacao();
    void ExcluiNaTransacao();

    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormActivate(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;
    void FormKeyPress(core::TObject* Sender, QChar& Key) override;
    virtual void B_NovoClick(core::TObject* Sender);
    virtual void B_GravaClick(core::TObject* Sender);
    virtual void B_SairClick(core::TObject* Sender);
    void Novo1Click(core::TObject* Sender);
    void Grava1Click(core::TObject* Sender);
    void Sair1Click(core::TObject* Sender);

protected:
    void LeDireitos();

private:
    struct TSavedObject {
        core::TComponent* SavedObject = nullptr;
        QString SavedClass;
        bool Enabled = false;
        bool ReadOnly = false;
        ui::TNotifyEvent OnShow;
    };
    void RestauraObjetos();
    std::array<TSavedObject, 513> SavedObjects;
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;
};
