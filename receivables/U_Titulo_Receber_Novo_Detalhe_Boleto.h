#pragma once
// TF_Titulo_Receber_Novo_Detalhe_Boleto ("Impressão Boleto"): the boleto of one receivable title,
// viewed, printed or e-mailed with the value charged (original, open or updated at a base date)
// and a justification; the boleto issue engine draws, registers and stores it. The title detail
// shows it per title; the list's boleto run shows it once and then drives its buttons, each
// failure becoming an inconsistency of the title.
#include "framework/C_Print_Form5.h"
#include "platform/data/TQuery.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/RxControls.h"

class TF_eDocImpressaoBoleto;

class TF_Titulo_Receber_Novo_Detalhe_Boleto : public TF_Print_Form5 {
    NORIX_CLASS(TF_Titulo_Receber_Novo_Detalhe_Boleto, TF_Print_Form5)
public:
    explicit TF_Titulo_Receber_Novo_Detalhe_Boleto(core::TComponent* owner);

    ui::TDateEdit* edtDataBase;
    ui::TMemo* mmJustificativa;
    ui::TRadioGroup* rdgValorDocumento;   // "Valor Original", "Valor Em Aberto", "Valor Atualizado"
    db::TQuery* qryParametrosFinanceiro;
    TF_eDocImpressaoBoleto* ImpressaoBoleto;

    bool ImpressaoBoletoPelaTelaTituloReceber = false;

    // The title; key list 10 holds it alone, as the issue engine reads it.
    void setSequencialTitulo(double vSequencialTitulo);
    bool getNovoBoletoGerado() const { return NovoBoletoGerado; }
    // Set: no base date and the original value only; clear: today's base date and a free choice.
    void habilitaOpcaoValorDocumento(bool habilitar);
    // The list's run: with `habilitar` the choices are open (today's base date, justification),
    // else closed.
    void HabilitaDesabilitaComponentes(bool habilitar);

    void rdgValorDocumentoClick(core::TObject* Sender);
    void B_EnviaClick(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;
    void B_VisualizaClick(core::TObject* Sender) override;
    void B_ImprimeClick(core::TObject* Sender) override;

private:
    void Gera(bool visualizar);
    void ProtegeDataBase(bool editavel);
    double SequencialTitulo = 0;
    bool NovoBoletoGerado = false;
};
