#pragma once
// TF_Faturamento_Nota_Saida ("Detalhes Nota Fiscal"): the record editor of one invoice of a load,
// on the load invoice list's Q_Nota_Fiscal: header, volumes, carrier and freight, totals and
// observations, the payment condition of its titles. Created once by TF_Nota_Faturada.
#include "framework/C_DetailGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Mask.h"
#include "platform/ui/db/DBCtrls.h"

class TF_Nota_Faturada;

class TF_Faturamento_Nota_Saida : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Faturamento_Nota_Saida, TF_DetailGrid2)
public:
    TF_Faturamento_Nota_Saida(core::TComponent* owner, TF_Nota_Faturada* lista);

    ui::TPanel* Panel1;
    ui::TDBEdit* DBEdit1;
    ui::TDBEdit* DBEdit2;
    ui::TDBEdit* DBEdit3;
    ui::TDBEdit* DBEdit4;
    ui::TSpeedButton* b_pedido;
    ui::TDBEdit* DBEdit5;
    ui::TSpeedButton* b_cliente;
    ui::TDBText* DBText2;
    ui::TDBEdit* DBEdit11;
    ui::TSpeedButton* b_categoria;
    ui::TDBText* DBText9;
    ui::TDBEdit* AdrockDBDateTimeEdit1;
    ui::TDBEdit* AdrockDBDateTimeEdit2;
    ui::TLabel* Label35;
    ui::TLabel* Label36;
    ui::TDBEdit* DBEdit15;
    ui::TDBEdit* DBEdit16;
    ui::TDBEdit* DBEdit17;
    ui::TPageControl* PageControl1;
    ui::TTabSheet* TabItens;
    ui::TTabSheet* TabTransporte;
    ui::TTabSheet* TabValores;
    ui::TTabSheet* TabTitulos;
    ui::TDBEdit* DBEdit6;
    ui::TDBEdit* DBEdit7;
    ui::TDBEdit* DBEdit8;
    ui::TDBEdit* DBEdit9;
    ui::TDBEdit* DBEdit10;
    ui::TDBText* DBText1;
    ui::TDBMemo* DBMemo2;
    ui::TDBEdit* DBEdit12;
    ui::TSpeedButton* b_transportadora;
    ui::TDBText* DBText4;
    ui::TDBEdit* DBEdit13;
    ui::TDBEdit* DBEdit14;
    ui::TDBRadioGroup* AdrockDBRadioGroup1;
    ui::TDBText* DBText5;
    ui::TLabel* DBText6;          // the discounts total
    ui::TDBText* DBText7;
    ui::TDBText* DBText8;
    ui::TDBText* DBText3;
    ui::TDBMemo* DBMemo1;
    ui::TEdit* Edit1;
    ui::TEdit* Edit2;
    ui::TEdit* Edit3;
    ui::TLabel* Label24;
    ui::TLabel* Label25;
    ui::TLabel* Label27;

    // Set by a save that reached the database; the list writes its audit line only then.
    bool Gravou = false;
    QString numero_pedido;

    void DesabilitaAlteracoes();
    bool ClienteBloqueado();
    void Grava() override;

    void DBEdit4Exit(core::TObject* Sender);
    void DBEdit5Exit(core::TObject* Sender);
    void DBEdit11Exit(core::TObject* Sender);
    void DBEdit12Exit(core::TObject* Sender);
    void Edit3Exit(core::TObject* Sender);
    void b_pedidoClick(core::TObject* Sender);
    void b_clienteClick(core::TObject* Sender);
    void b_categoriaClick(core::TObject* Sender);
    void b_transportadoraClick(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;

private:
    db::TDataSet* Nota() const;
    bool Frigorifico() const;
    std::vector<ui::TControl*> Bloqueados();
    void Edita();
    TF_Nota_Faturada* lista_;
};
