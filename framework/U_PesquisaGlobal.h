#pragma once
// The search dialogs' common shell and TF_PesquisaGlobal, the oldest of them: the caller writes
// the statement into its query (with :WordSearch for a typed search), opens it and reads the chosen
// row. The unit also holds OrdenaGridPorColuna, the title-click sort of any grid over a query.
#include <QVariant>
#include <functional>
#include <QVariantList>

#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/Ui.h"
#include "platform/ui/db/DBGrids.h"

// Closes a dataset when the scope ends, also on error: every Open of a search dialog leaves its
// query closed.
class TFechaAoSair {
public:
    explicit TFechaAoSair(db::TDataSet* dataSet) : dataSet_(dataSet) {}
    ~TFechaAoSair() { dataSet_->Close(); }
    TFechaAoSair(const TFechaAoSair&) = delete;
    TFechaAoSair& operator=(const TFechaAoSair&) = delete;
private:
    db::TDataSet* dataSet_;
};

// What every search dialog shares: caption "Pesquisa ", the OK / Cancela tool bar, the hidden
// B_Tabela, the context menu PopupMenu1 and the query on "Data_Base" that the grid shows.
class TF_PesquisaBase : public ui::TForm {
    NORIX_CLASS(TF_PesquisaBase, ui::TForm)
public:
    db::TQuery* Query;
    db::TDataSource* DataSource1;
    ui::TPanel* Panel_ToolBar;
    ui::TBevel* Bevel_Panel;
    ui::TPanel* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;
    ui::TSpeedButton* B_OK;
    ui::TSpeedButton* B_Cancela;
    ui::TSpeedButton* B_Tabela;
    ui::TPopupMenu* PopupMenu1;
    ui::TMenuItem* Pesquisar1;   // F3; each dialog binds it to its own search
    ui::TMenuItem* OK1;          // Enter
    ui::TMenuItem* Cancela1;     // Esc

protected:
    TF_PesquisaBase(core::TComponent* owner, const QString& pesquisarCaption);
    // DBGrid1: read-only, titled, whole-row grid over the query filling what is left of the window;
    // a double click confirms.
    ui::TDBGrid* CriaDBGrid1();
    // Up and Down in the search text move the list's current row, the one OK takes, so the user
    // picks among the rows found without leaving the text; Enter then confirms that row
    // (EscolheuComSetas) instead of searching again, which would start the list over.
    void SetasMovemALista(ui::TEdit* texto);
    bool EscolheuComSetas() const { return escolheuComSetas_; }
    virtual void B_OKClick(core::TObject* Sender);
    virtual void B_CancelaClick(core::TObject* Sender);
    void DBGrid1DblClick(core::TObject* Sender);
private:
    bool escolheuComSetas_ = false;   // the last key in the search text moved the list
};

class TF_PesquisaGlobal : public TF_PesquisaBase {
    NORIX_CLASS(TF_PesquisaGlobal, TF_PesquisaBase)
public:
    explicit TF_PesquisaGlobal(core::TComponent* owner);

    // The caller's protocol: Query->SQL gets the statement (column aliases become the titles),
    // ResultField and WordSearch are set, then Open.
    int ResultField = 1;         // from 1
    bool WordSearch = false;     // the statement then holds :WordSearch
    QVariantList Results;        // every column of the last confirmed row

    // Shows the dialog modally: the value of column ResultField of the chosen row, null on cancel.
    QVariant Open();
    // Column `index` (from 1) of the last confirmed row.
    QVariant GetResults(int index) const;

    ui::TDBGrid* DBGrid1;
    ui::TPanel* Panel1;
    ui::TButton* B_Pesquisa;
    ui::TLabel* Label1;
    ui::TEdit* Word_Search;
    ui::TRadioButton* RadioButton1;
    ui::TRadioButton* RadioButton2;
    ui::TRadioButton* RadioButton3;
    ui::TPopupMenu* PopupMenu2;
    ui::TMenuItem* Pesquisar2;

protected:
    void FormShow(core::TObject* Sender) override;
    virtual void B_PesquisaClick(core::TObject* Sender);
    void Pesquisar2Click(core::TObject* Sender);
    void DBGrid1TitleClick(ui::TColumn* Column);

private:
    void DefineWordSearch();
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;

// The caller's protocol of F_PesquisaGlobal in one call: `sql` into its query, `parametros` binding
// any parameter but :WordSearch, then Open with `resultado` and `porPalavra`.
QVariant PesquisaGlobal(const QString& sql, int resultado, bool porPalavra,
                        const std::function<void(db::TQuery&)>& parametros = {});

// Re-sorts the query behind `Grid` by `Column`: ascending, then descending on the next click of the
// same title. A statement that no longer opens is put back, after "Erro no filtro!".
void OrdenaGridPorColuna(ui::TDBGrid* Grid, ui::TColumn* Column);
