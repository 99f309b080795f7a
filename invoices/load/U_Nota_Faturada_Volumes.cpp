/*
 * Shows the load's invoices in a grid bound to the list's own data source, so a volume typed here
 * goes straight into the list's record, with no copy to carry back.
 */
#include "invoices/load/U_Nota_Faturada_Volumes.h"

#include "framework/Componentes.h"
#include "invoices/load/U_nota_faturada.h"

TF_Nota_Faturada_Volumes::TF_Nota_Faturada_Volumes(core::TComponent* owner, TF_Nota_Faturada* lista)
    : TF_DetailGrid2(owner)
{
    SetName(QStringLiteral("F_Nota_Faturada_Volumes"));
    SetCaption(QStringLiteral("Alterar Volumes Nota Fiscal Saída"));
    SetClientWidth(520);
    SetClientHeight(320);
    // Invoices are not created from this window, so the base class's new-record button is hidden.
    B_Novo->SetVisible(false);
    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(ui::alClient);
    DBGrid1->SetDataSource(lista->DS_Nota_Fiscal);
    struct Coluna { const char* campo; const char* titulo; int largura; bool editavel; };
    const Coluna colunas[] = {{"NUMERO_PEDIDO", "No. Pedido", 70, false},
                              {"NOTA_SAIDA", "No. Nota", 70, false},
                              {"RAZAO_SOCIAL", "Razão Social Cliente", 250, false},
                              {"QUANTIDADE_VOLUMES", "Volume", 70, true}};
    // Only QUANTIDADE_VOLUMES accepts typing; the other columns just identify the invoice.
    for (const Coluna& c : colunas)
        CriaColuna(DBGrid1, QLatin1String(c.campo), QString::fromUtf8(c.titulo), c.largura)->SetReadOnly(!c.editavel);
}

void TF_Nota_Faturada_Volumes::FormShow(core::TObject* Sender)
{
    FirstTabField = DBGrid1;
    TF_DetailGrid2::FormShow(Sender);
}
