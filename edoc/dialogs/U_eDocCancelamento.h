#pragma once
// TF_eDocCancelamento: what the manager needs before it cancels the selected documents: the
// justification and, for a load's invoices shipped by barcode reader, the motive with its
// follow-up: the closed physical reception of the returned goods ("Desistência da Venda") or the
// destination order the shipped boxes move to ("Novo Faturamento"), one note in the edits or
// several row by row in the grid. The answers go back through TF_eDoc::dadosCancelamento.
#include "framework/C_Single_Form5.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/Ui.h"
#include "platform/ui/db/cxGrid.h"

#include <QHash>

class TF_eDoc;

class TF_eDocCancelamento : public TF_Single_Form5 {
    NORIX_CLASS(TF_eDocCancelamento, TF_Single_Form5)
public:
    // `gerenciador` receives the answers; `selecao` is its query of the selected notes (none for
    // CT-e and MDF-e: then only the justification is asked).
    TF_eDocCancelamento(core::TComponent* owner, TF_eDoc* gerenciador, db::TQuery* selecao, bool notaFaturamento);

    ui::TSpeedButton* B_OK;
    ui::TPanel* pnlDocumentos;
    ui::TLabel* lblDocumentos;
    ui::TMemo* MemoJustificativaCancelamento;
    ui::TPanel* pnlMotivoCancelamento;
    ui::TRadioButton* rdbDesistenciaVenda;
    ui::TRadioButton* rdbNovoFaturamento;
    ui::TPanel* pnlRecepcaoFisica;
    ui::TEdit* edtRecepcaoFisica;
    ui::TSpeedButton* spBtnPesquisaRecepFisica;
    ui::TPanel* pnlPedidoDestino;
    ui::TEdit* edtPedidoDestino;
    ui::TSpeedButton* spBtnPesquisaPedidoDestino;
    ui::TButton* btnTranferenciaExpedicao;
    ui::TPanel* pnlDocumentosItensLeitor;
    // The selected notes shipped by reader (none for CT-e and MDF-e), answered row by row.
    db::TQuery* Q_DocumentosComLeitor = nullptr;
    db::TDataSource* dtsDocumentosComLeitor;
    ui::TcxGrid* cxGridDocumentos;
    ui::TcxGridDBTableView* cxGridDocumentosDBTableView;
    ui::TcxGridDBColumn* colRecepcao;
    ui::TcxGridDBColumn* colPedidoDestino;
    ui::TcxGridDBColumn* colTransferencia;
    ui::TcxGridDBColumn* colBotaoTransferencia;
    ui::TPanel* pnlRealizouTransferencia;
    ui::TCheckBox* ckbRealizaTransferencia;

    // Names the documents (their numbers) that the confirmation cancels.
    void mostraDocumentos(const QStringList& numeros);
    void validaReimpressao(const QString& tipo);
    bool validaJustificativa(const QString& justificativa);
    bool ValidarRecepcaoFisica();
    bool ValidaPedido(double vOldDestino, double vDestino, double vOrigem);
    bool ValidaPedidoDestino();
    void edtPedidoDestinoExit(core::TObject* Sender);
    void edtRecepcaoFisicaExit(core::TObject* Sender);
    bool vConfirma = false;
    bool vVariosDocumentosComLeitor = false;
    // The note's form printed again after its cancel ("Formulário": 1); a company with NF-e never.
    int imprime = 0;

protected:
    void FormShow(core::TObject* Sender) override;
    void FormCloseQuery(core::TObject* Sender, bool& CanClose) override;
    void B_SairClick(core::TObject* Sender) override;

private:
    void B_OKClick(core::TObject* Sender);
    void rdbDesistenciaVendaClick(core::TObject* Sender);
    void rdbNovoFaturamentoClick(core::TObject* Sender);
    void btnTranferenciaExpedicaoClick(core::TObject* Sender);
    void spBtnPesquisaRecepFisicaClick(core::TObject* Sender);
    void spBtnPesquisaPedidoDestinoClick(core::TObject* Sender);
    void transferenciaLinha();
    bool desfazTransferenciaTrocada();
    void cxGridDocumentosKeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift);
    void devolveRespostas();
    double linha(const char* campo) const;
    void pesquisaRecepcaoLinha();
    void pesquisaPedidoLinha();
    void arrumaMotivo();
    void arrumaTransferencia();
    bool desfazTransferencias();
    void calculaRespostas();
    void defineLinha(const char* campo, const QVariant& valor);
    bool selecaoAberta() const;
    QVariant pesquisaRecepcao(const QVariant& sequencialNota, const QVariant& empresa);
    QVariant pesquisaPedido(const QVariant& empresa);
    bool desistencia() const { return rdbDesistenciaVenda->Checked(); }

    TF_eDoc* gerenciador_;
    db::TQuery* selecao_;
    bool vNotaFaturamento = false;
    bool vExigeRecepcaoFisicaDesistencia = false;
    bool vRecepcaoAutomatica = false;
    bool vExistePedidoItensLeitor = false;
    int vQtdNfeSelecComLeitor = 0;
    QString vMotivoCancelamento;
    int vRecepcaoFisica = 0;
    int vPedidoDestino = 0;
    double oldPedido = 0;
    double newPedido = 0;
    // Per note (ID_NOTA_FISCAL): the order its shipped boxes were moved to in grid mode.
    QHash<double, double> transferidoPara_;
};
