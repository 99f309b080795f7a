#pragma once
// TF_PesquisaGlobal5Report: the search dialog of report filters. The caller fills
// parametrosPesquisa; the user may tick several rows and may restrict the list to active or
// inactive records; Open returns the chosen keys as texts.
#include <optional>

#include "framework/U_PesquisaGlobal2.h"
#include "platform/ui/db/cxGrid.h"

struct TParametrosPesquisa {
    QString Sql;
    QVariant ResultField = 1;          // from 1; with utilizaMultiplasSelecao, counted after SEL
    QVariant DefaultField = 2;         // from 1, among the columns offered for searching
    QVariant DefaultOperator = 3;      // from 1 ("Contendo")
    QString nomeCampoAtivo;            // the column holding 1 (active) or 0 (inactive)
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;   // the statement's first column is then SEL (0 or 1)
};

class TF_PesquisaGlobal5Report : public TF_PesquisaSQL {
    NORIX_CLASS(TF_PesquisaGlobal5Report, TF_PesquisaSQL)
public:
    explicit TF_PesquisaGlobal5Report(core::TComponent* owner);

    TParametrosPesquisa parametrosPesquisa;

    // The chosen rows' values of column ResultField, as texts, in list order; none when the user
    // cancels or the statement fails. The parameters are back at their defaults afterwards.
    std::optional<QStringList> Open();

    ui::TButton* B_Localiza;
    ui::TPanel* pnlAtivo;
    ui::TCheckBox* chkAtivos;
    ui::TCheckBox* chkInativos;
    ui::TPanel* pnlMultiplasSelecao;
    ui::TButton* b_SelecionarTodos;
    ui::TButton* b_DesmarcarTodos;
    ui::TButton* b_InverterSelecao;
    ui::TcxGrid* cxGrid1;
    ui::TcxGridLevel* cxGrid1Level1;
    ui::TcxGridDBTableView* cxGrid1DBTableView1;
    ui::TcxGridDBColumn* grdColunSelecionado;
    std::vector<ui::TcxGridDBColumn*> grdColunas;   // the nine data columns
    ui::TcxGridDBColumn* grdAtivo;

protected:
    void FormShow(core::TObject* Sender) override;
    void Pesquisa() override;
    void B_LocalizaClick(core::TObject* Sender);
    void chkSituacaoClick(core::TObject* Sender);
    void cxGrid1DBTableView1CellDblClick(ui::TcxGridTableView* Sender, bool& AHandled);
    void cxGrid1DBTableView1CustomDrawCell(ui::TcxGridTableView* Sender, ui::TCanvas* ACanvas,
                                           ui::TcxGridTableDataCellViewInfo* AViewInfo, bool& ADone);
    void b_SelecionarTodosClick(core::TObject* Sender);
    void b_DesmarcarTodosClick(core::TObject* Sender);
    void b_InverterSelecaoClick(core::TObject* Sender);

private:
    void ResetaParametros();
    void VinculaColunas();
    // Sets SEL of every row, in grid order, to what `marca` makes of its current value.
    void MarcaTodos(const std::function<int(int)>& marca);
    bool mostrando_ = false;
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
