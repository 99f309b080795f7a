#pragma once
// TF_PesquisaGlobal5: the newer lookup dialog every search button opens. Unlike the older one it
// takes an initial sort, hides ROWID columns, and a search that finds a single row picks it at once.
#include "framework/U_PesquisaGlobal2.h"

class TF_PesquisaGlobal5 : public TF_PesquisaSQL {
    NORIX_CLASS(TF_PesquisaGlobal5, TF_PesquisaSQL)
public:
    explicit TF_PesquisaGlobal5(core::TComponent* owner);

    // Lists `SQL`'s rows, sorted by the column `OrderField` when given; the value of column
    // ResultField (from 1) of the row the user confirms, null on cancel or an empty list.
    // DefaultField (from 1) and DefaultOperator ("Iniciado" = 1) preselect the search.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField = {});

    ui::TSpeedButton* B_Localiza;
    ui::TDBGrid* DBGrid1;

protected:
    void FormShow(core::TObject* Sender) override;
    void B_LocalizaClick(core::TObject* Sender);
    void Word_SearchChange(core::TObject* Sender);
    void Pesquisa() override;
    void QueryAfterOpen(db::TDataSet& DataSet);
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
