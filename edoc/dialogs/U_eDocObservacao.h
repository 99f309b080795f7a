#pragma once
// TF_eDocObservacao: the free observation text of the manager's current document, written to
// every selected document of the same kind (incoming notes, outgoing notes, CT-e or MDF-e) at once.
#include "framework/C_Single_Form5.h"
#include "platform/data/TQuery.h"
#include "platform/ui/Ui.h"

class TF_eDoc;

class TF_eDocObservacao : public TF_Single_Form5 {
    NORIX_CLASS(TF_eDocObservacao, TF_Single_Form5)
public:
    // `observacoes`: the manager's observation query (TIPO, OBSERVACOES) of its current document;
    // `selecao`: its selected documents, the keys written.
    TF_eDocObservacao(core::TComponent* owner, db::TQuery* observacoes, db::TQuery* selecao, bool somenteLeitura);

    ui::TSpeedButton* B_Grava;
    ui::TMemo* MemoObservacoes;

protected:
    void FormShow(core::TObject* Sender) override;

private:
    void B_GravaClick(core::TObject* Sender);
    void grava();

    db::TQuery* observacoes_;
    db::TQuery* selecao_;
    bool somenteLeitura_;
};
