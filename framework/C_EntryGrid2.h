#pragma once
// TF_EntryGrid2: the list window of the older generation. A tool bar over the descendant's grid of
// one cached-update query (MainTable): the user's rights enable the buttons, the filter dialog and
// the column titles rewrite the query's text, and the records are edited by a companion
// TF_DetailGrid2 that the descendant creates.
#include "framework/C_DetailGrid2.h"
#include "platform/ui/db/DBGrids.h"
#include "platform/ui/db/cxGrid.h"

class TF_EntryGrid2 : public ui::TForm {
    NORIX_CLASS(TF_EntryGrid2, ui::TForm)
public:
    explicit TF_EntryGrid2(core::TComponent* owner);

    ui::TPanel* Panel_ToolBar;
    ui::TBevel* Bevel_Panel;
    ui::TPanel* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;
    ui::TSpeedButton* B_Novo;
    ui::TSpeedButton* B_Altera;
    ui::TSpeedButton* B_Exclui;
    ui::TToolButton* ToolButton5;
    ui::TSpeedButton* B_Filtro;
    ui::TSpeedButton* B_Print;
    ui::TToolButton* ToolButton6;
    ui::TSpeedButton* B_Sair;
    ui::TPopupMenu* PopupMenu1;
    ui::TMenuItem* Novo1;
    ui::TMenuItem* Altera1;
    ui::TMenuItem* Exclui1;
    ui::TMenuItem* N1;
    ui::TMenuItem* Filtro1;
    ui::TMenuItem* Imprime1;
    ui::TMenuItem* N2;
    ui::TMenuItem* Sair1;
    ui::TMenuItem* N3;
    ui::TMenuItem* Permisses1;

    QString SQL_INICIAL_Filtro;
    QString ULTIMO_CRITERIO_Filtro;
    QString ULTIMO_ORDER_BY_Filtro;
    QString ULTIMA_CONDICAO_EXTRA;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    db::TQuery* MainTableFiltro = nullptr;
    // What B_PrintClick lists: Grid, else cxGridTV, else cxGridBandTV.
    ui::TDBGrid* Grid = nullptr;
    ui::TcxGridDBTableView* cxGridTV = nullptr;
    ui::TcxGridDBBandedTableView* cxGridBandTV = nullptr;
    db::TQuery* MainTable = nullptr;
    QString Log_Norix;

    void SetMaintableFiltro(db::TQuery* Query);
    QString GetCriterioFiltro() const { return ULTIMO_CRITERIO_Filtro; }
    QString GetSQLPrincipal() const { return SQL_INICIAL_Filtro; }
    // The remembered criterion and ordering again, with `Condicao` as the extra condition.
    void AplicaFiltro(const QString& Condicao);
    // Reads the current row of MainTable again from the server, by its key column.
    void AtualizaValueFields(const QString& pChaveUnica);

    // Title click: ascending, then descending, then ascending again.
    void OnCliqueTitulo(ui::TColumn* Column);

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormDestroy(core::TObject* Sender) override;
    void FormKeyPress(core::TObject* Sender, QChar& Key) override;
    virtual void B_AlteraClick(core::TObject* Sender);
    virtual void B_ExcluiClick(core::TObject* Sender);
    virtual void B_FiltroClick(core::TObject* Sender);
    virtual void B_PrintClick(core::TObject* Sender);
    virtual void B_SairClick(core::TObject* Sender);

private:
    void Filtra(const QString& condicaoExtra, bool oculto);
};

// Title click of any data grid: ascending sort by the column's field.
void OrdenaColuna(ui::TDBGrid* Grid, ui::TColumn* Column);

// The value of a list's quick search as it is bound: trimmed, upper- or lower-cased when asked, and
// for the likenesses "Contendo", "Iniciado" and "Finalizado" wrapped in, followed or preceded by "%".
QString TextoPesquisaRapida(const QString& texto, const QString& operador, bool maiusculas, bool minusculas);
