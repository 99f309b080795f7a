#pragma once
// TF_EntryGrid5: the list window of the newer generation. It carries its own list query, data
// source and update object, keeps its buttons in step with the rights and the list's rows,
// filters through the criteria dialog TF_FiltroGlobal2 (which rewrites the block after the
// "/* Clausula WHERE */" marker) and remembers the criteria while it is shown.
#include "framework/C_Global_Form.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/db/DBGrids.h"
#include "platform/ui/db/cxGrid.h"

class TF_FiltroGlobal2;

class TF_EntryGrid5 : public ui::TForm {
    NORIX_CLASS(TF_EntryGrid5, ui::TForm)
public:
    explicit TF_EntryGrid5(core::TComponent* owner);

    ui::TPanel* Template_Panel1;
    ui::TBevel* Bevel_Panel;
    ui::TPanel* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;
    ui::TToolButton* Template_Separator1;
    ui::TSpeedButton* B_Novo;
    ui::TSpeedButton* B_Altera;
    ui::TSpeedButton* B_Exclui;
    ui::TToolButton* Template_Separator2;
    ui::TSpeedButton* B_Localiza;
    ui::TSpeedButton* B_Pesquisa_Principal;
    ui::TSpeedButton* B_Filtro;
    ui::TSpeedButton* B_Print;
    ui::TToolButton* Template_Separator3;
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
    db::TQuery* MainTable;
    db::TDataSource* DS_MainTable;
    db::TUpdateSQL* UPD_MainTable;
    db::TQuery* Q_Criterio_Filtro2;
    db::TUpdateSQL* Upd_Criterio;
    ui::TsiLang* siLang_F_EntryGrid5;

    // What B_PrintClick lists: Grid, else cxGridTV, else cxGridBandTV.
    ui::TDBGrid* Grid = nullptr;
    ui::TcxGridDBTableView* cxGridTV = nullptr;
    ui::TcxGridDBBandedTableView* cxGridBandTV = nullptr;
    QString Log_Norix;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    // The buttons from the rights and the list's rows; the menu follows its buttons.
    void Ativa_Desativa_Botoes();
    // Title clicks of the descendant's grids: ascending by the column; a grid view alternates.
    void CliqueTitulo(ui::TColumn* Column);
    void CliqueTituloCxGrid(ui::TcxGridTableView* pGrid, ui::TcxGridColumn* Column);

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;
    void FormDestroy(core::TObject* Sender) override;
    void FormKeyPress(core::TObject* Sender, QChar& Key) override;
    virtual void B_AlteraClick(core::TObject* Sender) {}
    virtual void B_ExcluiClick(core::TObject* Sender) {}
    virtual void B_LocalizaClick(core::TObject* Sender);
    virtual void B_FiltroClick(core::TObject* Sender);
    virtual void B_PrintClick(core::TObject* Sender);
    virtual void B_SairClick(core::TObject* Sender);

private:
    TF_FiltroGlobal2* F_FiltroGlobal2 = nullptr;
};

// The criteria query of the list and of its filter dialog: a cached-update query on DUAL with no
// rows, whose rows live in memory only.
db::TQuery* CriaQueryCriterio(core::TComponent* owner, const QString& name, db::TUpdateSQL*& update);
// Replaces the rows of Destino by those of Origem, field by field in order.
void CopiaRegistros(db::TQuery*& Destino, db::TQuery* Origem);
// The ordering of a title click: what follows the last "/* Clausula ORDER BY */" line is
// replaced (a WHERE marker is added first when the statement has none), then the query reopens.
void OrdenaPorTitulo(db::TQuery* query, const QString& campo, const QString& direcao, bool marcaWhereSempre);
