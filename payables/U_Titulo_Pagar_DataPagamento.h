#pragma once
// TF_Titulo_Pagar_DataPagamento ("Informe a data"): asks the payment date of a receipt and holds
// the receipts' queries and their six layouts. The payables list creates it once and keeps it; the
// selected titles are the numbers of key 0 of the key list (NORIX.CLAUSULA_IN).
//
// Every receipt prints each payee's own paid total, the same amount in figures and in words, and
// the title's own fine and discount (not multiplied by days).
#include <memory>
#include <optional>

#include <QImage>

#include "framework/C_Filter.h"
#include "platform/data/TQuery.h"
#include "platform/report/Report.h"
#include "platform/ui/RxControls.h"
#include "platform/ui/StdCtrls.h"

class TF_Titulo_Pagar_DataPagamento : public TFilter {
    NORIX_CLASS(TF_Titulo_Pagar_DataPagamento, TFilter)
public:
    explicit TF_Titulo_Pagar_DataPagamento(core::TComponent* owner);

    ui::TLabel* Label1;               // "Data Pagamento"
    ui::TDateEdit* data_pagamento;
    // The amount a band of layouts C and D is about to print.
    double v_valor_titulo = 0;

    db::TQuery* Q_Empresa_Report;
    db::TQuery* Q_Firma;
    db::TQuery* Q_Recibo;
    db::TQuery* Q_Pagamento;
    db::TQuery* Q_HistoricoPagamento;
    db::TQuery* Q_FormaPagamento;
    db::TQuery* Q_Recibo_layoutA;

    // The amount in words between parentheses, as the receipts print it.
    static QString Extenso1(double valor);

    // The payment-history wording of a payee on the dialog's date.
    struct THistorico {
        QString referente;            // empty without history rows
        double valor = 0;             // the net total of the history
        QStringList formas;           // every history description, in order
        QStringList titulos, notas;   // the noted rows: the title (blank when repeated) and the note
    };
    THistorico LeHistorico(const QVariant& codigoFornecedor);
    // The payee's paid total (Q_Pagamento reopened for it).
    double ValorPago(const QVariant& codigoFornecedor);

    // The report of a layout ("LAYOUT_B" .. "LAYOUT_F"; anything else is layout A) over the
    // queries as they are open.
    std::unique_ptr<rpt::TReport> Layout(const QString& layout);

    void Q_ReciboBeforeOpen(db::TDataSet& DataSet);
    void Q_FormaPagamentoBeforeOpen(db::TDataSet& DataSet);

protected:
    void B_OKClick(core::TObject* Sender) override;

private:
    // The company logo, read once in the dialog's life; a logo that fails to load is left out.
    const std::optional<QImage>& Logo();
    std::optional<QImage> logo_;
    bool logoLido_ = false;
};
