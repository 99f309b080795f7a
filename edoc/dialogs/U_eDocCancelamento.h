#pragma once
// TF_eDocCancelamento: what the manager needs before it cancels the selected notes: the
// justification and, for a load's invoices shipped by barcode reader, the motive with the closed
// physical reception of the returned goods. The answers go back through TF_eDoc::dadosCancelamento.
#include "framework/C_Single_Form5.h"
#include "platform/data/TQuery.h"
#include "platform/ui/Ui.h"

class TF_eDoc;

class TF_eDocCancelamento : public TF_Single_Form5 {
    NORIX_CLASS(TF_eDocCancelamento, TF_Single_Form5)
public:
    // `gerenciador` receives the answers; `selecao` is its query of the selected notes.
    TF_eDocCancelamento(core::TComponent* owner, TF_eDoc* gerenciador, db::TQuery* selecao, bool notaFaturamento);

    ui::TSpeedButton* B_OK;
    ui::TMemo* MemoJustificativaCancelamento;
    ui::TPanel* pnlMotivoCancelamento;
    ui::TRadioButton* rdbDesistenciaVenda;
    ui::TRadioButton* rdbNovoFaturamento;
    ui::TPanel* pnlRecepcaoFisica;
    ui::TEdit* edtRecepcaoFisica;

    void validaReimpressao(const QString& tipo);
    bool validaJustificativa(const QString& justificativa);
    bool ValidarRecepcaoFisica();
    bool vConfirma = false;
    bool vVariosDocumentosComLeitor = false;

protected:
    void FormShow(core::TObject* Sender) override;
    void B_SairClick(core::TObject* Sender) override;

private:
    void B_OKClick(core::TObject* Sender);
    void motivoClick(core::TObject* Sender);
    void arrumaMotivo();
    QString motivo() const;
    int recepcao() const;

    TF_eDoc* gerenciador_;
    db::TQuery* selecao_;
    bool vNotaFaturamento = false;
    bool vExigeRecepcaoFisicaDesistencia = false;
    bool vExistePedidoItensLeitor = false;
    int vQtdNfeSelecComLeitor = 0;
    int imprime = 0;
};
