#pragma once
// The fiscal-document manager. Here it opens on one NF-e (gerenciarNFe): its row is listed and the
// manager is shown modally; the sending, query and printing work of the manager grows here.
#include <QStringList>

#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/Ui.h"
#include "platform/ui/db/DBGrids.h"

struct TNFe {
    int id_nota = 0;
    QStringList NFe;
    QString chave_acesso;
    QString descricaoFormaEmissao;
    QString situacao;
    QString descricao_situacao;
};

class TF_eDoc : public ui::TForm {
    NORIX_CLASS(TF_eDoc, ui::TForm)
public:
    explicit TF_eDoc(core::TComponent* owner);

    ui::TPanel* Panel_ToolBar;
    ui::TSpeedButton* B_Sair;
    ui::TDBGrid* GridNFe;
    db::TQuery* Q_NFe;
    db::TDataSource* DS_NFe;

    // Shows the manager modally on the NF-e `id_nota_fiscal` and answers its state on closing.
    TNFe gerenciarNFe(int id_nota_fiscal);
};

extern TF_eDoc* F_eDoc;
