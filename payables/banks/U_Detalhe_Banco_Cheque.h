#pragma once
// The print position of one item of a cheque (line and column on the sheet), edited in the bank
// record that the bank detail is editing; the values are saved with the bank. One small window per
// item, as the tab "Cheque" opens them; the year and the due date carry one more field.
#include "framework/C_Single_Form.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/cxDBEdits.h"

// The shape the seven share.
class TF_Detalhe_Banco_Cheque : public TF_Single_Form {
    NORIX_CLASS(TF_Detalhe_Banco_Cheque, TF_Single_Form)
public:
    ui::TcxDBSpinEdit* edtLinha;
    ui::TcxDBSpinEdit* edtColuna;

protected:
    TF_Detalhe_Banco_Cheque(core::TComponent* owner, db::TDataSource* banco, const QString& nome, const QString& legenda,
                            const QString& item);
    void FormShow(core::TObject* Sender) override;
    void B_SairClick(core::TObject* Sender) override;
    db::TDataSource* banco_;
};

class TF_Detalhe_Banco_Cheque_Valores : public TF_Detalhe_Banco_Cheque {
    NORIX_CLASS(TF_Detalhe_Banco_Cheque_Valores, TF_Detalhe_Banco_Cheque)
public:
    TF_Detalhe_Banco_Cheque_Valores(core::TComponent* owner, db::TDataSource* banco);
};

class TF_Detalhe_Banco_Cheque_Extenso : public TF_Detalhe_Banco_Cheque {
    NORIX_CLASS(TF_Detalhe_Banco_Cheque_Extenso, TF_Detalhe_Banco_Cheque)
public:
    TF_Detalhe_Banco_Cheque_Extenso(core::TComponent* owner, db::TDataSource* banco);
};

class TF_Detalhe_Banco_Cheque_Extenso2 : public TF_Detalhe_Banco_Cheque {
    NORIX_CLASS(TF_Detalhe_Banco_Cheque_Extenso2, TF_Detalhe_Banco_Cheque)
public:
    TF_Detalhe_Banco_Cheque_Extenso2(core::TComponent* owner, db::TDataSource* banco);
};

class TF_Detalhe_Banco_Cheque_Nominal : public TF_Detalhe_Banco_Cheque {
    NORIX_CLASS(TF_Detalhe_Banco_Cheque_Nominal, TF_Detalhe_Banco_Cheque)
public:
    TF_Detalhe_Banco_Cheque_Nominal(core::TComponent* owner, db::TDataSource* banco);
};

class TF_Detalhe_Banco_Cheque_Data : public TF_Detalhe_Banco_Cheque {
    NORIX_CLASS(TF_Detalhe_Banco_Cheque_Data, TF_Detalhe_Banco_Cheque)
public:
    TF_Detalhe_Banco_Cheque_Data(core::TComponent* owner, db::TDataSource* banco);
};

class TF_Detalhe_Banco_Cheque_Ano : public TF_Detalhe_Banco_Cheque {
    NORIX_CLASS(TF_Detalhe_Banco_Cheque_Ano, TF_Detalhe_Banco_Cheque)
public:
    TF_Detalhe_Banco_Cheque_Ano(core::TComponent* owner, db::TDataSource* banco);

    db::TQuery* Q_Caracteres;
    db::TDataSource* DS_Caracteres;
    ui::TDBLookupComboBox* cmbCaracteres;   // "Qtd. Caracteres"

protected:
    void FormShow(core::TObject* Sender) override;
};

class TF_Detalhe_Banco_Cheque_Vencimento : public TF_Detalhe_Banco_Cheque {
    NORIX_CLASS(TF_Detalhe_Banco_Cheque_Vencimento, TF_Detalhe_Banco_Cheque)
public:
    TF_Detalhe_Banco_Cheque_Vencimento(core::TComponent* owner, db::TDataSource* banco);

    ui::TDBEdit* edtDescricao;              // "Descrição"

protected:
    void FormShow(core::TObject* Sender) override;
};
