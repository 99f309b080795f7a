#pragma once
// "Detalhes Ocorrências": one new occurrence of a payable title, the current row of the detail
// window's Q_HistoricoOcorrencia. The type decides whether a complement is typed and how (a date,
// a text starting from the title's number, or none: "."); the checks before the row is stored are
// the detail window's. "Observação" (TF_Titulo_Pagar_Ocorrencia) shows a long observation.
#include "framework/C_DetailGrid2.h"
#include "framework/C_Single_Form5.h"
#include "platform/data/TDataSource.h"
#include "platform/ui/Mask.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/RxDBCtrls.h"

class TF_Titulo_Pagar_Detalhe;

class TF_Titulo_Pagar_Detalhe_Ocorrencia : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Titulo_Pagar_Detalhe_Ocorrencia, TF_DetailGrid2)
public:
    TF_Titulo_Pagar_Detalhe_Ocorrencia(core::TComponent* owner, TF_Titulo_Pagar_Detalhe* detalhe);

    ui::TDBDateEdit* DBDateEdit1;        // DATA
    ui::TDBEdit* DBEdit1;                // ID_OCORRENCIA_PAGAR
    ui::TSpeedButton* b_ocorrencia;
    ui::TDBText* DBText_Descricao;       // DESCRICAO_OCORRENCIA
    ui::TMaskEdit* AdrockMaskEdit1;      // the complement, copied into COMPLEMENTO as typed
    ui::TDBMemo* DBMemo1;                // OBSERVACAO

    void b_ocorrenciaClick(core::TObject* Sender);
    void DBEdit1Exit(core::TObject* Sender);
    void AdrockMaskEdit1Change(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;
    void B_NovoClick(core::TObject* Sender) override;

private:
    db::TQuery* Historico() const;
    TF_Titulo_Pagar_Detalhe* detalhe_;
};

// "Observação": the whole observation of an occurrence, read only.
class TF_Titulo_Pagar_Ocorrencia : public TF_Single_Form5 {
    NORIX_CLASS(TF_Titulo_Pagar_Ocorrencia, TF_Single_Form5)
public:
    explicit TF_Titulo_Pagar_Ocorrencia(core::TComponent* owner);
    ui::TMemo* mObservacao;

protected:
    void FormCreate(core::TObject* Sender) override;
};

extern TF_Titulo_Pagar_Detalhe_Ocorrencia* F_Titulo_Pagar_Detalhe_Ocorrencia;

// The facts of an occurrence type for the database user; `existe` false for an unknown type.
struct TTipoOcorrencia {
    bool existe = false;
    QString descricao, tipoComplemento, campoModificacao;
    int complemento = 0;
    int permissao = 0;
    int atualizaTitulo = 0;
};
TTipoOcorrencia LeTipoOcorrencia(const QVariant& id);
