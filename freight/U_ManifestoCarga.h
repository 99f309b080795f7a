#pragma once
// TF_ManifestoCarga ("Emissão de Manifesto Carga "): the cargo manifests of a company by state,
// created and changed in TF_ManifestoCargaDetalhe, printed on the matrix printer, cancelled and
// returned to generated. The freight bill list opens it hidden to make a manifest for its bill.
#include "framework/C_EntryGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/report/TRDprint.h"
#include "platform/ui/db/DBCtrls.h"

class TF_Fretes_CTRC;

class TF_ManifestoCarga : public TF_EntryGrid2 {
    NORIX_CLASS(TF_ManifestoCarga, TF_EntryGrid2)
public:
    // `fretes`: the freight bill list that opens it for a new manifest of its bill, or none.
    TF_ManifestoCarga(core::TComponent* owner, TF_Fretes_CTRC* fretes = nullptr);

    db::TQuery* Q_Manifesto;
    db::TUpdateSQL* UpdateSQL1;
    db::TDataSource* DS_Manifesto;
    db::TQuery* Q_Empresa;
    db::TDataSource* DS_Empresa;
    ui::TDBLookupComboBox* DBLookupComboBox1;
    ui::TCheckBox* cbGeradas;
    ui::TCheckBox* cbImpressos;
    ui::TCheckBox* cbCancelados;
    ui::TDBGrid* DBGrid1;
    ui::TSpeedButton* B_Cancela;
    ui::TSpeedButton* B_Libera;
    rpt::TRDprint* RDprint;
    bool frete = false;

    void Atualiza();
    QVariant EmpresaEscolhida() const { return DBLookupComboBox1->KeyValue(); }
    // The number a new manifest gets: one past the highest, 1 for the first.
    static QVariant ProximoNumero();
    void Q_ManifestoAfterInsert(db::TDataSet& DataSet);
    void Q_ManifestoBeforePost(db::TDataSet& DataSet);
    void Q_ManifestoAfterScroll(db::TDataSet& DataSet);
    void B_NovoClick(core::TObject* Sender);
    void B_AlteraClick(core::TObject* Sender) override;
    void B_ExcluiClick(core::TObject* Sender) override;
    void B_PrintClick(core::TObject* Sender) override;
    void B_CancelaClick(core::TObject* Sender);
    void B_LiberaClick(core::TObject* Sender);

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;

private:
    void AbreEditor(int modo);
    TF_Fretes_CTRC* fretes_;
};
