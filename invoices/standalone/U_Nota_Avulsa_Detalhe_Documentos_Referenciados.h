#pragma once
// TF_Nota_Avulsa_Detalhe_Documentos_Referenciados ("Detalhes da Nota Fiscal de Saída Manual -
// Documentos Referenciados"): picks the documents a stand-alone invoice refers to: the system's
// incoming or outgoing NF-e, ticked in a list filtered by category, entity and issue period, or
// another issuer's NF-e by its access key. Confirmar stores them in one transaction.
#include "framework/C_Consult_Form.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/RxControls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/db/cxGrid.h"

class TF_Nota_Avulsa_Detalhe_Documentos_Referenciados : public TF_Consult_Form {
    NORIX_CLASS(TF_Nota_Avulsa_Detalhe_Documentos_Referenciados, TF_Consult_Form)
public:
    explicit TF_Nota_Avulsa_Detalhe_Documentos_Referenciados(core::TComponent* owner);

    // The invoice the documents are picked for; set before the window shows.
    double vSeqeuncialNotaSaida = 0;

    ui::TSpeedButton* blocaliza;
    ui::TSpeedButton* bConfirmar;
    ui::TSpeedButton* bCancelar;
    ui::TPanel* PnlTipo;
    ui::TRadioButton* RBNotaEntrada;
    ui::TRadioButton* RBNotaSaida;
    ui::TRadioButton* rdbTerceiro;
    ui::TPanel* PnlFiltros;
    ui::TEdit* EdtCategora;
    ui::TSpeedButton* BCategoria;
    ui::TLabel* LblCategoria;
    ui::TEdit* EdtEntidade;
    ui::TSpeedButton* BEntidade;
    ui::TLabel* LblEntidade;
    ui::TDateEdit* EdtDataEmissaoInicial;
    ui::TDateEdit* EdtDataEmissaoFinal;
    ui::TPanel* pnlChave;
    ui::TEdit* edtChaveAcesso;
    ui::TcxGrid* cxGrid1;
    ui::TcxGridDBTableView* cxGrid1DBTableView1;
    db::TQuery* Q_Documentos;
    db::TDataSource* DS_Documentos;
    db::TQuery* Q_InsereDocumentos;

    void RBNotaEntradaClick(core::TObject* Sender);
    void RBNotaSaidaClick(core::TObject* Sender);
    void rdbTerceiroClick(core::TObject* Sender);
    void BCategoriaClick(core::TObject* Sender);
    void EdtCategoraExit(core::TObject* Sender);
    void BEntidadeClick(core::TObject* Sender);
    void EdtEntidadeExit(core::TObject* Sender);
    void blocalizaClick(core::TObject* Sender);
    void bConfirmarClick(core::TObject* Sender);
    void ExibePainelChave(bool flag);
    void LimpaCategoria();

protected:
    void FormShow(core::TObject* Sender) override;

private:
    void Insere(const QVariant& notaFiscal, const QVariant& chave);
    // Why another issuer's key cannot be referenced; empty when it can.
    QString RecusaChave(const QString& chave);
};
