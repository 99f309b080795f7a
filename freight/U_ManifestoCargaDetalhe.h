#pragma once
// TF_ManifestoCargaDetalhe ("Manifesto Carga Detalhe"): one cargo manifest of the list's query,
// linked to a freight bill by its number; F8 saves it and takes the bill's invoices as its lines.
#include "framework/C_DetailGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"

class TF_ManifestoCarga;

class TF_ManifestoCargaDetalhe : public TF_DetailGrid2 {
    NORIX_CLASS(TF_ManifestoCargaDetalhe, TF_DetailGrid2)
public:
    TF_ManifestoCargaDetalhe(core::TComponent* owner, TF_ManifestoCarga* lista);

    ui::TDBEdit* DBEditNumero;
    ui::TDBEdit* DBEditEmissao;
    ui::TDBEdit* DBEditObservacao;
    ui::TDBEdit* DBEditFrete;
    ui::TSpeedButton* b_frete;
    ui::TSpeedButton* b_gera;
    ui::TDBGrid* DBGrid1;
    ui::TSpeedButton* B_ExcluiNota;
    db::TQuery* Q_Itens;
    db::TUpdateSQL* upd_Itens;
    db::TDataSource* DS_Itens;
    // The invoice numbers of the bill last linked, as the bill keeps them.
    QString notas;

    void FreteExit(core::TObject* Sender);
    void b_freteClick(core::TObject* Sender);
    void GeraNotas();
    void AbreItens();
    void B_ExcluiNotaClick(core::TObject* Sender);
    // A new manifest numbered again inside the save, under the table's lock.
    void NumeraNaGravacao();

protected:
    void FormShow(core::TObject* Sender) override;
    void FormKeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;

private:
    TF_ManifestoCarga* lista_;
    QVariant numeroProposto_;
};
