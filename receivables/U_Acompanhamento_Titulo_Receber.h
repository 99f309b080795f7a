#pragma once
// TF_Acompanhamento_Titulo_Receber ("Acompanhamento de Cobrança"): one collection follow-up
// comment of a receivable title, a row of the detail's Q_Comentario, with the date of the next
// follow-up when there is one.
#include "framework/C_DetailGrid5.h"
#include "platform/data/TDataSource.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/RxDBCtrls.h"

class TF_Acompanhamento_Titulo_Receber : public TF_DetailGrid5 {
    NORIX_CLASS(TF_Acompanhamento_Titulo_Receber, TF_DetailGrid5)
public:
    TF_Acompanhamento_Titulo_Receber(core::TComponent* owner, db::TDataSource* comentario);

    ui::TDBMemo* DBMemo_Comentario;          // "Comentários"
    ui::TCheckBox* CheckBox_Proximo;         // "Próximo Acompanhamento em"
    ui::TDBDateEdit* DBDate_Proximo;

    void CheckBox_ProximoClick(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;

private:
    void HabilitaData(bool habilitar);
};
