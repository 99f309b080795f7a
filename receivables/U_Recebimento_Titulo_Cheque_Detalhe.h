#pragma once
// TF_Recebimento_Titulo_Cheque_Detalhe ("Detalhe Recebimento Cheque"): one pre-dated cheque of a
// cheque settlement. With a reader configured the bank, branch, account and cheque number come from
// the cheque's CMC-7 line, read by the station's serial reader (framed STX "<" ... ":" ETX) or typed
// into the code field; otherwise they are typed.
#include "framework/C_DetailGrid2.h"
#include "platform/serial/ComPort.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/RxDBCtrls.h"

class TF_Recebimento_Titulo;
class TF_Recebimento_Titulo_Cheque;

class TF_Recebimento_Titulo_Cheque_Detalhe : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Recebimento_Titulo_Cheque_Detalhe, TF_DetailGrid2)
public:
    TF_Recebimento_Titulo_Cheque_Detalhe(core::TComponent* owner, TF_Recebimento_Titulo& recebimento,
                                         TF_Recebimento_Titulo_Cheque& cheque);

    ui::TDBEdit* DBEdit_Banco;
    ui::TSpeedButton* b_banco;
    ui::TLabel* Lb_Banco;
    ui::TDBEdit* DBEdit_Agencia;
    ui::TDBEdit* DBEdit_Conta;
    ui::TDBEdit* DBEdit_Cheque;
    ui::TDBEdit* DBEdit_Cliente;
    ui::TLabel* Lb_Cliente;
    ui::TLabel* Lb_EmpenhoCaption;
    ui::TDBEdit* DBEdit_Empenho;
    ui::TLabel* Lb_Empenho;
    ui::TDBDateEdit* DBDate_VencimentoOriginal;
    ui::TDBDateEdit* DBDate_Vencimento;
    ui::TDBEdit* DBEdit_Valor;
    ui::TDBEdit* DBEdit_Portador;
    ui::TDBEdit* DBEdit_Especie;
    ui::TSpeedButton* b_especie;
    ui::TLabel* Lb_Especie;
    ui::TDBEdit* DBEdit_CodigoBarra;
    ui::TSpeedButton* b_codigo_barra;
    ui::TSpeedButton* B_Configurar;
    serial::TComLed* ComLed1;
    serial::TComPort* ComPort1;
    serial::TComDataPacket* ComDataPacket1;

    bool mostra_valor = false;
    int utiliza_leitor_cheque = 0;
    QString Tipo_Leitor;

    // A CMC-7 line into the cheque's bank, branch, number and account.
    void LeCheque(const QString& linha);
    void Grava() override;

protected:
    void FormShow(core::TObject* Sender) override;
    void B_NovoClick(core::TObject* Sender) override;

private:
    void ConfiguraLeitor();
    void MostraCliente();
    void CodigoBarraExit();
    void VencimentoExit(ui::TDBDateEdit* data, bool original);
    db::TField* Campo(const char* nome) const;

    TF_Recebimento_Titulo& recebimento_;
    TF_Recebimento_Titulo_Cheque& janela_;
};

extern TF_Recebimento_Titulo_Cheque_Detalhe* F_Recebimento_Titulo_Cheque_Detalhe;
