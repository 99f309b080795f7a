#pragma once
// Copies a barcode type with its whole field layout to another bank, in one transaction: the
// whole type with all its rows, or nothing.
#include "framework/C_Filter.h"
#include "platform/data/TQuery.h"

class TF_Copia_Config_Boleto : public TFilter {
    NORIX_CLASS(TF_Copia_Config_Boleto, TFilter)
public:
    explicit TF_Copia_Config_Boleto(core::TComponent* owner);

    double codigoBancoOrigem = 0;
    double idTipoCodBarOrigem = 0;

    ui::TLabel* L_BancoOrigem;
    ui::TLabel* L_TipoCodBarOrigem;
    ui::TCurrencyEdit* edtBanco;
    ui::TSpeedButton* b_banco;
    ui::TLabel* L_NomeBancoDestino;
    db::TQuery* Q_ExecCopia;

    void edtBancoExit(core::TObject* Sender);
    void b_bancoClick(core::TObject* Sender);
    void B_OKClick(core::TObject* Sender) override;
};
