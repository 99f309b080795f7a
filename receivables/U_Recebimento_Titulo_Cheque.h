#pragma once
// TF_Recebimento_Titulo_Cheque ("Detalhes Recebimento"): the titles prepared by the settlement
// window paid with pre-dated cheques. Each cheque is entered (typed or read from the station's
// CMC-7 reader) and kept as it is saved; on confirmation, when the cheques add up to the titles'
// net values, every title gets a cheque settlement tied to every cheque. Abandoning removes the
// cheques entered. Several titles may be paid by one cheque, or one title by several cheques.
#include <functional>

#include "framework/C_Filter.h"
#include "platform/ui/db/DBGrids.h"

class TF_Recebimento_Titulo;
class TF_Recebimento_Titulo_Banco_Detalhe;
class TF_Recebimento_Titulo_Cheque_Detalhe;

class TF_Recebimento_Titulo_Cheque : public TFilter {
    NORIX_CLASS(TF_Recebimento_Titulo_Cheque, TFilter)
public:
    TF_Recebimento_Titulo_Cheque(core::TComponent* owner, TF_Recebimento_Titulo& recebimento);
    ~TF_Recebimento_Titulo_Cheque() override;

    ui::TDBGrid* DBGrid1;                 // the titles
    ui::TSpeedButton* b_modifica_titulo;
    ui::TSpeedButton* b_exclui_titulo;
    ui::TLabel* Lb_TotalTitulos;
    ui::TEdit* Edit3;                     // the account the cheques go to
    ui::TSpeedButton* b_conta;
    ui::TLabel* Lb_Banco;
    ui::TLabel* Lb_Agencia;
    ui::TLabel* Lb_NomeConta;
    ui::TDBGrid* DBGrid2;                 // the cheques
    ui::TSpeedButton* b_adiciona;
    ui::TSpeedButton* b_modifica_cheque;
    ui::TSpeedButton* b_exclui_cheque;
    ui::TLabel* lbTotalCheque;

    QString operacao_cheque;              // "N": a new settlement
    QString operacao;                     // "N" while a cheque is added, "A" while one is changed

    TF_Recebimento_Titulo_Cheque_Detalhe* Detalhe() const { return cheque_; }
    double TotalTitulos() const;
    void AtualizaAdiciona();

protected:
    void FormShow(core::TObject* Sender) override;
    void B_OKClick(core::TObject* Sender) override;
    void B_CancelaClick(core::TObject* Sender) override;

private:
    void AtualizaTotais();
    void AdicionaCheque();
    void ModificaCheque();

    TF_Recebimento_Titulo& recebimento_;
    TF_Recebimento_Titulo_Banco_Detalhe* titulo_;
    TF_Recebimento_Titulo_Cheque_Detalhe* cheque_;
    std::function<void(bool avisa)> verificaConta_;
};

extern TF_Recebimento_Titulo_Cheque* F_Recebimento_Titulo_Cheque;
